// What the shaping passes share: tables of forms chosen by a neighbouring symbol.
#ifndef SCRIBORA_ENGINE_RULES_SHAPES_H_
#define SCRIBORA_ENGINE_RULES_SHAPES_H_

#include <cstddef>
#include <initializer_list>

#include "engine/text/symbols.h"

namespace scribora::engine {

// One row of a form table: a symbol whose neighbour is in `context` takes `form`.
struct FormRow {
  SymbolSet context;
  char form;
};

// A form table as a 256-entry lookup: the form of the first row, in table order, whose
// context holds the neighbour, or `kNone` when no row does.
class FormTable {
 public:
  constexpr FormTable(std::initializer_list<FormRow> rows) {
    for (int byte = 0; byte < 256; ++byte) {
      for (const FormRow& row : rows) {
        if (row.context.contains(static_cast<char>(byte))) {
          form_[byte] = row.form;
          break;
        }
      }
    }
  }

  // The form that `neighbour` calls for, or `kNone`.
  constexpr char operator[](char neighbour) const {
    return form_[static_cast<unsigned char>(neighbour)];
  }

 private:
  char form_[256] = {};
};

// Stands in a pattern for a distance that is not tested.
inline constexpr SymbolSet kAnySymbol{""};

// The sets that the symbols at three successive distances from a position must
// belong to; those left out, or given as `kAnySymbol`, are not tested.
struct Pattern {
  constexpr Pattern(const SymbolSet& first, const SymbolSet& second = kAnySymbol,
                    const SymbolSet& third = kAnySymbol)
      : sets{&first, &second, &third} {}

  // Whether the symbol at the k-th distance is tested: told by the members, since
  // comparing addresses is no constant expression in every build.
  constexpr bool tests(std::size_t k) const { return !sets[k]->members().empty(); }

  const SymbolSet* sets[3];
};

// Whether `pattern` matches, where `at(k)` is the symbol at the k-th distance. The
// symbols are tested from the nearest outward, so the end of the string stops it.
template <class At>
bool matches(const Pattern& pattern, At at) {
  for (std::size_t k = 0; k < 3; ++k) {
    if (pattern.tests(k) && !pattern.sets[k]->contains(at(static_cast<int>(k)))) return false;
  }
  return true;
}

// Whether any of `patterns` matches; they are tried in table order.
template <std::size_t kRows, class At>
bool any_matches(const Pattern (&patterns)[kRows], At at) {
  for (const Pattern& pattern : patterns) {
    if (matches(pattern, at)) return true;
  }
  return false;
}

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_RULES_SHAPES_H_
