// Input normalisation: brings a line into the one form the later rules are written
// for — small letters, single-byte codes for the sharp s and the typographic
// punctuation, and every umlaut as the umlaut marker followed by its small byte.
#include <cstddef>

#include "engine/fast/candidates.h"
#include "engine/fast/positions.h"
#include "engine/fast/rebuild.h"
#include "engine/rules/normalisation_rules.h"
#include "engine/rules/passes.h"
#include "engine/text/symbols.h"

namespace scribora {
namespace {

using engine::ByteMap;

// Rewrites every symbol that `Candidates` marks as its image under `map`.
template <class Candidates>
void map_candidates(const ByteMap& map, char* working, std::size_t length) {
  engine::for_each_candidate<Candidates::kReach>(
      working, length, Candidates::marks,
      [&](std::size_t position) { working[position] = map[working[position]]; });
}

}  // namespace

std::size_t cap_to_small(char* working, std::size_t length, Language) {
  map_candidates<engine::Capitals>(engine::kSmallLetters, working, length);
  return length;
}

// The special signs lie above ASCII, where German text has few bytes.
std::size_t specialsigns(char* working, std::size_t length, Language) {
  map_candidates<engine::AboveAscii>(engine::kSpecialSigns, working, length);
  return length;
}

std::size_t uml_r(char* working, std::size_t length, Language) {
  // The umlaut letters lie above ASCII, where German text has few bytes.
  return engine::rebuild<engine::umlaut_edit, engine::AboveAscii>(working, length);
}

}  // namespace scribora
