// What the steps' build for AVX2 does with the byte shuffles of SSSE3 and the blend of
// SSE4.1, which its processors have: sets of symbols looked up by the halves of each
// symbol, and symbols written with a symbol inserted before those marked.
#ifndef SCRIBORA_ENGINE_FAST_SHUFFLES_H_
#define SCRIBORA_ENGINE_FAST_SHUFFLES_H_

#include "engine/fast/fast_steps.h"
#include "engine/fast/positions.h"

// Only where the steps have a build for AVX2 and the scan holds sixteen symbols in a
// register; the portable scan does without.
#if SCRIBORA_AVX2_BUILD && SCRIBORA_SIXTEEN_IN_A_REGISTER && !SCRIBORA_PORTABLE_SCAN
#define SCRIBORA_SHUFFLES 1
#else
#define SCRIBORA_SHUFFLES 0
#endif

#if SCRIBORA_SHUFFLES
#include <immintrin.h>

#include <array>
#include <bit>
#include <cstddef>

#include "engine/text/symbols.h"

// Marks a function that only the build for AVX2 calls, so that it may use them.
#define SCRIBORA_FOR_SHUFFLES [[SCRIBORA_AVX2_TARGET]]

namespace scribora::engine {

// A set of symbols as two tables of sixteen bytes, by the low four bits of a symbol:
// bit h of entry n of the first holds whether n + 16 h is a member, of the second
// whether n + 16 (h + 8) is, so that two byte shuffles and a blend by the symbol's top
// bit look up sixteen symbols at once.
struct SetByNibbles {
  char below_128[16];
  char from_128[16];
};

constexpr SetByNibbles by_nibbles(const SymbolSet& set) {
  SetByNibbles tables{};
  for (int low = 0; low < 16; ++low) {
    for (int high = 0; high < 8; ++high) {
      if (set.contains(static_cast<char>(low + 16 * high)))
        tables.below_128[low] = static_cast<char>(tables.below_128[low] | 1 << high);
      if (set.contains(static_cast<char>(low + 16 * (high + 8))))
        tables.from_128[low] = static_cast<char>(tables.from_128[low] | 1 << high);
    }
  }
  return tables;
}

// Sixteen symbols split for `members_by_nibbles`: their low four bits, the bit that
// stands for their next three, and the symbols themselves, whose top bit picks the table.
struct Nibbles {
  __m128i symbols;
  __m128i low;
  __m128i bit;
};

SCRIBORA_FOR_SHUFFLES inline Nibbles nibbles_of(const char* at) {
  const __m128i symbols = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i four_bits = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(symbols, 4), four_bits);
  const __m128i bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  return {symbols, _mm_and_si128(symbols, four_bits), _mm_shuffle_epi8(bits, high)};
}

// The members of `set` among the sixteen symbols, each all ones, the others zero.
template <const SymbolSet& set>
SCRIBORA_FOR_SHUFFLES inline __m128i bytes_by_nibbles(const Nibbles& nibbles) {
  static constexpr SetByNibbles kTables = by_nibbles(set);
  const __m128i below_128 = _mm_shuffle_epi8(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTables.below_128)), nibbles.low);
  const __m128i from_128 = _mm_shuffle_epi8(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTables.from_128)), nibbles.low);
  const __m128i row = _mm_blendv_epi8(below_128, from_128, nibbles.symbols);
  return _mm_cmpeq_epi8(_mm_and_si128(row, nibbles.bit), nibbles.bit);
}

// The members of `set` among the sixteen symbols.
template <const SymbolSet& set>
SCRIBORA_FOR_SHUFFLES inline unsigned members_by_nibbles(const Nibbles& nibbles) {
  return static_cast<unsigned>(_mm_movemask_epi8(bytes_by_nibbles<set>(nibbles)));
}

// Bit k of sixteen bits as byte k, all ones or zero.
SCRIBORA_FOR_SHUFFLES inline __m128i bits_as_bytes(unsigned bits) {
  const __m128i spread =
      _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(bits)),
                       _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
  const __m128i bit = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  return _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
}

// For eight symbols interleaved with the symbols to insert before them (inserted 0,
// symbol 0, inserted 1, ...), by which of the eight have one inserted: where each byte
// that is kept comes from, in order, the rest of the sixteen empty.
inline constexpr std::array<std::array<char, 16>, 256> kInsertionShuffles = [] {
  std::array<std::array<char, 16>, 256> shuffles{};
  for (unsigned inserted = 0; inserted < 256; ++inserted) {
    std::size_t next = 0;
    for (unsigned k = 0; k < 8; ++k) {
      if ((inserted >> k) & 1u) shuffles[inserted][next++] = static_cast<char>(2 * k);
      shuffles[inserted][next++] = static_cast<char>(2 * k + 1);
    }
    while (next < 16)
      shuffles[inserted][next++] = static_cast<char>(0x80);
  }
  return shuffles;
}();

// Writes the sixteen `symbols` at `to`, each marked in `marks` after the byte of
// `inserted` in its place, eight at a time, and returns the end of what it wrote. It
// stores 32 bytes from `to` whatever it writes.
SCRIBORA_FOR_SHUFFLES inline char* write_with_insertions(__m128i inserted, __m128i symbols,
                                                         unsigned marks, char* to) {
  const unsigned low = marks & 0xFFu;
  const unsigned high = (marks >> 8) & 0xFFu;
  const auto shuffle = [](unsigned eight) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kInsertionShuffles[eight].data()));
  };
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_shuffle_epi8(_mm_unpacklo_epi8(inserted, symbols), shuffle(low)));
  to += 8 + std::popcount(low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_shuffle_epi8(_mm_unpackhi_epi8(inserted, symbols), shuffle(high)));
  return to + 8 + std::popcount(high);
}

}  // namespace scribora::engine

#endif

#endif  // SCRIBORA_ENGINE_FAST_SHUFFLES_H_
