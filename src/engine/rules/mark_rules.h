// The rules of the doubling and repeat marks: a consonant that the text doubles, or
// repeats after one other symbol, is written once and followed by a mark.
#ifndef SCRIBORA_ENGINE_RULES_MARK_RULES_H_
#define SCRIBORA_ENGINE_RULES_MARK_RULES_H_

#include <cstddef>

#include "engine/text/symbols.h"

namespace scribora::engine {

// The 26 symbols that can be doubled or repeated: the consonant letters, and the
// and-sign, the ch sign, the sch sign, the alternative sch sign and the ß sign,
// which stand for consonants of their own.
inline constexpr SymbolSet kConsonants{"bcdfghjklmnpqrstvwxyz&0CH$"};

inline constexpr char kDoublingMark = '1';
inline constexpr char kRepeatMark = 'Q';

// A middle symbol that ends a repeat group: the two consonants belong to different words.
inline constexpr SymbolSet kGroupBreakers{" \n"};

// Writes the doubling mark in place of the second of a pair of consonants at `i`.
// Where repeats win, the last two of a triple pair, so the first two do not. A repeat
// mark after the pair already speaks for the second consonant. Returns whether the
// pair was marked. The second symbol of a pair is at most the last of the line, so
// what follows it is at most the terminator, `kNone`, and is read with no test of the end.
inline bool mark_pair(char* working, std::size_t i, bool doubling_wins) {
  const char symbol = working[i];
  if (working[i + 1] != symbol) return false;
  const char after_pair = working[i + 2];
  if (!doubling_wins && after_pair == symbol) return false;
  if (kRepeatMarks.contains(after_pair)) return false;
  if (!kConsonants.contains(symbol)) return false;
  working[i + 1] = kDoublingMark;
  return true;
}

// X m X becomes X Q m: the second X is dropped, the middle symbol moves into its
// place and the repeat mark takes the middle. Where a doubled consonant wins over a
// repeat, a group that holds or precedes a doubling mark, or is a triple, stays.
// Returns whether the group at `i` was marked. Its last symbol is at most the last of
// the line, so what follows it is at most the terminator and is read with no test.
inline bool mark_repeat(char* working, std::size_t length, std::size_t i, bool doubling_wins) {
  if (i + 2 >= length) return false;
  const char repeated = working[i];
  const char middle = working[i + 1];
  if (working[i + 2] != repeated) return false;
  if (kGroupBreakers.contains(middle)) return false;
  if (doubling_wins) {
    if (middle == repeated) return false;
    if (kDoublingMarks.contains(middle)) return false;
    if (kDoublingMarks.contains(working[i + 3])) return false;
  }
  if (!kConsonants.contains(repeated)) return false;
  working[i + 2] = middle;
  working[i + 1] = kRepeatMark;
  return true;
}

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_RULES_MARK_RULES_H_
