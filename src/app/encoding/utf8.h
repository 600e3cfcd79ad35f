// Reading one UTF-8 sequence, as the detection and the decoder both do.
#ifndef SCRIBORA_APP_ENCODING_UTF8_H_
#define SCRIBORA_APP_ENCODING_UTF8_H_

#include <cstddef>

namespace scribora::characters {

// A sequence at some position of UTF-8 bytes.
enum class Sequence {
  kComplete,  // a whole valid sequence
  kCut,       // the start of a valid sequence that the end of the bytes cuts
  kInvalid,   // not the start of a valid sequence
};

struct Utf8Read {
  Sequence sequence;
  std::size_t length;   // for kComplete
  char32_t code_point;  // for kComplete
};

// Reads the sequence that starts with the byte at `bytes`, 0x80 or above, by the strict
// rules: no overlong form, no surrogate, nothing above U+10FFFF.
inline Utf8Read read_utf8(const unsigned char* bytes, std::size_t size) {
  const unsigned char lead = bytes[0];
  std::size_t length;
  char32_t code_point;
  // The second byte's range is narrower than 0x80..0xBF after the leads where the
  // full range would allow an overlong form, a surrogate or a character too high.
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {Sequence::kInvalid, 0, 0};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k == size) return {Sequence::kCut, 0, 0};
    const unsigned char low = k == 1 ? second_low : 0x80;
    const unsigned char high = k == 1 ? second_high : 0xBF;
    if (bytes[k] < low || bytes[k] > high) return {Sequence::kInvalid, 0, 0};
    code_point = (code_point << 6) | (bytes[k] & 0x3F);
  }
  return {Sequence::kComplete, length, code_point};
}

}  // namespace scribora::characters

#endif  // SCRIBORA_APP_ENCODING_UTF8_H_
