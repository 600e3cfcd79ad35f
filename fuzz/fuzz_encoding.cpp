// Decodes arbitrary bytes in one of the encodings along the plain path, one character
// at a time, and holds every fast path against it, in one block and in two cut
// anywhere. Then it encodes the symbols back along every path, which must give the
// plain path's bytes, and decodes them again: the symbols and kept characters must come
// back as they were, and with CR LF line ends the same with every line feed after a
// carriage return. The carriage returns before line feeds are taken out of the symbols
// along every path as along the plain one, and put back where they stood.
//
// The first byte of the input chooses the encoding, the second where the first block
// ends; the rest is the text. The text is also decided on: widened to UTF-16 units
// without a byte order mark, a text without a zero byte must be found to be UTF-16.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/encoding.h"
#include "app/line_ends.h"

namespace {

using scribora::CodecPath;
using scribora::Decoder;
using scribora::Encoder;
using scribora::Encoding;

struct Decoded {
  std::string symbols;
  std::u32string kept;
  bool operator==(const Decoded&) const = default;
};

// The words, the vector register where the build has it, and its byte shuffles where the
// processor has them too.
const CodecPath kFastPaths[] = {CodecPath::kWords, scribora::kFastestCodecPath,
                                scribora::fastest_codec_path_here()};

Decoded decode(Encoding encoding, std::string_view bytes, std::size_t first_block,
               CodecPath path = scribora::fastest_codec_path_here()) {
  Decoder decoder(encoding, path);
  Decoded decoded;
  decoder.decode(bytes.substr(0, first_block), decoded.symbols, decoded.kept);
  decoder.decode(bytes.substr(first_block), decoded.symbols, decoded.kept);
  decoder.finish(decoded.symbols, decoded.kept);
  return decoded;
}

std::string encode(Encoding encoding, const Decoded& decoded, bool crlf_line_ends,
                   CodecPath path = scribora::fastest_codec_path_here()) {
  std::string bytes;
  std::size_t next_kept = 0;
  Encoder(encoding, crlf_line_ends, path).encode(decoded.symbols, decoded.kept, next_kept, bytes);
  if (next_kept != decoded.kept.size()) {
    std::fprintf(stderr, "encoding check failed: %zu of %zu kept characters written\n", next_kept,
                 decoded.kept.size());
    std::abort();
  }
  return bytes;
}

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "encoding check failed: %s\n", what);
  std::abort();
}

void check_line_ends(const std::string& symbols) {
  std::string plain = symbols;
  std::vector<std::size_t> plain_crlf_line_ends;
  plain.resize(scribora::remove_carriage_returns(plain.data(), plain.size(), plain_crlf_line_ends,
                                                 CodecPath::kPlain)
                   .length);
  for (const CodecPath path : kFastPaths) {
    std::string left = symbols;
    std::vector<std::size_t> crlf_line_ends;
    const scribora::CarriageReturnsRemoved removed =
        scribora::remove_carriage_returns(left.data(), left.size(), crlf_line_ends, path);
    left.resize(removed.length);
    check(left == plain, "a fast path takes out other carriage returns");
    std::string written(2 * left.size(), '\0');
    char* end;
    if (removed.every_line_end_crlf) {
      check(crlf_line_ends.empty() &&
                plain_crlf_line_ends.size() ==
                    static_cast<std::size_t>(std::count(left.begin(), left.end(), '\n')),
            "a fast path finds every line end CR LF where not every one is");
      end = scribora::put_carriage_returns_before_line_feeds(left, written.data(), path);
    } else {
      check(crlf_line_ends == plain_crlf_line_ends, "a fast path lists other CR LF line ends");
      scribora::LineEndCursor cursor{crlf_line_ends};
      end = scribora::restore_carriage_returns(left, cursor, written.data());
    }
    written.resize(static_cast<std::size_t>(end - written.data()));
    check(written == symbols, "the carriage returns come back elsewhere");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  constexpr Encoding kEncodings[] = {Encoding::kWindows1252, Encoding::kUtf8, Encoding::kUtf16LE,
                                     Encoding::kUtf16BE};
  const Encoding encoding = kEncodings[data[0] % 4];
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t first_block = data[1] % (text.size() + 1);

  const Decoded decoded = decode(encoding, text, text.size(), CodecPath::kPlain);
  check(decode(encoding, text, first_block, CodecPath::kPlain) == decoded,
        "two blocks decode unlike one");
  for (const CodecPath path : kFastPaths) {
    check(decode(encoding, text, text.size(), path) == decoded, "a fast path decodes unlike plain");
    check(decode(encoding, text, first_block, path) == decoded,
          "a fast path decodes two blocks unlike plain");
  }

  const std::string written = encode(encoding, decoded, false, CodecPath::kPlain);
  const std::string written_crlf = encode(encoding, decoded, true, CodecPath::kPlain);
  for (const CodecPath path : kFastPaths) {
    check(encode(encoding, decoded, false, path) == written, "a fast path encodes unlike plain");
    check(encode(encoding, decoded, true, path) == written_crlf,
          "a fast path encodes CR LF unlike plain");
  }
  check(decode(encoding, written, written.size()) == decoded,
        "the written text decodes to other symbols");

  Decoded with_carriage_returns{{}, decoded.kept};
  for (const char symbol : decoded.symbols) {
    if (symbol == '\n') with_carriage_returns.symbols += '\r';
    with_carriage_returns.symbols += symbol;
  }
  check(decode(encoding, written_crlf, written_crlf.size()) == with_carriage_returns,
        "the text written with CR LF decodes to other symbols");
  check_line_ends(decoded.symbols);

  scribora::detect_encoding(text);
  if (!text.empty() && text.find('\0') == std::string_view::npos) {
    for (const bool big_endian : {false, true}) {
      std::string widened;
      for (const char byte : text) {
        widened += big_endian ? '\0' : byte;
        widened += big_endian ? byte : '\0';
      }
      const scribora::DetectedEncoding detected = scribora::detect_encoding(widened);
      check(detected.bom_length == 0 &&
                detected.encoding == (big_endian ? Encoding::kUtf16BE : Encoding::kUtf16LE),
            "a text widened to UTF-16 units is not found to be UTF-16");
    }
  }
  return 0;
}
