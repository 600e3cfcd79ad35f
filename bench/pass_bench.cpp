// Each of the 22 passes, and each step of the fast pipeline, alone on the prose, fed with what all
// earlier passes made of it, so that every pass sees the input it sees in the full pipeline and the
// costliest one stands out. Each is timed as `translation` runs it: on a line in a
// padded buffer, given its length.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "corpus.h"
#include "engine/fast_pipeline.h"
#include "engine/language.h"
#include "engine/padded_line.h"
#include "engine/pipeline.h"
#include "engine/translation.h"
#include "line_loop.h"

namespace scribora::bench {
namespace {

// The pipeline in the order `translation` runs it, in the build's language.
constexpr const engine::Pipeline& kPipeline = engine::pipeline(kBuiltLanguage);

// The working strings of every prose line after each pass: stages[0] holds the
// lines as read, stages[k] the lines after the first k passes.
struct Stages {
  std::vector<std::vector<std::string>> stages;
  std::size_t room = 0;
  bool matches_translation = true;
};

const Stages& stages() {
  static const Stages made = [] {
    Stages result;
    const std::vector<std::string>& lines = prose_lines();
    result.room = 2 * longest(lines) + 1;
    result.stages.push_back(lines);
    std::vector<char> working(result.room);
    for (const engine::Pass& pass : kPipeline) {
      std::vector<std::string> next;
      for (const std::string& line : result.stages.back()) {
        line.copy(working.data(), line.size());
        working[line.size()] = '\0';
        engine::run_alone(pass.run, working.data(), kBuiltLanguage);
        next.emplace_back(working.data());
      }
      result.stages.push_back(std::move(next));
    }
    // The table must be the pipeline, or the passes would be measured on the wrong input.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      lines[i].copy(working.data(), lines[i].size());
      working[lines[i].size()] = '\0';
      translation(working.data());
      if (result.stages.back()[i] != working.data()) result.matches_translation = false;
    }
    return result;
  }();
  return made;
}

// Runs `run` on each of `inputs` as `translation` runs it, on a padded line.
void run_on_stage(benchmark::State& state, const std::vector<std::string>& inputs,
                  engine::PassFunction run) {
  const Stages& prepared = stages();
  if (!prepared.matches_translation) {
    state.SkipWithError("the pass table does not give the result of translation");
    return;
  }
  // What lies past the terminator after a line is left from the lines before, as the
  // passes of `translation` find it after a pass that shortens the line.
  std::vector<char> padded(engine::kPaddingBefore + prepared.room + engine::kPadding);
  char* const working = padded.data() + engine::kPaddingBefore;
  const engine::PassFunction pass = run;
  for (auto _ : state) {
    for (const std::string& input : inputs) {
      std::memcpy(working, input.c_str(), input.size() + 1);
      benchmark::DoNotOptimize(pass(working, input.size(), kBuiltLanguage));
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(total_bytes(prose_lines())));
}

void BM_pass(benchmark::State& state, std::size_t index) {
  run_on_stage(state, stages().stages[index], kPipeline[index].run);
}

// A step of the fast pipeline, on what the passes before it made of the prose.
void BM_step(benchmark::State& state, const engine::Step* step) {
  run_on_stage(state, stages().stages[step->first], step->run);
}

void register_passes() {
  const std::vector<engine::Step>& steps = engine::fast_pipeline(kBuiltLanguage);
  for (std::size_t index = 0; index < steps.size(); ++index) {
    char name[64];
    std::snprintf(name, sizeof name, "step/%02zu_%.*s", index + 1,
                  static_cast<int>(steps[index].name.size()), steps[index].name.data());
    benchmark::RegisterBenchmark(name, BM_step, &steps[index]);
  }
  for (std::size_t index = 0; index < kPipeline.size(); ++index) {
    char name[64];
    std::snprintf(name, sizeof name, "pass/%02zu_%.*s", index + 1,
                  static_cast<int>(kPipeline[index].name.size()), kPipeline[index].name.data());
    benchmark::RegisterBenchmark(name, BM_pass, index);
  }
}

const bool kPassesRegistered = (register_passes(), true);

}  // namespace
}  // namespace scribora::bench
