// The rules of the consonant and mark shapes: the g, the sch sign, and the doubling
// and repeat marks take their final glyph codes by the symbol next to them.
#ifndef SCRIBORA_ENGINE_CONSONANT_RULES_H_
#define SCRIBORA_ENGINE_CONSONANT_RULES_H_

#include "engine/shapes.h"
#include "engine/symbols.h"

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

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_CONSONANT_RULES_H_
