// Word-boundary adjustments, the last two passes: a space before 'r' and the
// and-sign take their final codes by what stands next to them.
#include <cstddef>

#include "engine/candidates.h"
#include "engine/passes.h"
#include "engine/positions.h"
#include "engine/shapes.h"
#include "engine/symbols.h"

namespace scribora {
namespace {

using engine::kMarks;
using engine::kVowels;
using engine::SymbolSet;

// Symbols after the and-sign (or after its mark) that call for the alternative
// and-sign: the alternative umlaut marker, the inner carrier, and a g that kept its shape.
constexpr SymbolSet kAndSignJoiners{"NBg"};

// An 'l' or 'r' after the and-sign (or after its mark) calls for the alternative
// and-sign when a plain vowel follows it.
constexpr SymbolSet kAndSignLiquids{"lr"};

// The symbols one, two and three places after an and-sign that call for the
// alternative and-sign, in the order the rules are tried.
constexpr engine::Pattern kAlternativeAndSign[] = {
    {{&kAndSignJoiners, nullptr, nullptr}},
    {{&kAndSignLiquids, &kVowels, nullptr}},
    {{&kMarks, &kAndSignJoiners, nullptr}},
    {{&kMarks, &kAndSignLiquids, &kVowels}},
};

}  // namespace

// The r-space is written in place of the space, never read again, so the result
// does not depend on the order of the positions.
std::size_t design_space_r(char* working, std::size_t length, Language) {
  engine::for_each_candidate<engine::SpacesBeforeR::kReach>(
      working, length, engine::SpacesBeforeR::marks, [&](std::size_t position) {
        if (working[position] == ' ' &&
            engine::symbol_at(working, length, static_cast<std::ptrdiff_t>(position) + 1) == 'r')
          working[position] = '*';
        return position + 1;
      });
  return length;
}

// The rules read only what follows the and-sign, and none holds '&' or '#', so a
// rewrite never changes what another position sees.
std::size_t design_und(char* working, std::size_t length, Language) {
  engine::for_each_symbol(working, length, '&', [&](std::size_t position) {
    const auto ahead = [&](int k) {
      return engine::symbol_at(working, length, static_cast<std::ptrdiff_t>(position) + 1 + k);
    };
    if (engine::any_matches(kAlternativeAndSign, ahead)) working[position] = '#';
  });
  return length;
}

}  // namespace scribora
