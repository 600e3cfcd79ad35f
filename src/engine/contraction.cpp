// Cluster contraction: ‹und› (‹and› in English), ‹sch› and ‹ch› are each
// written with a sign of their own. They run after lower-casing, so ‹Sch› and ‹UND›
// are found too, and before the marks, which treat the three signs as consonants.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/language.h"
#include "engine/passes.h"
#include "engine/positions.h"
#include "engine/symbols.h"
#include "engine/working_string.h"

namespace scribora {
namespace {

constexpr std::string_view kGermanAndGroup = engine::rules_of(Language::kGerman).and_group;
constexpr std::string_view kEnglishAndGroup = engine::rules_of(Language::kEnglish).and_group;
constexpr std::string_view kSchGroup = "sch";
constexpr std::string_view kChGroup = "ch";

// Writes `sign` in place of `group` when it starts at `position`. No group ends with
// a beginning of itself and no sign is a letter of any group, so a contraction never
// makes a new occurrence and the scan never has to look back.
template <const std::string_view& group, char sign>
engine::Edit contraction(const char* symbols, std::size_t length, std::size_t position) {
  const bool fits = position + group.size() <= length;
  if (fits && std::memcmp(symbols + position, group.data(), group.size()) == 0) {
    return engine::contract(static_cast<unsigned char>(group.size()), sign);
  }
  return engine::kKeep;
}

template <const std::string_view& group, char sign>
std::size_t contract_every(char* working, std::size_t length) {
  return engine::rebuild<contraction<group, sign>, engine::StartsOf<group>>(working, length);
}

}  // namespace

std::size_t und_and_to_sign(char* working, std::size_t length, Language language) {
  if (language == Language::kEnglish) return contract_every<kEnglishAndGroup, '&'>(working, length);
  return contract_every<kGermanAndGroup, '&'>(working, length);
}

// Runs before `ch_to_0`, so the c h of every s c h goes into the sch sign.
std::size_t sch_to_C(char* working, std::size_t length, Language) {
  return contract_every<kSchGroup, 'C'>(working, length);
}

std::size_t ch_to_0(char* working, std::size_t length, Language) {
  return contract_every<kChGroup, '0'>(working, length);
}

}  // namespace scribora
