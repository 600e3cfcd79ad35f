// The rules of the input normalisation: small letters, single-byte codes for the
// sharp s and the typographic punctuation, and every umlaut as the umlaut marker
// followed by its small byte.
#ifndef SCRIBORA_ENGINE_RULES_NORMALISATION_RULES_H_
#define SCRIBORA_ENGINE_RULES_NORMALISATION_RULES_H_

#include <cstddef>

#include "engine/text/edits.h"
#include "engine/text/symbols.h"

namespace scribora::engine {

// Only 'A' to 'Z' change; Windows-1252 capitals such as 0xC4 (Ä) and 0xC9 (É) stay,
// the capital umlauts being handled by `uml_r`.
inline constexpr ByteMap kSmallLetters{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"};

// The sharp s becomes the ß sign; „ “ – ’ become plain ASCII punctuation. No
// replacement is another row's byte, so one scan gives what row-by-row scans give.
inline constexpr ByteMap kSpecialSigns{"\xDF\x84\x93\x96\x92", "$@\"-'"};

// An umlaut letter, small or capital, and the small umlaut byte written after the marker.
struct UmlautRow {
  char letter;
  char small;
};
inline constexpr UmlautRow kUmlauts[] = {
    {'\xE4', '\xE4'}, {'\xF6', '\xF6'}, {'\xFC', '\xFC'},
    {'\xC4', '\xE4'}, {'\xD6', '\xF6'}, {'\xDC', '\xFC'},
};

constexpr Edit umlaut_edit(const char* working, std::size_t, std::size_t position) {
  for (const UmlautRow& row : kUmlauts) {
    if (working[position] == row.letter) return expand(kUmlautMarker, row.small);
  }
  return kKeep;
}

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_RULES_NORMALISATION_RULES_H_
