// The full pipeline on ordinary prose and on the longest lines that make single
// rules fire at every position: the per-byte cost of each worst case against the
// prose shows whether the cost stays linear in the length of the line.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "corpus.h"
#include "engine/translation.h"
#include "line_loop.h"

namespace scribora::bench {
namespace {

// The working string may grow to twice the line as it entered the pipeline.
template <class Pass>
void translate_lines_with(benchmark::State& state, const std::vector<std::string>& lines,
                          Pass pass) {
  run_lines(state, lines, 2 * longest(lines) + 1, total_bytes(lines), pass);
}

void translate_lines(benchmark::State& state, const std::vector<std::string>& lines) {
  translate_lines_with(state, lines, [](char* working) { translation(working); });
}

void BM_translation_prose(benchmark::State& state) {
  translate_lines(state, prose_lines());
}
BENCHMARK(BM_translation_prose)->Name("translation/prose");

// The copy into the working buffer alone, which every line benchmark pays too.
void BM_copy_prose(benchmark::State& state) {
  translate_lines_with(state, prose_lines(), [](char*) {});
}
BENCHMARK(BM_copy_prose)->Name("copy_only/prose");

// One line of 10,000 bytes, each the worst case for some rule.
struct WorstCase {
  const char* name;
  std::string line;
};

const std::vector<WorstCase>& worst_cases() {
  static const std::vector<WorstCase> cases = {
      {"all_a", repeated_line("a")},            // an inner carrier before every a after the first
      {"all_ae", repeated_line("\xE4")},        // every umlaut doubles into marker and byte
      {"und", repeated_line("und")},            // an and-sign for every three bytes
      {"sch", repeated_line("sch")},            // a sch sign for every three bytes
      {"ch", repeated_line("ch")},              // a ch sign for every two bytes
      {"vowels", repeated_line("a e i o u ")},  // an initial carrier and a shape per vowel
      {"ss", repeated_line("ss")},              // a doubling mark for every pair
      {"random", random_symbol_line(20261218)},
  };
  return cases;
}

void register_worst_cases() {
  for (const WorstCase& worst : worst_cases()) {
    benchmark::RegisterBenchmark(
        (std::string("translation/worst/") + worst.name).c_str(),
        [](benchmark::State& state, const std::string* line) { translate_lines(state, {*line}); },
        &worst.line);
  }
}

const bool kWorstCasesRegistered = (register_worst_cases(), true);

}  // namespace
}  // namespace scribora::bench
