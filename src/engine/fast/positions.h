// Finding the positions at which a pass may change something, sixteen symbols at a time.
//
// Most symbols of a line are left alone by most passes. Instead of testing every
// position with a branch of its own, a pass marks its candidates sixteen symbols at a
// time, for a block of 64 positions, in a bit mask, and then visits only the marked
// positions. The marks may take in more positions than can change (the visit still
// tests the rule there); they never leave out one that can.
//
// Sixteen symbols are compared at once in a vector register on x86-64, where every
// processor has one, and as two 64-bit words elsewhere or wherever SCRIBORA_SIMD is off
// (SCRIBORA_PORTABLE_SCAN), so that the words can be run and checked on any machine.
// Both give the same marks.
#ifndef SCRIBORA_ENGINE_FAST_POSITIONS_H_
#define SCRIBORA_ENGINE_FAST_POSITIONS_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/text/padded_line.h"
#include "engine/text/symbols.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SCRIBORA_SIXTEEN_IN_A_REGISTER 1
#endif

namespace scribora::engine {

// How the members of a set are found among sixteen symbols: one compare for each
// member, or, for two members that differ in one bit alone, one compare of the symbols
// with that bit set, as 'a' and 'i' (0x61 and 0x69) both become 0x69 with 0x08 set.
struct MemberCompare {
  char with_bit;  // a member with `bit` set
  char bit;       // zero for a member compared alone
};

// Two symbols, one at each of two places.
struct SymbolPair {
  char first;
  char second;
};

template <std::size_t most>
struct MemberCompares {
  MemberCompare compares[most];
  std::size_t count;
};

// Pairs each member with the first later one that differs from it in one bit.
template <std::size_t most>
constexpr MemberCompares<most> member_compares(std::string_view members) {
  MemberCompares<most> plan{};
  bool taken[256] = {};
  for (std::size_t i = 0; i < members.size(); ++i) {
    const auto member = static_cast<unsigned char>(members[i]);
    if (taken[member]) continue;
    taken[member] = true;
    unsigned bit = 0;
    for (std::size_t j = i + 1; j < members.size() && bit == 0; ++j) {
      const auto other = static_cast<unsigned char>(members[j]);
      const auto difference = static_cast<unsigned>(member ^ other);
      if (!taken[other] && std::has_single_bit(difference)) {
        bit = difference;
        taken[other] = true;
      }
    }
    plan.compares[plan.count++] = {static_cast<char>(member | bit), static_cast<char>(bit)};
  }
  return plan;
}

// Sixteen symbols as two 64-bit words, the first symbol in the lowest byte of `low`.
namespace in_words {

// One in each byte; a byte times this is that byte in every byte of the word.
inline constexpr std::uint64_t kOnes = 0x0101010101010101;

struct Sixteen {
  std::uint64_t low;
  std::uint64_t high;
};

inline std::uint64_t word_at(const char* symbols) {
  std::uint64_t word = 0;
  for (int i = 0; i < 8; ++i)
    word |= std::uint64_t{static_cast<unsigned char>(symbols[i])} << (8 * i);
  return word;
}

inline Sixteen load(const char* symbols) {
  return {word_at(symbols), word_at(symbols + 8)};
}

inline Sixteen every_byte(char symbol) {
  const std::uint64_t word = kOnes * static_cast<unsigned char>(symbol);
  return {word, word};
}

// Gathers the high bit of byte i into bit 56 + i; no two partial products meet.
inline unsigned high_bits(std::uint64_t word) {
  return static_cast<unsigned>((((word >> 7) & kOnes) * 0x0102040810204080) >> 56);
}

// The high bit of each byte that is zero; exact for every byte.
inline std::uint64_t zero_byte_bits(std::uint64_t word) {
  constexpr std::uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7F;
  return ~(((word & kLowSeven) + kLowSeven) | word | kLowSeven);
}

inline unsigned equal(Sixteen a, Sixteen b) {
  return high_bits(zero_byte_bits(a.low ^ b.low)) | high_bits(zero_byte_bits(a.high ^ b.high)) << 8;
}

inline unsigned above_ascii(Sixteen a) {
  return high_bits(a.low) | high_bits(a.high) << 8;
}

// The symbols that `compares` find, gathered once for all of them.
template <MemberCompare... compares>
unsigned equal_to_any(Sixteen a) {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  const auto find = [&](MemberCompare compare) {
    const std::uint64_t bit = kOnes * static_cast<unsigned char>(compare.bit);
    const std::uint64_t word = kOnes * static_cast<unsigned char>(compare.with_bit);
    low |= zero_byte_bits((a.low | bit) ^ word);
    high |= zero_byte_bits((a.high | bit) ^ word);
  };
  (find(compares), ...);
  return high_bits(low) | high_bits(high) << 8;
}

// The symbols of `a` and `b` in the same place that are one of `pairs`, gathered once.
template <SymbolPair... pairs>
unsigned equal_to_any_pair(Sixteen a, Sixteen b) {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  const auto find = [&](SymbolPair pair) {
    const std::uint64_t first = kOnes * static_cast<unsigned char>(pair.first);
    const std::uint64_t second = kOnes * static_cast<unsigned char>(pair.second);
    low |= zero_byte_bits(a.low ^ first) & zero_byte_bits(b.low ^ second);
    high |= zero_byte_bits(a.high ^ first) & zero_byte_bits(b.high ^ second);
  };
  (find(pairs), ...);
  return high_bits(low) | high_bits(high) << 8;
}

// The high bit of each byte from `low` to `high`, both below 128. No sum carries
// into the next byte, since each adds at most 0x80 to a byte of at most 0x7F.
inline std::uint64_t range_bits(std::uint64_t word, char low, char high) {
  constexpr std::uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7F;
  const std::uint64_t seven = word & kLowSeven;
  const std::uint64_t at_least_low = seven + kOnes * (0x80 - static_cast<unsigned char>(low));
  const std::uint64_t above_high = seven + kOnes * (0x7F - static_cast<unsigned char>(high));
  return at_least_low & ~above_high & ~word & ~kLowSeven;
}

inline unsigned in_range(Sixteen a, char low, char high) {
  return high_bits(range_bits(a.low, low, high)) | high_bits(range_bits(a.high, low, high)) << 8;
}

inline void word_to(char* symbols, std::uint64_t word) {
  for (int i = 0; i < 8; ++i)
    symbols[i] = static_cast<char>(word >> (8 * i));
}

inline void store(char* symbols, Sixteen a) {
  word_to(symbols, a.low);
  word_to(symbols + 8, a.high);
}

// `bit`, one bit below 0x80, set in each byte from `low` to `high`: the range's high
// bits moved down to it.
inline Sixteen with_bit_in_range(Sixteen a, char low, char high, char bit) {
  const int shift = 7 - std::countr_zero(static_cast<unsigned>(static_cast<unsigned char>(bit)));
  return {a.low | range_bits(a.low, low, high) >> shift,
          a.high | range_bits(a.high, low, high) >> shift};
}

// The symbols equal to `from` replaced by `to`.
inline Sixteen with_replaced(Sixteen a, char from, char to) {
  const std::uint64_t find = kOnes * static_cast<unsigned char>(from);
  const std::uint64_t flip = kOnes * static_cast<unsigned char>(from ^ to);
  const auto replaced = [&](std::uint64_t word) {
    return word ^ (((zero_byte_bits(word ^ find) >> 7) * 0xFF) & flip);
  };
  return {replaced(a.low), replaced(a.high)};
}

}  // namespace in_words

#if SCRIBORA_SIXTEEN_IN_A_REGISTER
namespace in_register {

using Sixteen = __m128i;

inline Sixteen load(const char* symbols) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(symbols));
}

