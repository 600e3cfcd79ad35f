// The rules of the vowel sign shapes: each plain vowel takes the shape that fits the
// consonant it follows, its base symbol. The base is the symbol before the vowel or,
// when a doubling or repeat mark stands there, the consonant before the mark. After
// 'l', the a and e look further back for a symbol of the l-rule set.
//
// The rules only look back, and no set holds a plain vowel or a shape code, so the
// shape of each vowel depends only on what stood before it when the first vowel
// pass began: the five passes give what one scan over all vowels gives.
#ifndef SCRIBORA_ENGINE_RULES_VOWEL_RULES_H_
#define SCRIBORA_ENGINE_RULES_VOWEL_RULES_H_

#include <cstddef>

#include "engine/rules/shapes.h"
#include "engine/text/symbols.h"

namespace scribora::engine {

// The letter after which the a and e look further back, by the l-rules.
inline constexpr char kLRuleLetter = 'l';

// The symbols before an 'l' (or before the mark of a doubled or repeated 'l') after
// which the a and e take the shape they have after 'n' and 's'.
inline constexpr SymbolSet kLRuleSet{"wdgGjkvB&#"};

// The symbols two, three and four places before an a or e after 'l' that give it the
// shape it has after 'n' and 's', in the order the rules are tried. The symbol that
// stood between two repeated consonants follows their repeat mark, so past a repeat
// mark the rule looks one place further.
inline constexpr Pattern kLRules[] = {
    {kLRuleSet},
    {kDoublingMarks, kLRuleSet},
    {kAnySymbol, kRepeatMarks, kLRuleSet},
};

// The symbols two, three and four places before `position`, as the l-rules see them:
// the look-back stops at the start of the line, since what lies before it, another
// line or nothing, matches no set.
inline auto beyond_the_l(const char* working, std::size_t position) {
  char beyond[3];
  bool line_start_passed = false;
  for (std::size_t k = 0; k < 3; ++k) {
    const char symbol = symbol_before(working, position, 2 + k);
    line_start_passed = line_start_passed || symbol == '\n';
    beyond[k] = line_start_passed ? kNone : symbol;
  }
  return [beyond](int k) { return beyond[k]; };
}

inline constexpr FormTable kAForms{
    {SymbolSet{"0cdhmpH"}, 'A'},
    {SymbolSet{"jtvw"}, '\xE4'},
    {SymbolSet{"nsxy"}, '\xE0'},
};

inline constexpr FormTable kEForms{
    {SymbolSet{"0cdjmptvwH"}, 'E'},
    {SymbolSet{"nsxyz"}, '\xE9'},
};

inline constexpr FormTable kIForms{
    {SymbolSet{"0Hdmptvw"}, 'I'},
    {SymbolSet{"nsxyz"}, '%'},
};

inline constexpr FormTable kOForms{
    {SymbolSet{"bcGhmH"}, 'O'},
    {SymbolSet{"0djptvw"}, '\xF6'},
    {SymbolSet{"sn"}, '+'},
};

// After a mark only 's' gives '+': an o after a doubled or repeated 'n' stays plain.
inline constexpr FormTable kOFormsAfterMark{
    {SymbolSet{"bcGhmH"}, 'O'},
    {SymbolSet{"0djptvw"}, '\xF6'},
    {SymbolSet{"s"}, '+'},
};

inline constexpr FormTable kUForms{
    {SymbolSet{"bcGhkmH"}, 'U'},
    {SymbolSet{"0djptvw"}, '\xFC'},
};

// The shapes of one plain vowel: by the symbol before it, by the consonant before a
// mark before it, and after 'l' by the l-rules (`kNone` for the vowels without them).
struct VowelRules {
  char vowel;
  FormTable by_symbol_before;
  FormTable by_consonant_before_mark;
  char after_l;
};

// In the order the passes run.
inline constexpr VowelRules kVowelRules[] = {
    {'a', kAForms, kAForms, '\xE0'}, {'e', kEForms, kEForms, '\xE9'},
    {'i', kIForms, kIForms, kNone},  {'o', kOForms, kOFormsAfterMark, kNone},
    {'u', kUForms, kUForms, kNone},
};

// What the plain vowel of `rules` at `position` becomes: first by the symbol before
// it, then, past a doubling or repeat mark, by the consonant before the mark, and
// last, for the a and e, by the l-rules. No form table holds a mark, so the two
// lookups never both give a shape.
inline char shaped_vowel(const char* working, std::size_t position, const VowelRules& rules) {
  const char before = symbol_before(working, position, 1);
  char shape = kMarks.contains(before)
                   ? rules.by_consonant_before_mark[symbol_before(working, position, 2)]
                   : rules.by_symbol_before[before];
  if (before == kLRuleLetter && shape == kNone && rules.after_l != kNone &&
      any_matches(kLRules, beyond_the_l(working, position))) {
    shape = rules.after_l;
  }
  return shape != kNone ? shape : rules.vowel;
}

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_RULES_VOWEL_RULES_H_
