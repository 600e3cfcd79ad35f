// What the encoding tests decode with: a text decoded in blocks, as the reader hands
// them to a decoder.
#ifndef SCRIBORA_TESTS_DECODING_H_
#define SCRIBORA_TESTS_DECODING_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/encoding.h"
#include "app/encoding/blocks.h"

namespace scribora::testing {

// What a decoder gives: the symbols and the kept characters.
struct Decoded {
  std::string symbols;
  std::u32string kept;
  bool operator==(const Decoded&) const = default;
};

// Decodes `bytes` along `path` in blocks that end at each of `block_ends` and at the end.
inline Decoded decode_in_blocks(Encoding encoding, std::string_view bytes,
                                const std::vector<std::size_t>& block_ends = {},
                                CodecPath path = fastest_codec_path_here()) {
  Decoder decoder(encoding, path);
  Decoded decoded;
  std::size_t start = 0;
  for (const std::size_t end : block_ends) {
    decoder.decode(bytes.substr(start, end - start), decoded.symbols, decoded.kept);
    start = end;
  }
  decoder.decode(bytes.substr(start), decoded.symbols, decoded.kept);
  decoder.finish(decoded.symbols, decoded.kept);
  return decoded;
}

}  // namespace scribora::testing

#endif  // SCRIBORA_TESTS_DECODING_H_
