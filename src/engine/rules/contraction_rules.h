// The rules of the cluster contraction: ‹und› (‹and› in English), ‹sch› and ‹ch› are
// each written with a sign of their own.
#ifndef SCRIBORA_ENGINE_RULES_CONTRACTION_RULES_H_
#define SCRIBORA_ENGINE_RULES_CONTRACTION_RULES_H_

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/language.h"
#include "engine/text/edits.h"

namespace scribora::engine {

inline constexpr std::string_view kSchGroup = "sch";
inline constexpr std::string_view kChGroup = "ch";

// The signs the groups are written with: the and-sign, the sch sign and the ch sign.
inline constexpr char kAndSign = '&';
inline constexpr char kSchSign = 'C';
inline constexpr char kChSign = '0';

// A group of letters and the sign it is written with.
struct Contraction {
  std::string_view group;
  char sign;
};

// The contractions of `language`, one pass each, in the order the passes run. ‹sch›
// comes before ‹ch›, so the c h of every s c h goes into the sch sign.
constexpr std::array<Contraction, 3> contractions_of(Language language) {
  return {{{rules_of(language).and_group, kAndSign}, {kSchGroup, kSchSign}, {kChGroup, kChSign}}};
}

// Writes the sign of `contraction` in place of its group when the group starts at
// `position`. No group ends with a beginning of itself and no sign is a letter of any
// group, so a contraction never makes a new occurrence and the scan never has to look
// back.
inline Edit contracted(const char* symbols, std::size_t length, std::size_t position,
                       const Contraction& contraction) {
  const std::string_view group = contraction.group;
  const bool fits = position + group.size() <= length;
  if (fits && std::memcmp(symbols + position, group.data(), group.size()) == 0) {
    return contract(static_cast<unsigned char>(group.size()), contraction.sign);
  }
  return kKeep;
}

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_RULES_CONTRACTION_RULES_H_
