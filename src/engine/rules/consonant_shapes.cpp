// Consonant and mark shapes: the g, the sch sign, the doubling and repeat marks and
// the umlaut marker take their final glyph codes by the symbols next to them. The
// rules are in engine/rules/consonant_rules.h.
#include <cstddef>

#include "engine/rules/consonant_rules.h"
#include "engine/rules/passes.h"
#include "engine/text/symbols.h"

namespace scribora {
namespace {

// Writes, in place of the symbol of `shape` wherever it stands, the form its neighbour
// calls for. No form table holds a form it writes, so a rewrite changes nothing another
// position sees. The length stays.
std::size_t shape_every(char* working, std::size_t length, const engine::ConsonantShape& shape) {
  for (std::size_t position = 0; position < length; ++position) {
    if (working[position] == shape.symbol)
      working[position] = engine::shaped_consonant(working, position, shape);
  }
  return length;
}

}  // namespace

std::size_t design_g_G(char* working, std::size_t length, Language) {
  return shape_every(working, length, engine::kConsonantShapes[0]);
}

std::size_t design_sch(char* working, std::size_t length, Language) {
  return shape_every(working, length, engine::kConsonantShapes[1]);
}

std::size_t design_db(char* working, std::size_t length, Language) {
  return shape_every(working, length, engine::kConsonantShapes[2]);
}

std::size_t design_wh(char* working, std::size_t length, Language) {
  return shape_every(working, length, engine::kConsonantShapes[3]);
}

std::size_t design_uml(char* working, std::size_t length, Language) {
  for (std::size_t marker = 0; marker < length; ++marker) {
    if (working[marker] == engine::kUmlautMarker)
      engine::shape_umlaut_marker(working, length, marker);
  }
  return length;
}

}  // namespace scribora
