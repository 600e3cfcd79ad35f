// Input normalisation: brings a line into the one form the later rules are written
// for — small letters, single-byte codes for the sharp s and the typographic
// punctuation, and every umlaut as the umlaut marker followed by its small byte.
#include <cstddef>
#include <cstring>

#include "engine/positions.h"
#include "engine/symbols.h"
#include "engine/translation.h"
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

void apply(const ByteMap& map, char* working) {
  for (char* symbol = working; *symbol != '\0'; ++symbol)
    *symbol = map[*symbol];
}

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

void cap_to_small(char* working) {
  apply(kSmallLetters, working);
}

// The special signs lie above ASCII, where German text has few bytes.
void specialsigns(char* working) {
  using engine::AboveAscii;
  engine::for_each_candidate<AboveAscii::kReach>(
      working, std::strlen(working), AboveAscii::marks, [&](std::size_t position) {
        working[position] = kSpecialSigns[working[position]];
        return position + 1;
      });
}

void uml_r(char* working) {
  // The umlaut letters lie above ASCII, where German text has few bytes.
  engine::rebuild<umlaut_edit, engine::AboveAscii>(working);
}

}  // namespace scribora
