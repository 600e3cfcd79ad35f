// The text encodings on 1,000,000 bytes of German prose: decoding the text as the
// reader does, block by block, and encoding its lines as the writer does, one by one,
// in Windows-1252 (where both are a copy) and in UTF-8 and UTF-16LE.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/encoding.h"
#include "corpus.h"

namespace scribora::bench {
namespace {

constexpr std::size_t kProseBytes = 1000000;
// The reader's block.
constexpr std::size_t kBlockBytes = 64 * 1024;

// Built on the first call and shared by every benchmark here, so all encodings start from the same
// symbols. The text is cut at exactly 1,000,000 bytes, so its last line may lack a line feed.
const std::string& prose_symbols() {
  static const std::string symbols = prose_text(kProseBytes);
  return symbols;
}

// The prose in `encoding`, without a byte order mark.
std::string encoded_prose(Encoding encoding) {
  std::string bytes;
  std::size_t next_kept = 0;
  Encoder(encoding, false).encode(prose_symbols(), {}, next_kept, bytes);
  return bytes;
}

void BM_decode(benchmark::State& state, Encoding encoding) {
  const std::string bytes = encoded_prose(encoding);
  std::string symbols;
  std::u32string kept;
  symbols.reserve(kBlockBytes);
  for (auto _ : state) {
    // A new decoder for each iteration, since a text is decoded as a sequence of blocks closed by
    // finish. In UTF-8 a block can end between the two bytes of an umlaut.
    Decoder decoder(encoding);
    // 1,000,000 bytes in Windows-1252 make 16 blocks: 15 full ones hold 983,040 bytes and the last
    // holds 16,960.
    for (std::size_t start = 0; start < bytes.size(); start += kBlockBytes) {
      symbols.clear();
      decoder.decode(std::string_view(bytes).substr(start, kBlockBytes), symbols, kept);
      benchmark::DoNotOptimize(symbols.data());
    }
    decoder.finish(symbols, kept);
  }
  // Outside the timed loop, the whole text is decoded in one call and must give back the prose.
  Decoder check(encoding);
  symbols.clear();
  check.decode(bytes, symbols, kept);
  check.finish(symbols, kept);
  // The loop above never clears kept, so this test covers what the timed iterations left there
  // too.
  if (symbols != prose_symbols() || !kept.empty()) {
    state.SkipWithError("the decoded prose is not the prose");
  }
  // Bytes count the encoded input and items the symbols, so the item rate compares encodings whose
  // sizes differ.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(prose_symbols().size()));
}

void BM_encode(benchmark::State& state, Encoding encoding) {
  // The lines are split before timing starts, each with its line feed, so that the loop measures
  // encoding alone.
  const std::vector<std::string> lines = [] {
    std::vector<std::string> split;
    const std::string& text = prose_symbols();
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t feed = text.find('\n', start);
      const std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
      split.push_back(text.substr(start, end - start));
      start = end;
    }
    return split;
  }();
  const Encoder encoder(encoding, false);
  std::string bytes;
  for (auto _ : state) {
    bytes.clear();
    // One position runs through all lines of an iteration, as it would through the undivided text.
    std::size_t next_kept = 0;
    for (const std::string& line : lines)
      encoder.encode(line, {}, next_kept, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  // Holds the last iteration's output against the prose encoded in one call: cutting at lines must
  // not change a byte.
  if (bytes != encoded_prose(encoding)) state.SkipWithError("the lines encode unlike the text");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(prose_symbols().size()));
}

BENCHMARK_CAPTURE(BM_decode, windows1252, Encoding::kWindows1252)
    ->Name("encoding/decode/windows1252");
BENCHMARK_CAPTURE(BM_decode, utf8, Encoding::kUtf8)->Name("encoding/decode/utf8");
BENCHMARK_CAPTURE(BM_decode, utf16le, Encoding::kUtf16LE)->Name("encoding/decode/utf16le");
BENCHMARK_CAPTURE(BM_encode, windows1252, Encoding::kWindows1252)
    ->Name("encoding/encode/windows1252");
BENCHMARK_CAPTURE(BM_encode, utf8, Encoding::kUtf8)->Name("encoding/encode/utf8");
BENCHMARK_CAPTURE(BM_encode, utf16le, Encoding::kUtf16LE)->Name("encoding/encode/utf16le");

}  // namespace
}  // namespace scribora::bench
