// Consonant and mark shapes: the g, the sch sign, the doubling and repeat marks and
// the umlaut marker take their final glyph codes by the symbols next to them.
#include <cstddef>

#include "engine/rules/consonant_rules.h"
#include "engine/rules/passes.h"
#include "engine/rules/shapes.h"
#include "engine/text/symbols.h"

namespace scribora {
namespace {

using engine::FormTable;
using engine::kNone;
using engine::symbol_at;

// Writes, in place of `symbol` wherever it stands, the form that the symbol before
// it, or the next symbol, calls for; without one it stays. The length stays too.
std::size_t shape_by_symbol_before(char* working, std::size_t length, char symbol,
                                   const FormTable& forms) {
  engine::for_each_symbol(working, length, symbol, [&, symbol](std::size_t position) {
    const char form = forms[engine::symbol_before(working, position, 1)];
    working[position] = form != kNone ? form : symbol;
  });
  return length;
}

std::size_t shape_by_next_symbol(char* working, std::size_t length, char symbol,
                                 const FormTable& forms) {
  engine::for_each_symbol(working, length, symbol, [&, symbol](std::size_t position) {
    const char form = forms[engine::next_symbol(working, position)];
    working[position] = form != kNone ? form : symbol;
  });
  return length;
}

}  // namespace

std::size_t design_g_G(char* working, std::size_t length, Language) {
  return shape_by_next_symbol(working, length, 'g', engine::kGForms);
}

std::size_t design_sch(char* working, std::size_t length, Language) {
  return shape_by_next_symbol(working, length, 'C', engine::kSchForms);
}

// A doubled 'b' 'c' 'd' 'h' 'm' 'p' 'v' 'w', ch sign or ß sign keeps the generic mark.
std::size_t design_db(char* working, std::size_t length, Language) {
  return shape_by_symbol_before(working, length, '1', engine::kDoublingForms);
}

// A repeated 'b' 'c' 'd' 'j' 'p' 'q' 'v' 'w' 'y', alternative g or ß sign keeps the generic mark.
std::size_t design_wh(char* working, std::size_t length, Language) {
  return shape_by_symbol_before(working, length, 'Q', engine::kRepeatForms);
}

std::size_t design_uml(char* working, std::size_t length, Language) {
  engine::for_each_symbol(working, length, engine::kUmlautMarker, [&](std::size_t marker) {
    engine::shape_umlaut_marker(working, length, marker);
  });
  return length;
}

}  // namespace scribora
