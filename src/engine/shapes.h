// What the shaping passes share: tables of forms chosen by a neighbouring symbol.
#ifndef SCRIBORA_ENGINE_SHAPES_H_
#define SCRIBORA_ENGINE_SHAPES_H_

#include <cstddef>
#include <cstring>

#include "engine/symbols.h"

namespace scribora::engine {

// One row of a form table: a symbol whose neighbour is in `context` takes `form`.
struct FormRow {
  SymbolSet context;
  char form;
};

// The form of the first row, in table order, whose context holds `neighbour`, or
// `kNone` when no row does.
template <std::size_t kRows>
constexpr char form_for(const FormRow (&rows)[kRows], char neighbour) {
  for (const FormRow& row : rows) {
    if (row.context.contains(neighbour)) return row.form;
  }
  return kNone;
}

// The sets that the symbols at three successive distances from a position must
// belong to; a null set is not tested.
struct Pattern {
  const SymbolSet* sets[3];
};

// Whether `pattern` matches, where `at(k)` is the symbol at the k-th distance. The
// symbols are tested from the nearest outward, so the end of the string stops it.
template <class At>
bool matches(const Pattern& pattern, At at) {
  for (int k = 0; k < 3; ++k) {
    const SymbolSet* set = pattern.sets[k];
    if (set != nullptr && !set->contains(at(k))) return false;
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

// Calls `shape(position)` for every position that holds `symbol` (never the
// terminator), left to right. A pass's tables never hold what the pass writes, so a
// rewrite at one position changes nothing another position sees. The search for the
// next occurrence is the library's, which skips many symbols at a time.
template <class Shape>
void for_each_symbol(char* working, char symbol, Shape shape) {
  for (char* found = std::strchr(working, symbol); found != nullptr;
       found = std::strchr(found + 1, symbol)) {
    shape(static_cast<std::size_t>(found - working));
  }
}

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_SHAPES_H_
