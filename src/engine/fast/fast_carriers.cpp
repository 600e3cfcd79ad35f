// The fused step of the two carriers.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/fast/avx2_build.h"
#include "engine/fast/candidates.h"
#include "engine/fast/fast_steps.h"
#include "engine/fast/positions.h"
#include "engine/fast/rebuild.h"
#include "engine/language.h"
#include "engine/rules/carrier_rules.h"
#include "engine/text/padded_line.h"
#include "engine/text/symbols.h"

#if SCRIBORA_AVX2_BUILD
#include <immintrin.h>
#endif

namespace scribora::engine {
namespace {

// The two carriers in one scan. A vowel that takes the initial carrier has the 'Y'
// before it when the inner-carrier pass comes, which no inner-carrier rule holds; any
// other vowel sees there what it saw before, since a carrier only ever stands before
// a vowel and the inner-carrier rules look past nothing but a mark. So each vowel
// takes the initial carrier, or else the inner carrier, or none.

// The carrier a vowel takes, looked up in one table by the symbol before it and, where
// that is a generic mark, the symbol before the mark: each way to take one is a byte of
// its own, OR-ed together without a branch, since the vowels that take a carrier stand
// after symbols of every kind and no branch on the kind could be foreseen.
struct CarrierLookup {
  // The carrier after this symbol: the initial carrier after a symbol after which a
  // word begins, the inner carrier after one of the inner-carrier set, else none.
  char after;
  // The inner carrier after this symbol when it is a generic mark, else none.
  char after_mark;
  // All ones for a symbol whose generic mark calls for the inner carrier.
  unsigned char through_mark;
  // All ones for a vowel.
  unsigned char vowel;
};

constexpr std::array<CarrierLookup, 256> kCarrierLookup = [] {
  std::array<CarrierLookup, 256> lookup{};
  for (int byte = 0; byte < 256; ++byte) {
    const char symbol = static_cast<char>(byte);
    CarrierLookup& entry = lookup[static_cast<std::size_t>(byte)];
    if (!kWordStart.contains(symbol)) {
      entry.after = kInitialCarrier;
    } else if (kInnerCarrierBefore.contains(symbol)) {
      entry.after = kInnerCarrier;
    }
    if (kGenericMarks.contains(symbol)) entry.after_mark = kInnerCarrier;
    if (kCarrierThroughMark.contains(symbol)) entry.through_mark = 0xFF;
    if (kVowels.contains(symbol)) entry.vowel = 0xFF;
  }
  return lookup;
}();

// The bytes are OR-ed, so no symbol may call for both carriers: every symbol of the
// inner-carrier set and every generic mark is one after which no word begins.
static_assert(
    [] {
      for (int byte = 0; byte < 256; ++byte) {
        const char symbol = static_cast<char>(byte);
        if (in_carrier_context(symbol) && !kWordStart.contains(symbol)) return false;
      }
      return true;
    }(),
    "no word begins after a symbol of the inner-carrier context");

Edit either_carrier(const char* working, std::size_t, std::size_t position) {
  const auto at = [](char symbol) -> const CarrierLookup& {
    return kCarrierLookup[static_cast<unsigned char>(symbol)];
  };
  const CarrierLookup& before = at(symbol_before(working, position, 1));
  const char through_mark =
      static_cast<char>(before.after_mark & at(symbol_before(working, position, 2)).through_mark);
  const char carrier =
      static_cast<char>((before.after | through_mark) & at(working[position]).vowel);
  return {{carrier, 0}, static_cast<unsigned char>(carrier != kNone), 0};
}

// The symbols among the small letters and digits after which a vowel may take a carrier,
// besides the vowels: the rest of the inner-carrier set and the generic marks there.
constexpr Members kCarrierContextAmongLettersAndDigitsMembers = members_where([](char symbol) {
  return is_small_letter_or_digit(symbol) && in_carrier_context(symbol) &&
         !kVowels.contains(symbol);
});
constexpr SymbolSet kCarrierContextAmongLettersAndDigits{
    kCarrierContextAmongLettersAndDigitsMembers.view()};

// Which vowels of the block of 64 symbols at `from` take the initial carrier and which
// the inner one, found sixteen at a time by the same sets as `either_carrier` looks up.
// No symbol calls for both carriers, so at most one of the two is set.
struct BlockCarriers {
  PositionMask initial;
  PositionMask inner;
};

BlockCarriers carriers_of_block(const char* from) {
  static_assert(2 <= kPaddingBefore, "two symbols before the block are read");
  BlockCarriers carriers{0, 0};
  for (std::size_t sixteen = 0; sixteen < kBlockSize; sixteen += 16) {
    const char* const at = from + sixteen;
    const Sixteen before = load(at - 1);
    const unsigned vowels = members_of<kVowels>(load(at));
    const unsigned word_start =
        small_letters_or_digits(before) | members_of<kWordStartBesideLettersAndDigits>(before);
    const unsigned through_mark =
        members_of<kGenericMarks>(before) & members_of<kCarrierThroughMark>(load(at - 2));
    carriers.initial |= PositionMask{vowels & ~word_start} << sixteen;
    carriers.inner |=
        PositionMask{vowels & (members_of<kInnerCarrierBefore>(before) | through_mark)} << sixteen;
  }
  return carriers;
}

// The vowels after a symbol other than a small letter or digit (after which no word
// begins, as engine/fast/candidates.h checks), or after a vowel or a symbol of the context
// among them.
struct VowelsTakingACarrier {
  static constexpr Reach kReach{1, 0};
  static unsigned marks(const char* at) {
    const Sixteen before = load(at - 1);
    const unsigned vowels = members_of<kVowels>(load(at));
    const unsigned vowels_before = after_vowels(at, vowels);
    const unsigned context_before =
        vowels_before | members_of<kCarrierContextAmongLettersAndDigits>(before);
    return vowels & ~(small_letters_or_digits(before) & ~context_before);
  }

