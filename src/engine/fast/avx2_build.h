// The steps built for the processors with AVX2, BMI1, BMI2 and POPCNT. Only a step's
// own file includes this, so that each build is made where the code of its step can be
// inlined, and every other file finds it there.
#ifndef SCRIBORA_ENGINE_FAST_AVX2_BUILD_H_
#define SCRIBORA_ENGINE_FAST_AVX2_BUILD_H_

#include <cstddef>

#include "engine/fast/fast_steps.h"
#include "engine/language.h"
#include "engine/rules/pipeline.h"

namespace scribora::engine {

#if SCRIBORA_AVX2_BUILD
// What the step calls in the C library is not inlined, and runs as on every processor.
template <PassFunction step>
SCRIBORA_FOR_AVX2 std::size_t with_avx2(char* working, std::size_t length, Language language) {
  return step(working, length, language);
}
#endif

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_FAST_AVX2_BUILD_H_
