// The rules of the consonant and mark shapes: the g, the sch sign, the doubling and
// repeat marks and the umlaut marker take their final glyph codes by the symbols next
// to them.
#ifndef SCRIBORA_ENGINE_RULES_CONSONANT_RULES_H_
#define SCRIBORA_ENGINE_RULES_CONSONANT_RULES_H_

#include <cstddef>

#include "engine/rules/contraction_rules.h"
#include "engine/rules/mark_rules.h"
#include "engine/rules/shapes.h"
#include "engine/text/symbols.h"

namespace scribora::engine {

// A 'g' before the generic marks or a plain vowel takes the alternative g. Nothing
// stands between a g and a vowel after it: no carrier is ever inserted after 'g'.
inline constexpr FormTable kGForms{{SymbolSet{"1Qaeiou"}, 'G'}};

// A sch sign before these consonants takes the alternative sch sign.
inline constexpr FormTable kSchForms{{SymbolSet{"bhpzr"}, 'H'}};

// The doubling mark's form by the consonant it doubles, the symbol before it.
inline constexpr FormTable kDoublingForms{
    {SymbolSet{"f&"}, '2'}, {SymbolSet{"Gks"}, '3'}, {SymbolSet{"jnqxyzSC"}, '4'},
    {SymbolSet{"lr"}, '5'}, {SymbolSet{"t"}, '6'},
};

// The repeat mark's form by the consonant it repeats, the symbol before it.
inline constexpr FormTable kRepeatForms{
    {SymbolSet{"t"}, '7'},
    {SymbolSet{"lr"}, '8'},
    {SymbolSet{"hfkmnsx0C&"}, '9'},
    {SymbolSet{"z"}, 'Z'},
};

// Which neighbour of a shaped symbol chooses its form.
enum class ChosenBy { kSymbolBefore, kNextSymbol };

// A symbol that takes the form its neighbour calls for from `forms`, or stays.
struct ConsonantShape {
  char symbol;
  ChosenBy chosen_by;
  const FormTable* forms;
};

// The shaped symbols, one pass each, in the order the passes run. A doubled 'b' 'c' 'd'
// 'h' 'm' 'p' 'v' 'w', ch sign or ß sign keeps the generic doubling mark; a repeated 'b'
// 'c' 'd' 'j' 'p' 'q' 'v' 'w' 'y', alternative g or ß sign the generic repeat mark.
inline constexpr ConsonantShape kConsonantShapes[] = {
    {'g', ChosenBy::kNextSymbol, &kGForms},
    {kSchSign, ChosenBy::kNextSymbol, &kSchForms},
    {kDoublingMark, ChosenBy::kSymbolBefore, &kDoublingForms},
    {kRepeatMark, ChosenBy::kSymbolBefore, &kRepeatForms},
};

// What the symbol of `shape` at `position` becomes: the form its neighbour calls for,
// or itself.
inline char shaped_consonant(const char* working, std::size_t position,
                             const ConsonantShape& shape) {
  const char neighbour = shape.chosen_by == ChosenBy::kNextSymbol
                             ? next_symbol(working, position)
                             : symbol_before(working, position, 1);
  const char form = (*shape.forms)[neighbour];
  return form != kNone ? form : shape.symbol;
}

// The symbols two and three places after the umlaut marker that call for the
// alternative umlaut: a doubled s or z, a repeated g or s.
struct AlternativeUmlautPair {
  char second;
  char third;
};
inline constexpr AlternativeUmlautPair kAlternativeUmlautPairs[] = {
    {'s', '3'},
    {'z', '4'},
    {'G', 'Q'},
    {'s', '9'},
};

inline constexpr char kAlternativeUmlautMarker = 'N';

// The alternative umlaut is written with the plain vowel after its marker.
inline constexpr ByteMap kPlainVowelOfUmlaut{"\xE4\xF6\xFC", "aou"};

// Gives the umlaut marker at `marker` its alternative form where a pair follows.
inline void shape_umlaut_marker(char* working, std::size_t length, std::size_t marker) {
  const char second = symbol_at(working, length, static_cast<std::ptrdiff_t>(marker) + 2);
  const char third = symbol_at(working, length, static_cast<std::ptrdiff_t>(marker) + 3);
  for (const AlternativeUmlautPair& pair : kAlternativeUmlautPairs) {
    if (second == pair.second && third == pair.third) {
      // A match lies two places on, so the umlaut byte after the marker is inside the string.
      working[marker] = kAlternativeUmlautMarker;
      working[marker + 1] = kPlainVowelOfUmlaut[working[marker + 1]];
      return;
    }
  }
}

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_RULES_CONSONANT_RULES_H_