  // A run of vowels, as in a line of 'a', marks every position: there the carriers of a
  // whole block are found and written with no branch.
  static char* write_block(const char* from, char* to) {
    const BlockCarriers carriers = carriers_of_block(from);
    for (std::size_t i = 0; i < kBlockSize; ++i) {
      const auto takes_initial = static_cast<unsigned>(carriers.initial >> i) & 1u;
      const auto takes_inner = static_cast<unsigned>(carriers.inner >> i) & 1u;
      *to = static_cast<char>(((0u - takes_initial) & static_cast<unsigned>(kInitialCarrier)) |
                              ((0u - takes_inner) & static_cast<unsigned>(kInnerCarrier)));
      to += takes_initial | takes_inner;
      *to++ = from[i];
    }
    return to;
  }
};

#if SCRIBORA_AVX2_BUILD && SCRIBORA_SIXTEEN_IN_A_REGISTER && !SCRIBORA_PORTABLE_SCAN
#define SCRIBORA_CARRIERS_WITH_SHUFFLES 1
#define SCRIBORA_FOR_SHUFFLES [[gnu::target("avx2,bmi,bmi2,popcnt")]]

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

template <const SymbolSet& set>
SCRIBORA_FOR_SHUFFLES inline unsigned members_by_nibbles(const Nibbles& nibbles) {
  static constexpr SetByNibbles kTables = by_nibbles(set);
  const __m128i below_128 = _mm_shuffle_epi8(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTables.below_128)), nibbles.low);
  const __m128i from_128 = _mm_shuffle_epi8(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTables.from_128)), nibbles.low);
  const __m128i row = _mm_blendv_epi8(below_128, from_128, nibbles.symbols);
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(row, nibbles.bit), nibbles.bit)));
}

// Bit k of a byte spread to byte k of a word, as 0 or 1.
constexpr std::array<std::uint64_t, 256> kBitsAsBytes = [] {
  std::array<std::uint64_t, 256> words{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (unsigned k = 0; k < 8; ++k)
      words[bits] |= std::uint64_t{(bits >> k) & 1u} << (8 * k);
  }
  return words;
}();

