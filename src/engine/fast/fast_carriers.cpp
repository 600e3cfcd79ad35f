// The fused step of the two carriers.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/fast/avx2_build.h"
#include "engine/fast/candidates.h"
#include "engine/fast/fast_steps.h"
#include "engine/fast/positions.h"
#include "engine/fast/rebuild.h"
#include "engine/fast/shuffles.h"
#include "engine/language.h"
#include "engine/rules/carrier_rules.h"
#include "engine/text/padded_line.h"
#include "engine/text/symbols.h"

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

#if SCRIBORA_SHUFFLES
// The same in the build for AVX2, whose processors have the byte shuffles of SSSE3 and
// the blend of SSE4.1: a block is written whole, sixteen symbols and their carriers at a
// time, wherever a quarter of it or more is marked, since that costs less than a visit
// for each. The carrier of each symbol is worked out as a byte in the register that
// writes it, with no mask of positions between.
struct VowelsTakingACarrierWithShuffles : VowelsTakingACarrier {
  static bool whole_block_pays(PositionMask mask) {
    return std::popcount(mask) >= static_cast<int>(3 * kBlockSize / 16);
  }

  // The carrier each of the sixteen symbols at `at` takes, zero where none: the sets
  // after which a word begins and after which the inner carrier stands looked up by
  // the halves of the symbols before, the generic marks, the symbols whose mark passes
  // the inner carrier on and the vowels compared.
  SCRIBORA_FOR_SHUFFLES static __m128i carriers_of_sixteen(const char* at) {
    static_assert(kGenericMarks.members().size() == 2 && kCarrierThroughMark.members().size() == 2);
    const auto equal_to_either = [](__m128i symbols, const SymbolSet& set) {
      return _mm_or_si128(_mm_cmpeq_epi8(symbols, _mm_set1_epi8(set.members()[0])),
                          _mm_cmpeq_epi8(symbols, _mm_set1_epi8(set.members()[1])));
    };
    const Nibbles before = nibbles_of(at - 1);
    const __m128i symbols = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i vowels = _mm_setzero_si128();
    for (const char vowel : kVowels.members())
      vowels = _mm_or_si128(vowels, _mm_cmpeq_epi8(symbols, _mm_set1_epi8(vowel)));
    const __m128i through_mark =
        _mm_and_si128(equal_to_either(before.symbols, kGenericMarks),
                      equal_to_either(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 2)),
                                      kCarrierThroughMark));
    const __m128i initial = _mm_andnot_si128(bytes_by_nibbles<kWordStart>(before), vowels);
    const __m128i inner = _mm_and_si128(
        vowels, _mm_or_si128(bytes_by_nibbles<kInnerCarrierBefore>(before), through_mark));
    return _mm_or_si128(_mm_and_si128(initial, _mm_set1_epi8(kInitialCarrier)),
                        _mm_and_si128(inner, _mm_set1_epi8(kInnerCarrier)));
  }

  SCRIBORA_FOR_SHUFFLES static char* write_block(const char* from, char* to) {
    static_assert(2 <= kPaddingBefore, "two symbols before the block are read");
    constexpr std::size_t kSixteens = kBlockSize / 16;
    __m128i carriers[kSixteens];
    unsigned taking[kSixteens];
    unsigned any = 0;
    for (std::size_t k = 0; k < kSixteens; ++k) {
      carriers[k] = carriers_of_sixteen(from + 16 * k);
      taking[k] = ~static_cast<unsigned>(
                      _mm_movemask_epi8(_mm_cmpeq_epi8(carriers[k], _mm_setzero_si128()))) &
                  0xFFFFu;
      any |= taking[k];
    }
    // A block whose vowels all stand after a mark or a consonant, as in a line of
    // "1i\xD6", takes no carrier.
    if (any == 0) {
      std::memcpy(to, from, kBlockSize);
      return to + kBlockSize;
    }
    for (std::size_t k = 0; k < kSixteens; ++k) {
      to = write_with_insertions(carriers[k],
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * k)),
                                 taking[k], to);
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
#if SCRIBORA_SHUFFLES
  return rebuild<either_carrier, VowelsTakingACarrierWithShuffles>(working, length);
#else
  return rebuild<either_carrier, VowelsTakingACarrier>(working, length);
#endif
}
#endif

}  // namespace scribora::engine
