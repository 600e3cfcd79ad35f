// The rules of the doubling and repeat marks: a consonant that the text doubles, or
// repeats after one other symbol, is written once and followed by a mark.
#ifndef SCRIBORA_ENGINE_MARK_RULES_H_
#define SCRIBORA_ENGINE_MARK_RULES_H_

#include "engine/symbols.h"

namespace scribora::engine {

// The 26 symbols that can be doubled or repeated: the consonant letters, and the
// and-sign, the ch sign, the sch sign, the alternative sch sign and the ß sign,
// which stand for consonants of their own.
inline constexpr SymbolSet kConsonants{"bcdfghjklmnpqrstvwxyz&0CH$"};

inline constexpr char kDoublingMark = '1';
inline constexpr char kRepeatMark = 'Q';

// A middle symbol that ends a repeat group: the two consonants belong to different words.
inline constexpr SymbolSet kGroupBreakers{" \n"};

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_MARK_RULES_H_