// For eight symbols interleaved with their carrier bytes (carrier 0, symbol 0, carrier
// 1, ...), by which of the eight take a carrier: where each byte that is kept comes
// from, in order, the rest of the sixteen empty.
constexpr std::array<std::array<char, 16>, 256> kCarrierShuffles = [] {
  std::array<std::array<char, 16>, 256> shuffles{};
  for (unsigned carried = 0; carried < 256; ++carried) {
    std::size_t next = 0;
    for (unsigned k = 0; k < 8; ++k) {
      if ((carried >> k) & 1u) shuffles[carried][next++] = static_cast<char>(2 * k);
      shuffles[carried][next++] = static_cast<char>(2 * k + 1);
    }
    while (next < 16)
      shuffles[carried][next++] = static_cast<char>(0x80);
  }
  return shuffles;
}();

// The same in the build for AVX2, whose processors have the byte shuffles of SSSE3 and
// the blend of SSE4.1: the symbols before the vowels are looked up in the carriers'
// sets by their halves, and a block is written whole, eight symbols and their carriers
// at a time, wherever a quarter of it or more is marked, since that costs less than a
// visit for each.
struct VowelsTakingACarrierWithShuffles : VowelsTakingACarrier {
  static bool whole_block_pays(PositionMask mask) {
    return std::popcount(mask) >= static_cast<int>(kBlockSize / 4);
  }

  SCRIBORA_FOR_SHUFFLES static BlockCarriers carriers_of_block(const char* from) {
    BlockCarriers carriers{0, 0};
    for (std::size_t sixteen = 0; sixteen < kBlockSize; sixteen += 16) {
      const char* const at = from + sixteen;
      const Nibbles before = nibbles_of(at - 1);
      const unsigned vowels = members_of<kVowels>(load(at));
      const unsigned through_mark =
          members_by_nibbles<kGenericMarks>(before) & members_of<kCarrierThroughMark>(load(at - 2));
      carriers.initial |= PositionMask{vowels & ~members_by_nibbles<kWordStart>(before)} << sixteen;
      carriers.inner |=
          PositionMask{vowels & (members_by_nibbles<kInnerCarrierBefore>(before) | through_mark)}
          << sixteen;
    }
    return carriers;
  }

  SCRIBORA_FOR_SHUFFLES static char* write_block(const char* from, char* to) {
    const BlockCarriers carriers = carriers_of_block(from);
    for (std::size_t eight = 0; eight < kBlockSize; eight += 8) {
      const auto initial = static_cast<unsigned>(carriers.initial >> eight) & 0xFFu;
      const auto inner = static_cast<unsigned>(carriers.inner >> eight) & 0xFFu;
      const std::uint64_t carrier_bytes =
          kBitsAsBytes[initial] * static_cast<unsigned char>(kInitialCarrier) |
          kBitsAsBytes[inner] * static_cast<unsigned char>(kInnerCarrier);
      const __m128i symbols = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + eight));
      const __m128i interleaved =
          _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(carrier_bytes)), symbols);
      const __m128i shuffle = _mm_loadu_si128(
          reinterpret_cast<const __m128i*>(kCarrierShuffles[initial | inner].data()));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(interleaved, shuffle));
      to += 8 + std::popcount(initial | inner);
    }
    return to;
  }
};
#endif

}  // namespace

std::size_t both_carriers(char* working, std::size_t length, Language) {
  return rebuild<either_carrier, VowelsTakingACarrier>(working, length);
}

#if SCRIBORA_AVX2_BUILD
template <>
SCRIBORA_FOR_AVX2 std::size_t with_avx2<both_carriers>(char* working, std::size_t length,
                                                       Language) {
#if SCRIBORA_CARRIERS_WITH_SHUFFLES
  return rebuild<either_carrier, VowelsTakingACarrierWithShuffles>(working, length);
#else
  return rebuild<either_carrier, VowelsTakingACarrier>(working, length);
#endif
}
#endif

}  // namespace scribora::engine
