// The rules of the cluster contraction: ‹und› (‹and› in English), ‹sch› and ‹ch› are
// each written with a sign of their own.
#ifndef SCRIBORA_ENGINE_RULES_CONTRACTION_RULES_H_
#define SCRIBORA_ENGINE_RULES_CONTRACTION_RULES_H_

#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/fast/rebuild.h"
#include "engine/language.h"

namespace scribora::engine {

inline constexpr std::string_view kGermanAndGroup = rules_of(Language::kGerman).and_group;
inline constexpr std::string_view kEnglishAndGroup = rules_of(Language::kEnglish).and_group;
inline constexpr std::string_view kSchGroup = "sch";
inline constexpr std::string_view kChGroup = "ch";

// The signs the groups are written with: the and-sign, the sch sign and the ch sign.
inline constexpr char kAndSign = '&';
inline constexpr char kSchSign = 'C';
inline constexpr char kChSign = '0';

// Writes `sign` in place of `group` when it starts at `position`. No group ends with
// a beginning of itself and no sign is a letter of any group, so a contraction never
// makes a new occurrence and the scan never has to look back.
template <const std::string_view& group, char sign>
Edit contraction(const char* symbols, std::size_t length, std::size_t position) {
  const bool fits = position + group.size() <= length;
  if (fits && std::memcmp(symbols + position, group.data(), group.size()) == 0) {
    return contract(static_cast<unsigned char>(group.size()), sign);
  }
  return kKeep;
}

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_RULES_CONTRACTION_RULES_H_
