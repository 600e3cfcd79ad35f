// The fused step of the word boundaries.
#include <cstddef>

#include "engine/fast/avx2_build.h"
#include "engine/fast/candidates.h"
#include "engine/fast/fast_steps.h"
#include "engine/fast/positions.h"
#include "engine/language.h"
#include "engine/rules/contraction_rules.h"
#include "engine/rules/word_boundary_rules.h"
#include "engine/text/symbols.h"

namespace scribora::engine {
namespace {

// The r-space and the alternative and-sign in one scan: each reads only what follows
// its own symbol, and neither writes what the other reads.
static_assert(!kAndSignJoiners.contains(kRSpace) && !kAndSignLiquids.contains(kRSpace) &&
              !kMarks.contains(kRSpace) && !kVowels.contains(kRSpace) &&
              kAlternativeAndSign != kSpaceBeforeR && kAlternativeAndSign != kLetterAfterRSpace);

struct SpacesBeforeROrAndSigns {
  static constexpr Reach kReach{0, 1};
  static unsigned marks(const char* at) {
    return SpacesBeforeR::marks(at) | equal(load(at), every_byte(kAndSign));
  }
};

}  // namespace

std::size_t adjust_word_boundaries(char* working, std::size_t length, Language) {
  for_each_candidate<SpacesBeforeROrAndSigns::kReach>(
      working, length, SpacesBeforeROrAndSigns::marks, [&](std::size_t position) {
        if (takes_r_space(working, length, position)) working[position] = kRSpace;
        if (takes_alternative_and_sign(working, length, position))
          working[position] = kAlternativeAndSign;
      });
  return length;
}

#if SCRIBORA_AVX2_BUILD
template std::size_t with_avx2<adjust_word_boundaries>(char*, std::size_t, Language);
#endif

}  // namespace scribora::engine