inline Sixteen every_byte(char symbol) {
  return _mm_set1_epi8(symbol);
}

inline unsigned equal(Sixteen a, Sixteen b) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
}

inline unsigned above_ascii(Sixteen a) {
  return static_cast<unsigned>(_mm_movemask_epi8(a));
}

// The symbols that `compares` find, gathered once for all of them.
template <MemberCompare... compares>
unsigned equal_to_any(Sixteen a) {
  __m128i any = _mm_setzero_si128();
  const auto find = [&](MemberCompare compare) {
    const __m128i with_bit = compare.bit != 0 ? _mm_or_si128(a, _mm_set1_epi8(compare.bit)) : a;
    any = _mm_or_si128(any, _mm_cmpeq_epi8(with_bit, _mm_set1_epi8(compare.with_bit)));
  };
  (find(compares), ...);
  return static_cast<unsigned>(_mm_movemask_epi8(any));
}

template <SymbolPair... pairs>
unsigned equal_to_any_pair(Sixteen a, Sixteen b) {
  __m128i any = _mm_setzero_si128();
  const auto find = [&](SymbolPair pair) {
    any = _mm_or_si128(any, _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(pair.first)),
                                          _mm_cmpeq_epi8(b, _mm_set1_epi8(pair.second))));
  };
  (find(pairs), ...);
  return static_cast<unsigned>(_mm_movemask_epi8(any));
}

