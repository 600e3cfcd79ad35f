// What every pass shares: symbol sets as lookup tables, and neighbours that may lie
// outside the working string.
#ifndef SCRIBORA_ENGINE_TEXT_SYMBOLS_H_
#define SCRIBORA_ENGINE_TEXT_SYMBOLS_H_

#include <cstddef>
#include <string_view>

namespace scribora::engine {

// The symbol a test finds before the start of the working string or from its
// terminator on. No set contains it and no symbol equals it, since a zero byte
// never stands inside the working string.
inline constexpr char kNone = '\0';

// A set of symbol codes, held as a 256-entry membership table.
class SymbolSet {
 public:
  // Builds the set of the bytes of `members`.
  constexpr explicit SymbolSet(std::string_view members) : members_(members) {
    for (char member : members)
      member_[static_cast<unsigned char>(member)] = true;
    member_[static_cast<unsigned char>(kNone)] = false;
  }

  // Whether `symbol` belongs to the set; `kNone` never does.
  constexpr bool contains(char symbol) const { return member_[static_cast<unsigned char>(symbol)]; }

  // The members as they were listed.
  constexpr std::string_view members() const { return members_; }

 private:
  std::string_view members_;
  bool member_[256] = {};
};

// The members of a set made from other sets, in the order of their bytes: the bytes
// for which `in(symbol)` holds.
struct Members {
  char bytes[256];
  std::size_t count;

  constexpr std::string_view view() const { return {bytes, count}; }
};

template <class In>
constexpr Members members_where(In in) {
  Members members{};
  for (int byte = 1; byte < 256; ++byte) {
    if (in(static_cast<char>(byte))) members.bytes[members.count++] = static_cast<char>(byte);
  }
  return members;
}

// A byte-for-byte replacement: every byte maps to itself unless listed.
class ByteMap {
 public:
  // Maps from[i] to to[i]; both must have the same length.
  constexpr ByteMap(std::string_view from, std::string_view to) {
    for (int byte = 0; byte < 256; ++byte)
      image_[byte] = static_cast<char>(byte);
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
      image_[static_cast<unsigned char>(from[i])] = to[i];
    }
  }

  // The byte that `symbol` becomes.
  constexpr char operator[](char symbol) const {
    return image_[static_cast<unsigned char>(symbol)];
  }

 private:
  char image_[256] = {};
};

// The symbol at `position` of a working string of `length` symbols, or `kNone`
// when the position lies before the start or from the terminator on.
inline char symbol_at(const char* working, std::size_t length, std::ptrdiff_t position) {
  if (position < 0 || static_cast<std::size_t>(position) >= length) return kNone;
  return working[position];
}

// The symbol `distance` places before `position`, or `kNone` before the start. The
// working string lies in a `PaddedLine`, whose zero bytes before the start are
// `kNone`, so `distance` may reach that far before the start with no test.
inline char symbol_before(const char* working, std::size_t position, std::size_t distance) {
  return working[static_cast<std::ptrdiff_t>(position) - static_cast<std::ptrdiff_t>(distance)];
}

// The symbol after `position`, which holds a symbol; `kNone` (the terminator) when
// it holds the last one.
inline char next_symbol(const char* working, std::size_t position) {
  return working[position + 1];
}

// The plain vowels, the only letters that take carriers and shapes.
inline constexpr SymbolSet kVowels{"aeiou"};

// The doubling mark in any of its forms: the generic '1' and the forms '2' to '6'.
inline constexpr SymbolSet kDoublingMarks{"123456"};

// The repeat mark in any of its forms: the forms '7' '8' '9', the generic 'Q' and 'Z'.
inline constexpr SymbolSet kRepeatMarks{"789QZ"};

// A doubling or repeat mark in any form.
inline constexpr SymbolSet kMarks{"123456789QZ"};

// The umlaut marker, which the normalisation writes before every umlaut byte.
inline constexpr char kUmlautMarker = 'M';

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_TEXT_SYMBOLS_H_
