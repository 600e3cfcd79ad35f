// The characters of Windows-1252 and what the symbols stand for in every encoding: the
// tables the decoder and the encoder share.
#ifndef SCRIBORA_APP_ENCODING_CHARACTERS_H_
#define SCRIBORA_APP_ENCODING_CHARACTERS_H_

#include <array>

namespace scribora {

// The symbol that stands in the working string for a character Windows-1252 lacks.
// It belongs to no set of the rules, and no pass writes, removes or reorders it, so
// the transcription holds the kept characters in their order, each where it stood.
inline constexpr char kKeptSymbol = '\x01';

namespace characters {

// The characters of the bytes 0x80 to 0x9F, by the windows-1252 index of the WHATWG
// Encoding Standard. The five bytes that index leaves without a character of their own
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number,
// so every byte has a character and every symbol can be written back.
inline constexpr char32_t kCodePointsFrom0x80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

// Every other byte is the character of the same number.
constexpr std::array<char32_t, 256> code_points_of_bytes() {
  std::array<char32_t, 256> code_points{};
  for (int byte = 0; byte < 256; ++byte) {
    code_points[byte] = byte >= 0x80 && byte < 0xA0 ? kCodePointsFrom0x80[byte - 0x80] : byte;
  }
  return code_points;
}
inline constexpr std::array<char32_t, 256> kCodePointOfByte = code_points_of_bytes();

// The highest character Windows-1252 has (™, byte 0x99).
inline constexpr char32_t kHighestWindows1252 = 0x2122;

// The byte of each character from U+0080 to kHighestWindows1252, 0 where Windows-1252
// lacks the character (no character above U+007F has the byte 0).
constexpr std::array<unsigned char, kHighestWindows1252 - 0x7F> bytes_of_code_points() {
  std::array<unsigned char, kHighestWindows1252 - 0x7F> bytes{};
  for (int byte = 0x80; byte < 256; ++byte) {
    bytes[kCodePointOfByte[byte] - 0x80] = static_cast<unsigned char>(byte);
  }
  return bytes;
}
inline constexpr std::array<unsigned char, kHighestWindows1252 - 0x7F> kByteOfCodePoint =
    bytes_of_code_points();

inline constexpr int kNoByte = -1;

// Whether a character whose byte is below 0x80 is kept rather than read as its byte:
// U+0000, which the engine cannot carry (its strings end at the zero byte), and
// U+0001, whose byte is kKeptSymbol and would otherwise take the next kept character
// when the text is written.
inline constexpr bool is_kept_below_0x80(char32_t code_point) {
  return code_point <= static_cast<char32_t>(kKeptSymbol);
}

// The Windows-1252 byte of `code_point`, or kNoByte when it must be kept.
inline int windows1252_byte(char32_t code_point) {
  if (code_point < 0x80)
    return is_kept_below_0x80(code_point) ? kNoByte : static_cast<int>(code_point);
  if (code_point > kHighestWindows1252) return kNoByte;
  const unsigned char byte = kByteOfCodePoint[code_point - 0x80];
  return byte == 0 ? kNoByte : byte;
}

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

inline bool is_high_surrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool is_low_surrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

inline bool is_scalar_value(char32_t code_point) {
  return code_point <= 0x10FFFF && !(code_point >= 0xD800 && code_point <= 0xDFFF);
}

}  // namespace characters
}  // namespace scribora

#endif  // SCRIBORA_APP_ENCODING_CHARACTERS_H_
