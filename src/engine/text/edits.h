// The one way the passes change the length of the working string.
//
// A pass that inserts or removes symbols says, for each position of the string as it
// enters the pass, what happens there, as an `Edit`; `apply_edits` builds the new
// string from them in one left-to-right scan and copies it back once, so the cost is
// linear in the length of the line however many symbols change.
//
// Every decision reads the string as it entered the pass. That gives the same result
// as rewriting the string after each single change, because no pass can make or break
// a match at a later position with what it inserts or removes: a carrier is never a
// vowel, a sign is never a letter of its own group.
#ifndef SCRIBORA_ENGINE_TEXT_EDITS_H_
#define SCRIBORA_ENGINE_TEXT_EDITS_H_

#include <cstddef>
#include <cstring>
#include <string>

namespace scribora::engine {

// What happens at one position p: `inserted` symbols are written before p, and
// the `removed` symbols from p on are dropped. With nothing removed, the symbol
// at p is kept after the inserted ones.
struct Edit {
  char inserted[2];
  unsigned char inserted_count;
  unsigned char removed;
};

// The symbol at p stays as it is.
inline constexpr Edit kKeep{{0, 0}, 0, 0};

// `symbol` is inserted before the symbol at p.
constexpr Edit insert_before(char symbol) {
  return {{symbol, 0}, 1, 0};
}

// The `count` symbols from p on are replaced by the single `sign`.
constexpr Edit contract(unsigned char count, char sign) {
  return {{sign, 0}, 1, count};
}

// The symbol at p is replaced by the two symbols `first` and `second`.
constexpr Edit expand(char first, char second) {
  return {{first, second}, 2, 1};
}

// Applies `edit_at(working, length, p)` at every position p of the zero-terminated
// working string of `length` symbols, left to right, and returns the new length. The
// scan goes on after the symbols an edit removes, so no removed symbol is looked at
// again. An edit writes at most two symbols for each it consumes, so the result, at
// most twice as long, fits in the room the working string has.
template <class EditAt>
std::size_t apply_edits(char* working, std::size_t length, EditAt edit_at) {
  std::string result;
  result.reserve(2 * length);
  for (std::size_t position = 0; position < length;) {
    const Edit edit = edit_at(working, length, position);
    result.append(edit.inserted, edit.inserted_count);
    if (edit.removed == 0) {
      result += working[position];
      position += 1;
    } else {
      position += edit.removed;
    }
  }
  std::memcpy(working, result.c_str(), result.size() + 1);
  return result.size();
}

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_TEXT_EDITS_H_
