// Doubling and repeat marks: a consonant that the text doubles, or repeats after one
// other symbol, is written once and followed by a mark. The marks stay generic ('1'
// and 'Q') until the consonant shapes give them their forms.
#include <cstddef>

#include "engine/candidates.h"
#include "engine/language.h"
#include "engine/mark_rules.h"
#include "engine/passes.h"
#include "engine/positions.h"
#include "engine/symbols.h"

namespace scribora {
namespace {

using engine::kConsonants;
using engine::kDoublingMark;
using engine::kDoublingMarks;
using engine::kGroupBreakers;
using engine::kRepeatMark;
using engine::kRepeatMarks;
using engine::symbol_at;

}  // namespace

// Each rewrite is seen by the next position: the mark written at i+1 is no
// consonant, so no pair starts at a mark, and of ‹sss› only the first two pair.
std::size_t db(char* working, std::size_t length, Language language) {
  const bool doubling_wins = engine::rules_of(language).doubling_wins;
  using Pairs = engine::ConsonantComingBack<1>;
  engine::for_each_candidate<Pairs::kReach>(working, length, Pairs::marks, [&](std::size_t i) {
    const char symbol = working[i];
    if (working[i + 1] != symbol) return i + 1;
    const char after_pair = symbol_at(working, length, i + 2);
    // Where repeats win, the last two of a triple pair.
    if (!doubling_wins && after_pair == symbol) return i + 1;
    // A repeat mark after the pair already speaks for the second consonant.
    if (kRepeatMarks.contains(after_pair)) return i + 1;
    if (kConsonants.contains(symbol)) working[i + 1] = kDoublingMark;
    return i + 1;
  });
  return length;
}

namespace {

// X m X becomes X Q m: the second X is dropped, the middle symbol moves into its
// place and the repeat mark takes the middle. Where a doubled consonant wins over a
// repeat, a group that holds or precedes a doubling mark, or is a triple, stays.
// Returns whether the group at `i` was marked.
bool mark_repeat(char* working, std::size_t length, std::size_t i, bool doubling_wins) {
  if (i + 2 >= length) return false;
  const char repeated = working[i];
  const char middle = working[i + 1];
  if (working[i + 2] != repeated) return false;
  if (kGroupBreakers.contains(middle)) return false;
  if (doubling_wins) {
    if (middle == repeated) return false;
    if (kDoublingMarks.contains(middle)) return false;
    if (kDoublingMarks.contains(symbol_at(working, length, i + 3))) return false;
  }
  if (!kConsonants.contains(repeated)) return false;
  working[i + 2] = middle;
  working[i + 1] = kRepeatMark;
  return true;
}

}  // namespace

// Each rewrite is seen by the positions after it. The repeat mark at i+1 is no
// consonant, but the middle symbol moved to i+2 may start a group of its own, so that
// position is tried at once; every other position reads nothing that was rewritten.
std::size_t wh(char* working, std::size_t length, Language language) {
  const bool doubling_wins = engine::rules_of(language).doubling_wins;
  using Groups = engine::ConsonantComingBack<2>;
  engine::for_each_candidate<Groups::kReach>(working, length, Groups::marks, [&](std::size_t i) {
    while (mark_repeat(working, length, i, doubling_wins))
      i += 2;
    return i + 1;
  });
  return length;
}

}  // namespace scribora
