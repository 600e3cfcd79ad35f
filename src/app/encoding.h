// Text encodings of the files the program reads and writes. The engine works on
// Windows-1252 symbol bytes; this layer turns the bytes of a Windows-1252, UTF-8 or
// UTF-16 text into symbols and back.
#ifndef SCRIBORA_APP_ENCODING_H_
#define SCRIBORA_APP_ENCODING_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace scribora {

enum class Encoding { kWindows1252, kUtf8, kUtf16LE, kUtf16BE };

// "Windows-1252", "UTF-8", "UTF-16LE" or "UTF-16BE", as the console names it.
const char* encoding_name(Encoding encoding);

// How much of the start of a text the detection looks at.
inline constexpr std::size_t kDetectionWindow = 64 * 1024;

struct DetectedEncoding {
  Encoding encoding;
  // The bytes of the byte order mark at the start, 0 when there is none.
  std::size_t bom_length;
};

// Decides the encoding of a text from `start`, its first kDetectionWindow bytes (the
// whole text when it is shorter; bytes beyond the window are not looked at): a byte
// order mark decides; otherwise UTF-8 when the window is valid UTF-8 (a sequence cut by
// the end of the window counts as valid, but not as a multi-byte sequence it holds) and
// holds at least one multi-byte sequence; otherwise Windows-1252.
DetectedEncoding detect_encoding(std::string_view start);

// The byte order mark of `encoding` ("" for Windows-1252).
std::string_view byte_order_mark(Encoding encoding);

// The symbol that stands in the working string for a character Windows-1252 lacks.
// It belongs to no set of the rules, and no pass writes, removes or reorders it, so
// the transcription holds the kept characters in their order, each where it stood.
inline constexpr char kKeptSymbol = '\x01';

// Turns the bytes of a text in one encoding into symbols, block by block.
//
// Each character that Windows-1252 has becomes its Windows-1252 byte. A letter
// followed by U+0308 COMBINING DIAERESIS that Windows-1252 has as one letter becomes
// that letter. Every other character (and, in a Unicode encoding, U+0001) becomes
// kKeptSymbol and is appended to the kept characters. In UTF-8 a byte that is not part
// of a valid sequence becomes its own Windows-1252 byte; in UTF-16 an unpaired
// surrogate and an odd last byte become U+FFFD, which is kept. Windows-1252 bytes
// pass as they are. The byte order mark is not the decoder's business: the caller
// skips it.
class Decoder {
 public:
  explicit Decoder(Encoding encoding);

  // Decodes `bytes`, the next block of the text, appending to `symbols` and `kept`.
  // The bytes of a sequence that the block cuts are held until the next call.
  void decode(std::string_view bytes, std::string& symbols, std::u32string& kept);

  // At the end of the text: decodes what is held, as the rules for an incomplete
  // sequence say.
  void finish(std::string& symbols, std::u32string& kept);

 private:
  Encoding encoding_;
  // The start of a sequence that the last block cut, at most three bytes.
  unsigned char held_[4] = {};
  std::size_t held_count_ = 0;
};

// The most bytes a symbol becomes: a kept character beyond U+FFFF, or a line end in UTF-16.
inline constexpr std::size_t kMostBytesPerSymbol = 4;

// Turns symbols back into the bytes of a text in one encoding. Each symbol becomes
// the character Windows-1252 gives it; in a Unicode encoding, each kKeptSymbol
// becomes the next of the kept characters instead. With `crlf_line_ends` every line
// feed is written as a carriage return and a line feed.
class Encoder {
 public:
  Encoder(Encoding encoding, bool crlf_line_ends);

  // Writes the bytes of `symbols` from `out`, which has room for kMostBytesPerSymbol
  // bytes for each symbol, and returns the end of what it wrote. The kept characters
  // are taken from `kept` in order, starting at `next_kept`, which is advanced past
  // those used. A kKeptSymbol past the end of `kept`, or a kept value that is no
  // Unicode character (a surrogate, or above U+10FFFF), is written as U+FFFD.
  char* encode(std::string_view symbols, std::u32string_view kept, std::size_t& next_kept,
               char* out) const;

  // The same, appended to `bytes`.
  void encode(std::string_view symbols, std::u32string_view kept, std::size_t& next_kept,
              std::string& bytes) const;

 private:
  Encoding encoding_;
  bool crlf_line_ends_;
};

}  // namespace scribora

#endif  // SCRIBORA_APP_ENCODING_H_
