// Vowel carriers, the two passes. The rules are in engine/rules/carrier_rules.h.
#include <cstddef>

#include "engine/rules/carrier_rules.h"
#include "engine/rules/passes.h"
#include "engine/text/edits.h"

namespace scribora {

std::size_t vowel_first_letter(char* working, std::size_t length, Language) {
  return engine::apply_edits(working, length, engine::initial_carrier);
}

// The rule's three scans (vowel pairs, then 'f' or the and-sign with the doubling
// mark, then with the repeat mark) in one: a 'B' is neither a vowel nor 'f', '&' or
// a mark, so no scan makes or breaks a match of another, and no vowel qualifies
// twice, since what stands before it is either a member of the inner-carrier set
// or a mark.
std::size_t dv(char* working, std::size_t length, Language) {
  return engine::apply_edits(working, length, engine::inner_carrier);
}

}  // namespace scribora
