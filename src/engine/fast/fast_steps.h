// The fused steps of the fast pipeline (engine/fast/fast_pipeline.h): each scans once for
// what a run of passes scans for one pass at a time, and applies the same rules, taken
// from the rules' own headers. Each is a `PassFunction` that stands for the passes its
// comment names, on a working string held as a `PaddedLine` holds it.
#ifndef SCRIBORA_ENGINE_FAST_FAST_STEPS_H_
#define SCRIBORA_ENGINE_FAST_FAST_STEPS_H_

#include <cstddef>

#include "engine/language.h"
#include "engine/processor.h"
#include "engine/rules/pipeline.h"

namespace scribora::engine {

// `cap_to_small` to `ch_to_0` (engine/fast/fast_normalisation.cpp).
std::size_t normalise_and_contract(char* working, std::size_t length, Language language);

// `db` and `wh`, in the order of the language's pipeline (engine/fast/fast_marks.cpp).
std::size_t mark_pairs_and_groups(char* working, std::size_t length, Language language);

// `vowel_first_letter` and `dv` (engine/fast/fast_carriers.cpp).
std::size_t both_carriers(char* working, std::size_t length, Language language);

// `design_g_G` to `design_wh` (engine/fast/fast_shapes.cpp).
std::size_t shape_consonants_and_marks(char* working, std::size_t length, Language language);

// `design_uml` (engine/fast/fast_shapes.cpp).
std::size_t shape_umlaut_markers(char* working, std::size_t length, Language language);

// `design_va` to `design_vu` (engine/fast/fast_shapes.cpp).
std::size_t shape_all_vowels(char* working, std::size_t length, Language language);

// `design_space_r` and `design_und` (engine/fast/fast_word_boundaries.cpp).
std::size_t adjust_word_boundaries(char* working, std::size_t length, Language language);

// Whether the steps are also built for the processors with AVX2 (engine/processor.h),
// and how such a function is marked: everything it calls is inlined into it and so
// compiled for these instructions too.
#if SCRIBORA_AVX2_BUILDS
#define SCRIBORA_AVX2_BUILD 1
#define SCRIBORA_FOR_AVX2 [[SCRIBORA_AVX2_TARGET, gnu::flatten]]

// `step` built for the processors with AVX2, BMI1, BMI2 and POPCNT: the same code,
// compiled for their instructions. Each step's own file builds it (engine/fast/avx2_build.h),
// where the code of the step is at hand to be inlined.
template <PassFunction step>
SCRIBORA_FOR_AVX2 std::size_t with_avx2(char* working, std::size_t length, Language language);

// The builds of the carriers, the normalisation and the marks write many symbols at once
// with the byte shuffles of SSSE3 (engine/fast/shuffles.h).
template <>
SCRIBORA_FOR_AVX2 std::size_t with_avx2<both_carriers>(char* working, std::size_t length,
                                                       Language language);
template <>
SCRIBORA_FOR_AVX2 std::size_t with_avx2<normalise_and_contract>(char* working, std::size_t length,
                                                                Language language);
template <>
SCRIBORA_FOR_AVX2 std::size_t with_avx2<mark_pairs_and_groups>(char* working, std::size_t length,
                                                               Language language);
#else
#define SCRIBORA_AVX2_BUILD 0
#endif

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_FAST_FAST_STEPS_H_
