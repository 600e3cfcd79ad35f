// Consonant and mark shapes: the g, the sch sign, the doubling and repeat marks and
// the umlaut marker take their final glyph codes by the symbols next to them.
#include <cstddef>

#include "engine/consonant_rules.h"
#include "engine/passes.h"
#include "engine/shapes.h"
#include "engine/symbols.h"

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

// The symbols two and three places after the umlaut marker that call for the
// alternative umlaut: a doubled s or z, a repeated g or s.
struct AlternativeUmlautPair {
  char second;
  char third;
};
constexpr AlternativeUmlautPair kAlternativeUmlautPairs[] = {
    {'s', '3'},
    {'z', '4'},
    {'G', 'Q'},
    {'s', '9'},
};

// The alternative umlaut is written with the plain vowel after its marker.
constexpr engine::ByteMap kPlainVowelOfUmlaut{"\xE4\xF6\xFC", "aou"};

bool calls_for_alternative_umlaut(const char* working, std::size_t length, std::size_t marker) {
  const char second = symbol_at(working, length, static_cast<std::ptrdiff_t>(marker) + 2);
  const char third = symbol_at(working, length, static_cast<std::ptrdiff_t>(marker) + 3);
  for (const AlternativeUmlautPair& pair : kAlternativeUmlautPairs) {
    if (second == pair.second && third == pair.third) return true;
  }
  return false;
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
  engine::for_each_symbol(working, length, 'M', [&](std::size_t marker) {
    if (!calls_for_alternative_umlaut(working, length, marker)) return;
    // A match lies two places on, so the umlaut byte after the marker is inside the string.
    working[marker] = 'N';
    working[marker + 1] = kPlainVowelOfUmlaut[working[marker + 1]];
  });
  return length;
}

}  // namespace scribora
