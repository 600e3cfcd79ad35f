// The pipeline as `translation` and `translate_lines` run it: the 22 passes of
// engine/pipeline.h with runs of them fused into one scan where the rules allow. Each
// step stands for a run of passes and must give what they give one by one; the tests
// and the fuzz target hold every step, and the whole, against them.
#ifndef SCRIBORA_ENGINE_FAST_PIPELINE_H_
#define SCRIBORA_ENGINE_FAST_PIPELINE_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/language.h"
#include "engine/pipeline.h"

namespace scribora::engine {

struct Step {
  std::string_view name;
  PassFunction run;
  // The passes of `pipeline(language)` it stands for: `count` of them from `first`.
  std::size_t first;
  std::size_t count;
};

// The steps in the order they run; together they stand for the whole pipeline.
const std::vector<Step>& fast_pipeline(Language language);

// Runs the steps on the working string of `length` symbols, held as a `PaddedLine`
// holds it, and returns the length they leave.
std::size_t run_fast_pipeline(char* working, std::size_t length, Language language);

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_FAST_PIPELINE_H_
