// Vowel sign shapes: each plain vowel takes the shape that fits the consonant it
// follows, its base symbol. The base is the symbol before the vowel or, when a
// doubling or repeat mark stands there, the consonant before the mark. After 'l',
// the a and e look further back for a symbol of the l-rule set.
//
// The rules only look back, and no set holds a plain vowel or a shape code, so the
// shape of each vowel depends only on what stood before it when the first vowel
// pass began.
#include <cstddef>

#include "engine/passes.h"
#include "engine/shapes.h"
#include "engine/symbols.h"

namespace scribora {
namespace {

using engine::FormTable;
using engine::kNone;
using engine::SymbolSet;

// The symbols before an 'l' (or before the mark of a doubled or repeated 'l') after
// which the a and e take the shape they have after 'n' and 's'.
constexpr SymbolSet kLRuleSet{"wdgGjkvB&#"};

// The symbols two, three and four places before an a or e after 'l' that give it the
// shape it has after 'n' and 's', in the order the rules are tried. The symbol that
// stood between two repeated consonants follows their repeat mark, so past a repeat
// mark the rule looks one place further.
constexpr engine::Pattern kLRules[] = {
    {{&kLRuleSet, nullptr, nullptr}},
    {{&engine::kDoublingMarks, &kLRuleSet, nullptr}},
    {{nullptr, &engine::kRepeatMarks, &kLRuleSet}},
};

// The symbols two, three and four places before `position`, as the l-rules see them:
// the look-back stops at the start of the line, since what lies before it, another
// line or nothing, matches no set.
auto beyond_the_l(const char* working, std::size_t position) {
  char beyond[3];
  bool line_start_passed = false;
  for (std::size_t k = 0; k < 3; ++k) {
    const char symbol = engine::symbol_before(working, position, 2 + k);
    line_start_passed = line_start_passed || symbol == '\n';
    beyond[k] = line_start_passed ? kNone : symbol;
  }
  return [beyond](int k) { return beyond[k]; };
}

// Shapes every plain `vowel`: first by the symbol before it, then, past a doubling or
// repeat mark, by the consonant before the mark, and last, for the a and e, by the
// l-rules with the shape `after_l` (`kNone` for the vowels without l-rules).
// No form table holds a mark, so the two lookups never both give a shape. The length
// stays as it is.
std::size_t shape_vowels(char* working, std::size_t length, char vowel,
                         const FormTable& by_symbol_before,
                         const FormTable& by_consonant_before_mark, char after_l) {
  // The vowel is captured by value, so keeping it costs no branch.
  engine::for_each_symbol(working, length, vowel, [&, vowel](std::size_t position) {
    const auto back = [&](std::size_t distance) {
      return engine::symbol_before(working, position, distance);
    };
    const char before = back(1);
    char shape = engine::kMarks.contains(before) ? by_consonant_before_mark[back(2)]
                                                 : by_symbol_before[before];
    if (before == 'l' && shape == kNone && after_l != kNone &&
        engine::any_matches(kLRules, beyond_the_l(working, position))) {
      shape = after_l;
    }
    working[position] = shape != kNone ? shape : vowel;
  });
  return length;
}

constexpr FormTable kAForms{
    {SymbolSet{"0cdhmpH"}, 'A'},
    {SymbolSet{"jtvw"}, '\xE4'},
    {SymbolSet{"nsxy"}, '\xE0'},
};

constexpr FormTable kEForms{
    {SymbolSet{"0cdjmptvwH"}, 'E'},
    {SymbolSet{"nsxyz"}, '\xE9'},
};

constexpr FormTable kIForms{
    {SymbolSet{"0Hdmptvw"}, 'I'},
    {SymbolSet{"nsxyz"}, '%'},
};

constexpr FormTable kOForms{
    {SymbolSet{"bcGhmH"}, 'O'},
    {SymbolSet{"0djptvw"}, '\xF6'},
    {SymbolSet{"sn"}, '+'},
};

// After a mark only 's' gives '+': an o after a doubled or repeated 'n' stays plain.
constexpr FormTable kOFormsAfterMark{
    {SymbolSet{"bcGhmH"}, 'O'},
    {SymbolSet{"0djptvw"}, '\xF6'},
    {SymbolSet{"s"}, '+'},
};

constexpr FormTable kUForms{
    {SymbolSet{"bcGhkmH"}, 'U'},
    {SymbolSet{"0djptvw"}, '\xFC'},
};

}  // namespace

std::size_t design_va(char* working, std::size_t length, Language) {
  return shape_vowels(working, length, 'a', kAForms, kAForms, '\xE0');
}

std::size_t design_ve(char* working, std::size_t length, Language) {
  return shape_vowels(working, length, 'e', kEForms, kEForms, '\xE9');
}

std::size_t design_vi(char* working, std::size_t length, Language) {
  return shape_vowels(working, length, 'i', kIForms, kIForms, kNone);
}

std::size_t design_vo(char* working, std::size_t length, Language) {
  return shape_vowels(working, length, 'o', kOForms, kOFormsAfterMark, kNone);
}

std::size_t design_vu(char* working, std::size_t length, Language) {
  return shape_vowels(working, length, 'u', kUForms, kUForms, kNone);
}

}  // namespace scribora
