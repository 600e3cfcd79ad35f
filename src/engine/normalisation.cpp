// Input normalisation: brings a line into the one form the later rules are written
// for — small letters, single-byte codes for the sharp s and the typographic
// punctuation, and every umlaut as the umlaut marker followed by its small byte.
#include <cstddef>

#include "engine/passes.h"
#include "engine/positions.h"
#include "engine/symbols.h"
#include "engine/working_string.h"

namespace scribora {
namespace {

using engine::ByteMap;
using engine::Edit;

// Only 'A' to 'Z' change; Windows-1252 capitals such as 0xC4 (Ä) and 0xC9 (É) stay,
// the capital umlauts being handled by `uml_r`.
constexpr ByteMap kSmallLetters{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"};

// The sharp s becomes the ß sign; „ “ – ’ become plain ASCII punctuation. No
// replacement is another row's byte, so one scan gives what row-by-row scans give.
constexpr ByteMap kSpecialSigns{"\xDF\x84\x93\x96\x92", "$@\"-'"};

// Rewrites every symbol that `Candidates` marks as its image under `map`.
template <class Candidates>
void map_candidates(const ByteMap& map, char* working, std::size_t length) {
  engine::for_each_candidate<Candidates::kReach>(working, length, Candidates::marks,
                                                 [&](std::size_t position) {
                                                   working[position] = map[working[position]];
                                                   return position + 1;
                                                 });
}

// Capitals stand mostly at the start of a word; the rest of the line is passed over.
struct Capitals {
  static constexpr engine::Reach kReach{0, 0};
  static unsigned marks(const char* at) { return engine::in_range(engine::load(at), 'A', 'Z'); }
};

// An umlaut letter, small or capital, and the small umlaut byte written after the marker.
struct UmlautRow {
  char letter;
  char small;
};
constexpr UmlautRow kUmlauts[] = {
    {'\xE4', '\xE4'}, {'\xF6', '\xF6'}, {'\xFC', '\xFC'},
    {'\xC4', '\xE4'}, {'\xD6', '\xF6'}, {'\xDC', '\xFC'},
};

constexpr char kUmlautMarker = 'M';

Edit umlaut_edit(const char* working, std::size_t, std::size_t position) {
  for (const UmlautRow& row : kUmlauts) {
    if (working[position] == row.letter) return engine::expand(kUmlautMarker, row.small);
  }
  return engine::kKeep;
}

}  // namespace

std::size_t cap_to_small(char* working, std::size_t length, Language) {
  map_candidates<Capitals>(kSmallLetters, working, length);
  return length;
}

// The special signs lie above ASCII, where German text has few bytes.
std::size_t specialsigns(char* working, std::size_t length, Language) {
  map_candidates<engine::AboveAscii>(kSpecialSigns, working, length);
  return length;
}

std::size_t uml_r(char* working, std::size_t length, Language) {
  // The umlaut letters lie above ASCII, where German text has few bytes.
  return engine::rebuild<umlaut_edit, engine::AboveAscii>(working, length);
}

}  // namespace scribora
