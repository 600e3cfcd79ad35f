// Doubling and repeat marks: a consonant that the text doubles, or repeats after one
// other symbol, is written once and followed by a mark. The marks stay generic ('1'
// and 'Q') until the consonant shapes give them their forms.
#include <cstddef>

#include "engine/fast/candidates.h"
#include "engine/fast/positions.h"
#include "engine/language.h"
#include "engine/rules/mark_rules.h"
#include "engine/rules/passes.h"
#include "engine/text/symbols.h"

namespace scribora {

// Each rewrite is seen by the next position: the mark written at i+1 is no
// consonant, so no pair starts at a mark, and of ‹sss› only the first two pair.
std::size_t db(char* working, std::size_t length, Language language) {
  const bool doubling_wins = engine::rules_of(language).doubling_wins;
  using Pairs = engine::ConsonantComingBack<1>;
  engine::for_each_candidate<Pairs::kReach>(working, length, Pairs::marks, [&](std::size_t i) {
    engine::mark_pair(working, length, i, doubling_wins);
  });
  return length;
}

// Each rewrite is seen by the positions after it. The repeat mark at i+1 is no
// consonant, but the middle symbol moved to i+2 may start a group of its own, so that
// position is tried at once; every other position reads nothing that was rewritten.
std::size_t wh(char* working, std::size_t length, Language language) {
  const bool doubling_wins = engine::rules_of(language).doubling_wins;
  using Groups = engine::ConsonantComingBack<2>;
  engine::for_each_candidate<Groups::kReach>(working, length, Groups::marks, [&](std::size_t i) {
    while (engine::mark_repeat(working, length, i, doubling_wins))
      i += 2;
    return i + 1;
  });
  return length;
}

}  // namespace scribora
