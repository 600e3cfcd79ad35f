// The pipeline as `translation` and `translate_lines` run it: the passes of
// engine/rules/pipeline.h with runs of them fused into one scan where the rules allow. Each
// step stands for a run of passes and must give what they give one by one; the tests
// and the fuzz target hold every step, and the whole, against them.
#ifndef SCRIBORA_ENGINE_FAST_FAST_PIPELINE_H_
#define SCRIBORA_ENGINE_FAST_FAST_PIPELINE_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/language.h"
#include "engine/rules/pipeline.h"

namespace scribora::engine {

struct Step {
  std::string_view name;
  PassFunction run;
  // The passes of `pipeline(language)` it stands for: `count` of them from `first`.
  std::size_t first;
  std::size_t count;
};

// The builds of the steps: one for every processor, and on x86-64 one for the processors
// with AVX2, BMI1, BMI2 and POPCNT (most since 2015), which is taken wherever the
// processor has them. Both are built from the same code and give the same results.
enum class Build { kEveryProcessor, kAvx2 };
inline constexpr Build kBuilds[] = {Build::kEveryProcessor, Build::kAvx2};

// Whether this processor can run `build`.
bool runs_here(Build build);

// The steps of `build` in the order they run; together they stand for the whole
// pipeline. Without a build, those of the fastest build this processor can run.
const std::vector<Step>& fast_pipeline(Language language, Build build);
const std::vector<Step>& fast_pipeline(Language language);

// Runs the steps on the working string of `length` symbols, held as a `PaddedLine`
// holds it, and returns the length they leave.
std::size_t run_fast_pipeline(char* working, std::size_t length, Language language, Build build);
std::size_t run_fast_pipeline(char* working, std::size_t length, Language language);

// The lines that go through the steps together: whole lines, as many as fit in this
// many symbols, or one longer line alone. Together, every step starts once for many
// lines, and the chunk and its growth stay in the processor's caches. Chunks of 2,048
// and 4,096 symbols were 1 to 2 % slower on prose; 8,192 to 32,768 took as long.
inline constexpr std::size_t kChunkSymbols = 16384;

// Where the chunk of the `length` symbols of `lines` that starts at `start` ends: after
// the last line feed among its first `kChunkSymbols` symbols, or after the one line that
// is longer.
std::size_t chunk_end(const char* lines, std::size_t start, std::size_t length);

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_FAST_FAST_PIPELINE_H_
