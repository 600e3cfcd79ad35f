// Each of the passes, and each step of the fast pipeline, alone on prose, fed with what all
// earlier ones made of it, so that each sees the input it sees in the full pipeline and the
// costliest one stands out. A pass is timed as `translation` runs it, on each line of the small
// prose in a padded buffer, given its length; a step as `translate_lines` runs it, on each chunk
// of lines of the distinct prose.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "corpus.h"
#include "engine/fast/fast_pipeline.h"
#include "engine/language.h"
#include "engine/rules/pipeline.h"
#include "engine/text/padded_line.h"
#include "engine/translation.h"
#include "line_loop.h"

namespace scribora::bench {
namespace {

// The pipeline in the order `translation` runs it, in the build's language.
constexpr const engine::Pipeline& kPipeline = engine::pipeline(kDefaultLanguage);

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
        engine::run_alone(pass.run, working.data(), kDefaultLanguage);
        next.emplace_back(working.data());
      }
      result.stages.push_back(std::move(next));
    }
    // The table must be the pipeline, or the passes would be measured on the wrong input.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      lines[i].copy(working.data(), lines[i].size());
      working[lines[i].size()] = '\0';
      translation(working.data(), kDefaultLanguage);
      if (result.stages.back()[i] != working.data()) result.matches_translation = false;
    }
    return result;
  }();
  return made;
}

// Runs `run` on each of `inputs` in turn, in one padded buffer with `room` for the
// working string, and reports `input_bytes` per iteration. What lies past the
// terminator is left from the inputs before, as the passes and steps find it after one
// that shortens the string.
void run_padded(benchmark::State& state, const std::vector<std::string>& inputs, std::size_t room,
                engine::PassFunction run, std::size_t input_bytes) {
  std::vector<char> padded(engine::kPaddingBefore + room + engine::kPadding);
  char* const working = padded.data() + engine::kPaddingBefore;
  for (auto _ : state) {
    for (const std::string& input : inputs) {
      std::memcpy(working, input.c_str(), input.size() + 1);
      benchmark::DoNotOptimize(run(working, input.size(), kDefaultLanguage));
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input_bytes));
}

// Runs `run` on each of `inputs` as `translation` runs it, on a padded line.
void run_on_stage(benchmark::State& state, const std::vector<std::string>& inputs,
                  engine::PassFunction run) {
  const Stages& prepared = stages();
  if (!prepared.matches_translation) {
    state.SkipWithError("the pass table does not give the result of translation");
    return;
  }
  run_padded(state, inputs, prepared.room, run, total_bytes(prose_lines()));
}

void BM_pass(benchmark::State& state, std::size_t index) {
  run_on_stage(state, stages().stages[index], kPipeline[index].run);
}

// The chunks of lines of the distinct prose as `translate_lines` hands them to the steps,
// after each step: chunks[k] holds them after the first k steps.
struct Chunks {
  std::vector<std::vector<std::string>> after_steps;
  std::size_t longest = 0;
  bool matches_translate_lines = true;
};

const Chunks& chunks() {
  static const Chunks made = [] {
    Chunks result;
    const std::string text = joined(distinct_prose_lines());
    std::vector<std::string> chunk_texts;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = engine::chunk_end(text.data(), start, text.size());
      chunk_texts.push_back(text.substr(start, end - start));
      start = end;
    }
    result.after_steps.push_back(chunk_texts);
    result.longest = longest(chunk_texts);
    std::vector<char> padded(engine::kPaddingBefore + 2 * result.longest + 1 + engine::kPadding);
    char* const working = padded.data() + engine::kPaddingBefore;
    for (const engine::Step& step : engine::fast_pipeline(kDefaultLanguage)) {
      std::vector<std::string> next;
      for (const std::string& chunk : result.after_steps.back()) {
        std::memcpy(working, chunk.c_str(), chunk.size() + 1);
        next.emplace_back(working, step.run(working, chunk.size(), kDefaultLanguage));
      }
      result.after_steps.push_back(std::move(next));
    }
    // The steps must be the engine's, or they would be measured on the wrong input.
    std::vector<char> whole(translate_lines_room(text.size()));
    text.copy(whole.data(), text.size());
    const std::size_t length = translate_lines(whole.data(), text.size(), kDefaultLanguage);
    result.matches_translate_lines =
        joined(result.after_steps.back()) == std::string(whole.data(), length);
    return result;
  }();
  return made;
}

// A step of the fast pipeline on what the steps before it made of each chunk of the
// distinct prose, in one buffer of the room `translate_lines` gives a chunk, past
// whose terminator lies what the chunks before left there.
void BM_step(benchmark::State& state, std::size_t index) {
  if (const char* missing = distinct_prose_missing()) {
    state.SkipWithError(missing);
    return;
  }
  const Chunks& prepared = chunks();
  if (!prepared.matches_translate_lines) {
    state.SkipWithError("the steps do not give the result of translate_lines");
    return;
  }
  run_padded(state, prepared.after_steps[index], 2 * prepared.longest + 1,
             engine::fast_pipeline(kDefaultLanguage)[index].run,
             total_bytes(prepared.after_steps[0]));
}

void register_passes() {
  const std::vector<engine::Step>& steps = engine::fast_pipeline(kDefaultLanguage);
  for (std::size_t index = 0; index < steps.size(); ++index) {
    char name[64];
    std::snprintf(name, sizeof name, "step/%02zu_%.*s", index + 1,
                  static_cast<int>(steps[index].name.size()), steps[index].name.data());
    benchmark::RegisterBenchmark(name, BM_step, index);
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
