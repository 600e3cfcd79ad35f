// Sixteen bytes or symbols at a time: the runs of a text mostly outside Windows-1252.
//
// In such a text nearly every character is kept and of two bytes in UTF-8 (Cyrillic,
// Greek) or of one unit in UTF-16, with a space or a sign of ASCII between the words. The
// paths with a vector register decode and encode such runs a block at a time where the
// processor has AVX2, BMI1, BMI2 and POPCNT, as the engine's build for AVX2 asks, in
// functions that GCC and Clang build for those instructions alone (on 128-bit registers,
// with the byte shuffles of SSSE3 and SSE4.1): a block's symbols, bytes, units and kept
// characters' values are packed together or spread apart by byte shuffles looked up by
// the masks of where the kept characters stand. Elsewhere the same runs are taken a
// character at a time.
#ifndef SCRIBORA_APP_ENCODING_KEPT_BLOCKS_H_
#define SCRIBORA_APP_ENCODING_KEPT_BLOCKS_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

#include "app/encoding/blocks.h"

#if SCRIBORA_ENCODING_VECTORS && SCRIBORA_AVX2_BUILDS
#define SCRIBORA_KEPT_BLOCKS 1
#define SCRIBORA_FOR_KEPT_BLOCKS [[SCRIBORA_AVX2_TARGET]]
#else
#define SCRIBORA_KEPT_BLOCKS 0
#endif

namespace scribora::characters {

// Whether this processor runs the blocks.
inline bool kept_blocks_run_here() {
  return SCRIBORA_KEPT_BLOCKS && avx2_runs_here();
}

// A byte shuffle of sixteen entries: each the byte of the source it takes, or 0x80 for
// a zero byte.
using Shuffle = std::array<unsigned char, 16>;
inline constexpr unsigned char kZeroByte = 0x80;

// For each mask of eight bytes, the shuffle that packs the bytes it marks to the front,
// in their order.
constexpr std::array<Shuffle, 256> byte_packs() {
  std::array<Shuffle, 256> shuffles{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    Shuffle& shuffle = shuffles[mask];
    shuffle.fill(kZeroByte);
    unsigned packed = 0;
    for (unsigned byte = 0; byte < 8; ++byte) {
      if ((mask >> byte & 1) != 0) shuffle[packed++] = static_cast<unsigned char>(byte);
    }
  }
  return shuffles;
}
inline constexpr std::array<Shuffle, 256> kPackBytes = byte_packs();

// For each mask of eight 16-bit lanes, the shuffle that packs the lanes it marks to the
// front, in their order, each widened to `width` bytes with zeroes, as many as the
// register holds.
constexpr std::array<Shuffle, 256> lane_packs(unsigned width) {
  std::array<Shuffle, 256> shuffles{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    Shuffle& shuffle = shuffles[mask];
    shuffle.fill(kZeroByte);
    unsigned packed = 0;
    for (unsigned lane = 0; lane < 8 && packed < 16 / width; ++lane) {
      if ((mask >> lane & 1) == 0) continue;
      shuffle[width * packed] = static_cast<unsigned char>(2 * lane);
      shuffle[width * packed + 1] = static_cast<unsigned char>(2 * lane + 1);
      ++packed;
    }
  }
  return shuffles;
}
// The decoder's kept values, of the lanes of a mask that marks at most four: 32-bit lanes.
inline constexpr std::array<Shuffle, 256> kPackLanesWidened = lane_packs(4);
// The UTF-16 decoder's kept units: 16-bit lanes.
inline constexpr std::array<Shuffle, 256> kPackUnits = lane_packs(2);

// For each mask of eight 16-bit lanes, the shuffle that spreads the first lanes, as
// many as it marks, to the lanes it marks, in their order, and zeroes the others: the
// encoder's kept values put where their symbols stand.
constexpr std::array<Shuffle, 256> lane_spreads() {
  std::array<Shuffle, 256> shuffles{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    Shuffle& shuffle = shuffles[mask];
    shuffle.fill(kZeroByte);
    unsigned taken = 0;
    for (unsigned lane = 0; lane < 8; ++lane) {
      if ((mask >> lane & 1) == 0) continue;
      shuffle[2 * lane] = static_cast<unsigned char>(2 * taken);
      shuffle[2 * lane + 1] = static_cast<unsigned char>(2 * taken + 1);
      ++taken;
    }
  }
  return shuffles;
}
inline constexpr std::array<Shuffle, 256> kSpreadLanes = lane_spreads();

// The kKeptSymbol symbols among `size` symbols at `symbols`: in a text mostly outside
// Windows-1252, every other symbol. Counted sixteen at a time in the bytes of a vector
// register, at most 255 times before they are summed, where the build has one.
inline std::size_t count_kept_symbols(const char* symbols, std::size_t size) {
  std::size_t count = 0;
  std::size_t at = 0;
#if SCRIBORA_ENCODING_VECTORS
  const __m128i kept = _mm_set1_epi8(kKeptSymbol);
  while (at + 16 <= size) {
    const std::size_t blocks = std::min<std::size_t>((size - at) / 16, 255);
    __m128i counts = _mm_setzero_si128();
    for (std::size_t block = 0; block < blocks; ++block, at += 16) {
      const __m128i symbols_here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(symbols + at));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(symbols_here, kept));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
  }
#endif
  return count + static_cast<std::size_t>(std::count(symbols + at, symbols + size, kKeptSymbol));
}

}  // namespace scribora::characters

#endif  // SCRIBORA_APP_ENCODING_KEPT_BLOCKS_H_
