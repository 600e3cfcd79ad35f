// Turning the bytes of a text into symbols.
#ifndef SCRIBORA_APP_ENCODING_DECODER_H_
#define SCRIBORA_APP_ENCODING_DECODER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "app/encoding/blocks.h"
#include "app/encoding/characters.h"
#include "app/encoding/names.h"

namespace scribora {

// Turns the bytes of a text in one encoding into symbols, block by block.
//
// Each character that Windows-1252 has becomes its Windows-1252 byte. A letter
// followed by U+0308 COMBINING DIAERESIS that Windows-1252 has as one letter becomes
// that letter. Every other character, and U+0000 and U+0001, becomes kKeptSymbol and
// is appended to the kept characters. In UTF-8 a byte that is not part of a valid
// sequence becomes its own Windows-1252 byte; in UTF-16 an unpaired surrogate and an
// odd last byte become U+FFFD, which is kept. Windows-1252 bytes pass as they are but
// the bytes 0x00 and 0x01, which are kept as U+0000 and U+0001. The byte order mark is
// not the decoder's business: the caller skips it.
class Decoder {
 public:
  // `path` is how it goes over the bytes; every path gives the same symbols.
  explicit Decoder(Encoding encoding, CodecPath path = fastest_codec_path_here());

  // Decodes `bytes`, the next block of the text, appending to `symbols` and `kept`.
  // The bytes of a sequence that the block cuts are held until the next call.
  void decode(std::string_view bytes, std::string& symbols, std::u32string& kept);

  // At the end of the text: decodes what is held, as the rules for an incomplete
  // sequence say.
  void finish(std::string& symbols, std::u32string& kept);

 private:
  Encoding encoding_;
  CodecPath path_;
  // The start of a sequence that the last block cut, at most three bytes.
  unsigned char held_[4] = {};
  std::size_t held_count_ = 0;
};

}  // namespace scribora

#endif  // SCRIBORA_APP_ENCODING_DECODER_H_
