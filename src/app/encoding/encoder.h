// Turning symbols back into the bytes of a text.
#ifndef SCRIBORA_APP_ENCODING_ENCODER_H_
#define SCRIBORA_APP_ENCODING_ENCODER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "app/encoding/blocks.h"
#include "app/encoding/characters.h"
#include "app/encoding/names.h"

namespace scribora {

// The most bytes a symbol becomes: a kept character beyond U+FFFF, or a line end in UTF-16.
inline constexpr std::size_t kMostBytesPerSymbol = 4;

// Turns symbols back into the bytes of a text in one encoding. Each symbol becomes
// the character Windows-1252 gives it; each kKeptSymbol becomes the next of the kept
// characters instead (in Windows-1252 the byte of U+0000 or U+0001, the only ones a
// Windows-1252 text keeps). With `crlf_line_ends` every line
// feed is written as a carriage return and a line feed.
class Encoder {
 public:
  // `path` is how it goes over the symbols; every path gives the same bytes.
  Encoder(Encoding encoding, bool crlf_line_ends, CodecPath path = fastest_codec_path_here());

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
  CodecPath path_;
};

}  // namespace scribora

#endif  // SCRIBORA_APP_ENCODING_ENCODER_H_
