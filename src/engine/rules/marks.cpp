// Doubling and repeat marks: a consonant that the text doubles, or repeats after one
// other symbol, is written once and followed by a mark. The marks stay generic ('1'
// and 'Q') until the consonant shapes give them their forms.
#include <cstddef>

#include "engine/language.h"
#include "engine/rules/mark_rules.h"
#include "engine/rules/passes.h"

namespace scribora {

// Each rewrite is seen by the next position: the mark written at i+1 is no
// consonant, so no pair starts at a mark, and of ‹sss› only the first two pair.
std::size_t db(char* working, std::size_t length, Language language) {
  const bool doubling_wins = engine::rules_of(language).doubling_wins;
  for (std::size_t i = 0; i < length; ++i)
    engine::mark_pair(working, i, doubling_wins);
  return length;
}

// Each rewrite is seen by the positions after it. The repeat mark at i+1 is no
// consonant, but the middle symbol moved to i+2 may start a group of its own, so that
// position is tried at once; the positions between are passed over.
std::size_t wh(char* working, std::size_t length, Language language) {
  const bool doubling_wins = engine::rules_of(language).doubling_wins;
  for (std::size_t i = 0; i < length; ++i) {
    while (engine::mark_repeat(working, length, i, doubling_wins))
      i += 2;
  }
  return length;
}

}  // namespace scribora
