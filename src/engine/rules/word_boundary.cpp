// Word-boundary adjustments, the last two passes. The rules are in
// engine/rules/word_boundary_rules.h.
#include <cstddef>

#include "engine/rules/passes.h"
#include "engine/rules/word_boundary_rules.h"

namespace scribora {

// The r-space is written in place of the space, never read again, so the result
// does not depend on the order of the positions.
std::size_t design_space_r(char* working, std::size_t length, Language) {
  for (std::size_t position = 0; position < length; ++position) {
    if (engine::takes_r_space(working, length, position)) working[position] = engine::kRSpace;
  }
  return length;
}

// The rules read only what follows the and-sign, and none holds the and-sign or its
// alternative, so a rewrite never changes what another position sees.
std::size_t design_und(char* working, std::size_t length, Language) {
  for (std::size_t position = 0; position < length; ++position) {
    if (engine::takes_alternative_and_sign(working, length, position))
      working[position] = engine::kAlternativeAndSign;
  }
  return length;
}

}  // namespace scribora
