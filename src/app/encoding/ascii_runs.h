// Runs of ASCII, which every encoding here carries unchanged.
#ifndef SCRIBORA_APP_ENCODING_ASCII_RUNS_H_
#define SCRIBORA_APP_ENCODING_ASCII_RUNS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/encoding/characters.h"

namespace scribora::characters {

// Most of a German text is ASCII. A run of such bytes is found eight bytes at a time
// and copied whole; the byte-wise test below is the rule, the word test only skips
// ahead where the rule holds for all eight.

// A byte that is its own symbol and its own character in every encoding: ASCII other
// than the zero byte and kKeptSymbol and, when line feeds are written as CR LF, other
// than the line feed.
inline bool passes_unchanged(unsigned char byte, bool stop_at_line_feeds) {
  return byte < 0x80 && !is_kept_below_0x80(byte) && !(stop_at_line_feeds && byte == '\n');
}

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Whether one of the eight bytes of `word` may fail passes_unchanged: one is 0x80 or
// above, below 0x02 (the zero byte or kKeptSymbol), or a line feed that must stop.
inline bool may_stop_run(std::uint64_t word, bool stop_at_line_feeds) {
  std::uint64_t flags = word | ((word - 2 * kEveryByte) & ~word);
  if (stop_at_line_feeds) {
    const std::uint64_t line_feeds_zeroed = word ^ ('\n' * kEveryByte);
    flags |= (line_feeds_zeroed - kEveryByte) & ~line_feeds_zeroed;
  }
  return (flags & kHighBits) != 0;
}

// The length of the run of bytes at `bytes` that pass unchanged.
inline std::size_t unchanged_run(const unsigned char* bytes, std::size_t size,
                                 bool stop_at_line_feeds) {
  std::size_t length = 0;
  for (; length + 8 <= size; length += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + length, 8);
    if (may_stop_run(word, stop_at_line_feeds)) break;
  }
  while (length < size && passes_unchanged(bytes[length], stop_at_line_feeds))
    ++length;
  return length;
}

}  // namespace scribora::characters

#endif  // SCRIBORA_APP_ENCODING_ASCII_RUNS_H_
