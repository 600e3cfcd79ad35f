// Cluster contraction: ‹und› (‹and› in English), ‹sch› and ‹ch› are each
// written with a sign of their own. They run after lower-casing, so ‹Sch› and ‹UND›
// are found too, and before the marks, which treat the three signs as consonants.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/fast/positions.h"
#include "engine/fast/rebuild.h"
#include "engine/language.h"
#include "engine/rules/contraction_rules.h"
#include "engine/rules/passes.h"
#include "engine/text/symbols.h"

namespace scribora {
namespace {

template <const std::string_view& group, char sign>
std::size_t contract_every(char* working, std::size_t length) {
  return engine::rebuild<engine::contraction<group, sign>, engine::StartsOf<group>>(working,
                                                                                    length);
}

}  // namespace

std::size_t und_and_to_sign(char* working, std::size_t length, Language language) {
  if (language == Language::kEnglish)
    return contract_every<engine::kEnglishAndGroup, engine::kAndSign>(working, length);
  return contract_every<engine::kGermanAndGroup, engine::kAndSign>(working, length);
}

// Runs before `ch_to_0`, so the c h of every s c h goes into the sch sign.
std::size_t sch_to_C(char* working, std::size_t length, Language) {
  return contract_every<engine::kSchGroup, engine::kSchSign>(working, length);
}

std::size_t ch_to_0(char* working, std::size_t length, Language) {
  return contract_every<engine::kChGroup, engine::kChSign>(working, length);
}

}  // namespace scribora
