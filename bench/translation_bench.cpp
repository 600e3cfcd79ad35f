// The engine on real German prose with every line once (the headline), on lines of
// ten bytes, on the small committed prose timed over and over, and on the longest
// lines that make single rules fire at every position: the per-byte cost of each
// against the distinct prose shows whether the cost stays linear in the line and
// low for short lines.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "batches.h"
#include "corpus.h"
#include "engine/translation.h"
#include "line_loop.h"

namespace scribora::bench {
namespace {

// `translate_lines` on all of `text` at once, copied into a buffer with the room it
// asks for in each iteration: the whole text in one call.
void translate_text(benchmark::State& state, const std::string& text) {
  std::vector<char> buffer(translate_lines_room(text.size()));
  for (auto _ : state) {
    std::memcpy(buffer.data(), text.data(), text.size());
    benchmark::DoNotOptimize(translate_lines(buffer.data(), text.size(), kDefaultLanguage));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// `translate_lines` on `text` cut into batches as the console run and the filter cut a
// text for it, each copied into a buffer with the room it asks for.
void translate_in_batches(benchmark::State& state, const std::string& text) {
  const std::vector<std::string_view> batches = batches_of(text);
  std::vector<char> buffer(translate_lines_room(kBatchSymbols));
  for (auto _ : state) {
    for (const std::string_view batch : batches) {
      std::memcpy(buffer.data(), batch.data(), batch.size());
      benchmark::DoNotOptimize(translate_lines(buffer.data(), batch.size(), kDefaultLanguage));
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// `translation` on each of `lines` in turn, or the short pipeline for a line of at
// most one byte, each copied into a working buffer with room for twice the line.
void translate_each_line(benchmark::State& state, const std::vector<std::string>& lines) {
  run_lines(state, lines, 2 * longest(lines) + 1, total_bytes(lines), [](char* working) {
    if (working[0] != '\0' && working[1] != '\0') {
      translation(working, kDefaultLanguage);
    } else {
      short_pipeline(working, kDefaultLanguage);
    }
  });
}

bool have_distinct_prose(benchmark::State& state) {
  if (distinct_prose_missing() == nullptr) return true;
  state.SkipWithError(distinct_prose_missing());
  return false;
}

// The headline: about 1 MB of real prose the processor has not seen before in the run.
void BM_translate_lines_distinct(benchmark::State& state) {
  if (have_distinct_prose(state)) translate_text(state, joined(distinct_prose_lines()));
}
BENCHMARK(BM_translate_lines_distinct)->Name("translate_lines/prose_distinct");

// The same prose as the program hands it to the engine, in batches that stay in the
// processor's caches.
void BM_translate_lines_distinct_in_batches(benchmark::State& state) {
  if (have_distinct_prose(state)) translate_in_batches(state, joined(distinct_prose_lines()));
}
BENCHMARK(BM_translate_lines_distinct_in_batches)
    ->Name("translate_lines/prose_distinct_in_batches");

// Prose of another kind, the man pages and the Debian Reference, as much as the fortunes.
void BM_translate_lines_unseen_in_batches(benchmark::State& state) {
  if (unseen_prose_missing() != nullptr) {
    state.SkipWithError(unseen_prose_missing());
    return;
  }
  const std::string text = joined(unseen_prose_lines());
  translate_in_batches(state, text.substr(0, text.rfind('\n', kDistinctProseBytes) + 1));
}
BENCHMARK(BM_translate_lines_unseen_in_batches)->Name("translate_lines/prose_unseen_in_batches");

void BM_translation_distinct(benchmark::State& state) {
  if (have_distinct_prose(state)) translate_each_line(state, distinct_prose_lines());
}
BENCHMARK(BM_translation_distinct)->Name("translation/prose_distinct");

// The distinct prose cut into lines of ten bytes, nine and the line feed.
std::vector<std::string> lines_of_ten() {
  const std::string text = joined(distinct_prose_lines());
  std::vector<std::string> lines;
  std::string line;
  for (char symbol : text) {
    if (symbol == '\n') continue;
    line += symbol;
    if (line.size() == 9) {
      lines.push_back(line + '\n');
      line.clear();
    }
  }
  return lines;
}

void BM_translate_lines_ten(benchmark::State& state) {
  if (have_distinct_prose(state)) translate_text(state, joined(lines_of_ten()));
}
BENCHMARK(BM_translate_lines_ten)->Name("translate_lines/lines_of_10");

void BM_translation_ten(benchmark::State& state) {
  if (have_distinct_prose(state)) translate_each_line(state, lines_of_ten());
}
BENCHMARK(BM_translation_ten)->Name("translation/lines_of_10");

// The 313 lines of bench/prose.txt, 20 KB timed over and over: the processor learns
// them, so this is faster than prose it has not seen.
void BM_translation_small_text(benchmark::State& state) {
  translate_each_line(state, prose_lines());
}
BENCHMARK(BM_translation_small_text)->Name("translation/small_text_repeated");

// The copy into the working buffer alone, which every line benchmark pays too.
void BM_copy_prose(benchmark::State& state) {
  run_lines(state, prose_lines(), 2 * longest(prose_lines()) + 1, total_bytes(prose_lines()),
            [](char*) {});
}
BENCHMARK(BM_copy_prose)->Name("copy_only/small_text_repeated");

void register_worst_cases() {
  for (const WorstCase& worst : worst_cases()) {
    benchmark::RegisterBenchmark(
        (std::string("translate_lines/worst/") + worst.name).c_str(),
        [](benchmark::State& state, const std::string* line) { translate_text(state, *line); },
        &worst.line);
  }
}

const bool kWorstCasesRegistered = (register_worst_cases(), true);

}  // namespace
}  // namespace scribora::bench
