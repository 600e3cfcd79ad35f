// Cluster contraction: ‹und› (‹and› in the English build), ‹sch› and ‹ch› are each
// written with a sign of their own. They run after lower-casing, so ‹Sch› and ‹UND›
// are found too, and before the marks, which treat the three signs as consonants.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/language.h"
#include "engine/translation.h"
#include "engine/working_string.h"

namespace scribora {
namespace {

// Replaces every occurrence of `group` by `sign`, left to right. No group ends with
// a beginning of itself and no sign is a letter of any group, so a contraction never
// makes a new occurrence and the scan never has to look back.
void contract_group(char* working, std::string_view group, char sign) {
  engine::rebuild(working,
                  [group, sign](const char* symbols, std::size_t length, std::size_t position) {
                    // Most positions differ in their first byte: no comparison of the
                    // whole group for them.
                    if (symbols[position] != group[0]) return engine::kKeep;
                    const bool fits = position + group.size() <= length;
                    if (fits && std::memcmp(symbols + position, group.data(), group.size()) == 0) {
                      return engine::contract(static_cast<unsigned char>(group.size()), sign);
                    }
                    return engine::kKeep;
                  });
}

constexpr std::string_view kAndGroup = kEnglish ? "and" : "und";

}  // namespace

void und_and_to_sign(char* working) {
  contract_group(working, kAndGroup, '&');
}

// Runs before `ch_to_0`, so the c h of every s c h goes into the sch sign.
void sch_to_C(char* working) {
  contract_group(working, "sch", 'C');
}

void ch_to_0(char* working) {
  contract_group(working, "ch", '0');
}

}  // namespace scribora