// Bytes compare as signed here. Adding 128 - `low` moves `low` to -128 and the bytes
// from `low` to `high` to the lowest `high - low + 1` values, at most 128 of them, and
// every other byte above them, so one compare finds them.
inline __m128i range_bytes(Sixteen a, char low, char high) {
  const __m128i moved = _mm_add_epi8(a, _mm_set1_epi8(static_cast<char>(0x80 - low)));
  const __m128i above_range = _mm_set1_epi8(static_cast<char>(-128 + (high - low) + 1));
  return _mm_cmpgt_epi8(above_range, moved);
}

inline unsigned in_range(Sixteen a, char low, char high) {
  return static_cast<unsigned>(_mm_movemask_epi8(range_bytes(a, low, high)));
}

inline void store(char* symbols, Sixteen a) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(symbols), a);
}

inline Sixteen with_bit_in_range(Sixteen a, char low, char high, char bit) {
  return _mm_or_si128(a, _mm_and_si128(range_bytes(a, low, high), _mm_set1_epi8(bit)));
}

inline Sixteen with_replaced(Sixteen a, char from, char to) {
  const __m128i found = _mm_cmpeq_epi8(a, _mm_set1_epi8(from));
  return _mm_xor_si128(a, _mm_and_si128(found, _mm_set1_epi8(static_cast<char>(from ^ to))));
}

}  // namespace in_register
#endif

#if SCRIBORA_SIXTEEN_IN_A_REGISTER && !SCRIBORA_PORTABLE_SCAN
namespace fastest = in_register;
#else
namespace fastest = in_words;
#endif

// Sixteen symbols and the tests on them: each test gives bit i for symbol i.
using Sixteen = fastest::Sixteen;
using fastest::every_byte;
using fastest::load;
// The symbols equal to the symbol in the same place of the other sixteen.
using fastest::equal;
// The places at which the symbols of two sixteen are the first and second of one of the
// pairs given.
using fastest::equal_to_any_pair;
// The symbols above 127, where Windows-1252 has its letters and signs beyond ASCII.
using fastest::above_ascii;
// The symbols from `low` to `high`, two ASCII bytes.
using fastest::in_range;
// Writes the sixteen symbols.
using fastest::store;
// The sixteen symbols with the bit `bit` (one bit below 0x80) set in those from `low`
// to `high`, two ASCII bytes.
using fastest::with_bit_in_range;
// The sixteen symbols with each `from` among them replaced by `to`.
using fastest::with_replaced;

