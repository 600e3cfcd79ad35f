// Input normalisation: brings a line into the one form the later rules are written
// for — small letters, single-byte codes for the sharp s and the typographic
// punctuation, and every umlaut as the umlaut marker followed by its small byte.
#include <cstddef>

#include "engine/rules/normalisation_rules.h"
#include "engine/rules/passes.h"
#include "engine/text/edits.h"
#include "engine/text/symbols.h"

namespace scribora {
namespace {

// Rewrites every symbol as its image under `map`.
void map_every(char* working, std::size_t length, const engine::ByteMap& map) {
  for (std::size_t position = 0; position < length; ++position)
    working[position] = map[working[position]];
}

}  // namespace

std::size_t cap_to_small(char* working, std::size_t length, Language) {
  map_every(working, length, engine::kSmallLetters);
  return length;
}

std::size_t specialsigns(char* working, std::size_t length, Language) {
  map_every(working, length, engine::kSpecialSigns);
  return length;
}

std::size_t uml_r(char* working, std::size_t length, Language) {
  return engine::apply_edits(working, length, engine::umlaut_edit);
}

}  // namespace scribora
