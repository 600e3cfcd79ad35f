// The rules of the word-boundary adjustments: a space before 'r' and the and-sign take
// their final codes by what stands after them.
#ifndef SCRIBORA_ENGINE_RULES_WORD_BOUNDARY_RULES_H_
#define SCRIBORA_ENGINE_RULES_WORD_BOUNDARY_RULES_H_

#include <cstddef>

#include "engine/rules/contraction_rules.h"
#include "engine/rules/shapes.h"
#include "engine/text/symbols.h"

namespace scribora::engine {

// The r-space is written in place of a space directly before an 'r'.
inline constexpr char kRSpace = '*';
inline constexpr char kSpaceBeforeR = ' ';
inline constexpr char kLetterAfterRSpace = 'r';

// The alternative and-sign, written for an and-sign before the symbols that call for it.
inline constexpr char kAlternativeAndSign = '#';

// Symbols after the and-sign (or after its mark) that call for the alternative
// and-sign: the alternative umlaut marker, the inner carrier, and a g that kept its shape.
inline constexpr SymbolSet kAndSignJoiners{"NBg"};

// An 'l' or 'r' after the and-sign (or after its mark) calls for the alternative
// and-sign when a plain vowel follows it.
inline constexpr SymbolSet kAndSignLiquids{"lr"};

// The symbols one, two and three places after an and-sign that call for the
// alternative and-sign, in the order the rules are tried.
inline constexpr Pattern kAlternativeAndSignRules[] = {
    {kAndSignJoiners},
    {kAndSignLiquids, kVowels},
    {kMarks, kAndSignJoiners},
    {kMarks, kAndSignLiquids, kVowels},
};

// Whether the symbol at `position` is a space directly before an 'r', which the
// r-space replaces.
inline bool takes_r_space(const char* working, std::size_t length, std::size_t position) {
  return working[position] == kSpaceBeforeR &&
         symbol_at(working, length, static_cast<std::ptrdiff_t>(position) + 1) ==
             kLetterAfterRSpace;
}

// Whether the symbol at `position` is an and-sign that the symbols after it give the
// alternative and-sign.
inline bool takes_alternative_and_sign(const char* working, std::size_t length,
                                       std::size_t position) {
  const auto ahead = [&](int k) {
    return symbol_at(working, length, static_cast<std::ptrdiff_t>(position) + 1 + k);
  };
  return working[position] == kAndSign && any_matches(kAlternativeAndSignRules, ahead);
}

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_RULES_WORD_BOUNDARY_RULES_H_