// The symbols that belong to `set`.
template <const SymbolSet& set>
unsigned members_of(Sixteen symbols) {
  static constexpr auto kPlan = member_compares<set.members().size()>(set.members());
  return [&]<std::size_t... i>(std::index_sequence<i...>) {
    return fastest::equal_to_any<kPlan.compares[i]...>(symbols);
  }
  (std::make_index_sequence<kPlan.count>{});
}

// Whether every position is a candidate, whatever the marks say (CMake option
// SCRIBORA_EVERY_POSITION): a build in which no mark can hide a position where a rule
// changes something, so that the tests show every rule that relies on its marks.
#if defined(SCRIBORA_EVERY_POSITION) && SCRIBORA_EVERY_POSITION
inline constexpr bool kEveryPosition = true;
#else
inline constexpr bool kEveryPosition = false;
#endif

// Bit k stands for position `from + k` of 64 positions from `from`.
using PositionMask = std::uint64_t;
inline constexpr std::size_t kBlockSize = 64;

// How far a pass's test of sixteen positions reads around them: `behind` symbols
// before the first and `ahead` symbols after the last.
struct Reach {
  std::size_t behind;
  std::size_t ahead;
};

// Whether about two positions in three or more of a block are marked: no two unmarked
// positions less than three apart.
struct MostMarked {
  bool operator()(PositionMask mask) const {
    const PositionMask unmarked = ~mask;
    return (unmarked & (unmarked >> 1 | unmarked >> 2) & ~PositionMask{0} >> 2) == 0;
  }
};

// Calls `visit(position)`, in order, for the positions of the working string of
// `length` `symbols`, held by a `PaddedLine`, that `marks(at)` marks. `marks(at)`
// gives bit i for position at + i, i < 16, and reads as far around them as `reach`
// says, at most `kPaddingBefore` symbols behind and `kPadding - kBlockSize` ahead.
// Before the start it reads the zero byte, past the terminator whatever the passes
// left there, so a visit tests its rule again wherever the reads pass the end. A `visit` that
// deals with more than its own position returns the first position it has not dealt with, and
// the marks before it are passed over; one that returns nothing deals with its own position
// alone. The marks of a block of 64 positions are taken when the visits reach it, so they see
// what the visits before it wrote. Where `whole_block` is given, a whole block for whose
// mask `pays` holds, by default one of which about two positions in three or more are
// marked, is dealt with by `whole_block(block)` instead, which returns the first
// position it has not dealt with.
template <Reach reach, class Marks, class Visit, class WholeBlock = std::nullptr_t,
          class Pays = MostMarked>
void for_each_candidate(const char* symbols, std::size_t length, Marks marks, Visit visit,
                        WholeBlock whole_block = nullptr, Pays pays = {}) {
  static_assert(reach.behind <= kPaddingBefore && kBlockSize + reach.ahead <= kPadding);
  std::size_t next = 0;
  for (std::size_t block = 0; block < length; block += kBlockSize) {
    PositionMask mask = 0;
    for (std::size_t sixteen = 0; sixteen < kBlockSize; sixteen += 16)
      mask |= PositionMask{marks(symbols + block + sixteen)} << sixteen;
    if constexpr (kEveryPosition) mask = ~PositionMask{0};
    if constexpr (!std::is_null_pointer_v<WholeBlock>) {
      if (pays(mask) && next <= block && length - block >= kBlockSize) {
        next = whole_block(block);
        continue;
      }
    }
    // The positions from the end on are dropped: only the last block reaches it.
    if (length - block < kBlockSize) mask &= ~PositionMask{0} >> (kBlockSize - (length - block));
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t position = block + static_cast<std::size_t>(std::countr_zero(mask));
      if constexpr (std::is_void_v<decltype(visit(position))>) {
        visit(position);
      } else if (position >= next) {
        next = visit(position);
      }
    }
  }
}

// Candidates for a pass that changes only symbols above 127.
struct AboveAscii {
  static constexpr Reach kReach{0, 0};
  static unsigned marks(const char* at) { return above_ascii(load(at)); }
};

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_FAST_POSITIONS_H_
