// Input normalisation: brings a line into the one form the later rules are written
// for — small letters, single-byte codes for the sharp s and the typographic
// punctuation, and every umlaut as the umlaut marker followed by its small byte.
#include <cstddef>
#include <cstring>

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
constexpr char kSpecialSignBytes[] = "\xDF\x84\x93\x96\x92";
constexpr ByteMap kSpecialSigns{kSpecialSignBytes, "$@\"-'"};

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

// The letters of the rows above, as the library's span search takes them.
constexpr char kUmlautLetters[] = "\xE4\xF6\xFC\xC4\xD6\xDC";

// Umlauts are rare: the library finds the next one many symbols at a time.
std::size_t next_umlaut(const char* working, std::size_t, std::size_t from) {
  return from + std::strcspn(working + from, kUmlautLetters);
}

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

// The special signs are rare: the library finds the next one many symbols at a time.
void specialsigns(char* working) {
  for (char* sign = std::strpbrk(working, kSpecialSignBytes); sign != nullptr;
       sign = std::strpbrk(sign + 1, kSpecialSignBytes)) {
    *sign = kSpecialSigns[*sign];
  }
}

void uml_r(char* working) {
  engine::rebuild<umlaut_edit, next_umlaut>(working);
}

}  // namespace scribora
