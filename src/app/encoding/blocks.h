// Sixteen bytes at a time: which bytes of a block cannot simply pass as they are.
//
// Most of a German text is ASCII, and most of the rest are the letters that Windows-1252
// shares with Latin-1. The fast decoders and encoders mark, sixteen bytes or units at a
// time, the characters or symbols that need more than to be copied, widened (to UTF-16)
// or narrowed (from UTF-16); they copy what lies between and give each marked one to
// the same step the plain code takes. The marks are made in a vector register on
// x86-64 (VectorScan) and in 64-bit words anywhere (WordScan); the portable build uses
// the words on every machine. Both mark exactly what the byte-wise rules below mark,
// which the tests hold them to.
#ifndef SCRIBORA_APP_ENCODING_BLOCKS_H_
#define SCRIBORA_APP_ENCODING_BLOCKS_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/encoding/characters.h"
#include "engine/processor.h"

#if (defined(__SSE2__) || defined(_M_X64)) && !SCRIBORA_PORTABLE_SCAN
#include <emmintrin.h>
#define SCRIBORA_ENCODING_VECTORS 1
#else
#define SCRIBORA_ENCODING_VECTORS 0
#endif

// The byte shuffles of AVX2, for the processors that have them and BMI1, BMI2 and
// POPCNT (engine/processor.h): a function marked SCRIBORA_FOR_SHUFFLES has everything
// it calls inlined into it, compiled for those instructions too.
#if SCRIBORA_ENCODING_VECTORS && SCRIBORA_AVX2_BUILDS
#include <immintrin.h>
#define SCRIBORA_ENCODING_SHUFFLES 1
#define SCRIBORA_WITH_SHUFFLES [[SCRIBORA_AVX2_TARGET]]
#define SCRIBORA_FOR_SHUFFLES [[SCRIBORA_AVX2_TARGET, gnu::flatten]]
#else
#define SCRIBORA_ENCODING_SHUFFLES 0
#endif

namespace scribora {

// How the decoder and the encoder go over a text: one symbol or character at a time, as
// the rules read (the plain code, against which the others are checked), or sixteen
// bytes at a time in two 64-bit words or in a vector register, or in a vector register
// with whole blocks of ASCII and letters of Latin-1 written at once by byte shuffles.
enum class CodecPath { kPlain, kWords, kVector, kShuffles };

// The fastest path every processor the build is for can take.
inline constexpr CodecPath kFastestCodecPath =
    SCRIBORA_ENCODING_VECTORS ? CodecPath::kVector : CodecPath::kWords;

// Whether the processor has AVX2, BMI1, BMI2 and POPCNT, for CodecPath::kShuffles.
inline bool shuffles_run_here() {
  return SCRIBORA_ENCODING_SHUFFLES && avx2_runs_here();
}

// The path the program takes on this processor.
inline CodecPath fastest_codec_path_here() {
  static const CodecPath path = shuffles_run_here() ? CodecPath::kShuffles : kFastestCodecPath;
  return path;
}

namespace characters {

// The rules the marks follow, a byte at a time:
// a byte of UTF-8 that is its own symbol: ASCII but U+0000 and U+0001, which are kept;
inline bool is_own_symbol_in_utf8(unsigned char byte) {
  return byte < 0x80 && !is_kept_below_0x80(byte);
}
// a UTF-16 unit that is its own symbol: the same, and the letters of Latin-1 from 0xA0;
inline bool is_own_symbol_in_utf16(char32_t unit) {
  return unit < 0x100 && !is_kept_below_0x80(unit) && (unit & 0xE0) != 0x80;
}
// a symbol written as its own byte in UTF-8: ASCII but kKeptSymbol and a line feed
// that is written as CR LF;
inline bool is_own_byte_in_utf8(unsigned char symbol, bool crlf_line_ends) {
  return symbol < 0x80 && symbol != kKeptSymbol && !(crlf_line_ends && symbol == '\n');
}
// a symbol written as the UTF-16 unit of its own number: any but kKeptSymbol, the
// bytes 0x80 to 0x9F (whose characters have other numbers) and a line feed written as
// CR LF.
inline bool is_own_unit_in_utf16(unsigned char symbol, bool crlf_line_ends) {
  return symbol != kKeptSymbol && (symbol & 0xE0) != 0x80 && !(crlf_line_ends && symbol == '\n');
}

// ---------------------------------------------------------------------------
// In two 64-bit words
// ---------------------------------------------------------------------------

struct WordScan {
  // Whether the scan writes whole blocks of ASCII and letters of Latin-1 at once.
  static constexpr bool kWholeBlocks = false;

  static constexpr std::uint64_t kEveryByte = 0x0101010101010101;
  static constexpr std::uint64_t kHighBits = 0x8080808080808080;
  static constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7F;

  static std::uint64_t load(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
  }
  // The high bit of each byte of `word` that is zero, and no other bit: no carry
  // crosses from one byte into the next.
  static std::uint64_t zero_bytes(std::uint64_t word) {
    return ~(((word & kLowBits) + kLowBits) | word | kLowBits);
  }
  static std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte) {
    return zero_bytes(word ^ (byte * kEveryByte));
  }
  // The flags of the sixteen bytes at `bytes` as a mask, bit k for byte k.
  template <typename FlagsOf>
  static unsigned mask_of(const unsigned char* bytes, FlagsOf flags_of) {
    return word_mask(flags_of(load(bytes))) | word_mask(flags_of(load(bytes + 8))) << 8;
  }
  static unsigned word_mask(std::uint64_t flags) {
    if constexpr (std::endian::native == std::endian::big) {
      std::uint64_t swapped = 0;
      for (int k = 0; k < 8; ++k)
        swapped |= (flags >> (8 * k) & 0xFF) << (56 - 8 * k);
      flags = swapped;
    }
    // Gathers the flag of byte k, its bit 7, into bit 56 + k.
    return static_cast<unsigned>(((flags >> 7) * 0x0102040810204080) >> 56);
  }

  static unsigned utf8_specials(const unsigned char* bytes) {
    return mask_of(bytes, [](std::uint64_t word) {
      return (word & kHighBits) | bytes_equal(word, kKeptSymbol) | zero_bytes(word);
    });
  }
  static unsigned utf8_form_specials(const unsigned char* symbols, bool crlf_line_ends) {
    return mask_of(symbols, [crlf_line_ends](std::uint64_t word) {
      return (word & kHighBits) | bytes_equal(word, kKeptSymbol) |
             (crlf_line_ends ? bytes_equal(word, '\n') : 0);
    });
  }

  static unsigned utf16_form_specials(const unsigned char* symbols, bool crlf_line_ends) {
    return mask_of(symbols, [crlf_line_ends](std::uint64_t word) {
      return bytes_equal(word & (0xE0 * kEveryByte), 0x80) | bytes_equal(word, kKeptSymbol) |
             (crlf_line_ends ? bytes_equal(word, '\n') : 0);
    });
  }

  // Writes the sixteen symbols at `symbols` as UTF-16 units, 32 bytes at `out`.
  static void widen(const unsigned char* symbols, bool big_endian, char* out) {
    const std::size_t low_byte = big_endian ? 1 : 0;
    for (std::size_t k = 0; k < 16; ++k) {
      out[2 * k + low_byte] = static_cast<char>(symbols[k]);
      out[2 * k + 1 - low_byte] = '\0';
    }
  }

  // Writes the low bytes of the sixteen UTF-16 units at `bytes` (32 bytes) to `out`,
  // and returns the mask of the units that are not the unit of their own symbol.
  static unsigned narrow(const unsigned char* bytes, bool big_endian, char* out) {
    const std::size_t low_byte = big_endian ? 1 : 0;
    for (std::size_t k = 0; k < 16; ++k)
      out[k] = static_cast<char>(bytes[2 * k + low_byte]);
    // The bytes of the word that hold the units' high bytes, in the host's order.
    const bool host_order = big_endian == (std::endian::native == std::endian::big);
    const std::uint64_t high_bytes = host_order ? 0xFF00FF00FF00FF00 : 0x00FF00FF00FF00FF;
    unsigned units = 0;
    for (std::size_t word = 0; word < 4; ++word) {
      const std::uint64_t unit_word = load(bytes + 8 * word);
      const std::uint64_t low_flags = bytes_equal(unit_word & (0xE0 * kEveryByte), 0x80) |
                                      bytes_equal(unit_word, kKeptSymbol) | zero_bytes(unit_word);
      const std::uint64_t high_flags = ~zero_bytes(unit_word) & kHighBits;
      // A unit is flagged when either of its bytes is.
      const unsigned byte_mask = word_mask((low_flags & ~high_bytes) | (high_flags & high_bytes));
      const unsigned pairs = byte_mask | byte_mask >> 1;
      const unsigned unit_mask =
          (pairs & 1) | (pairs >> 1 & 2) | (pairs >> 2 & 4) | (pairs >> 3 & 8);
      units |= unit_mask << (4 * word);
    }
    return units;
  }
};

// ---------------------------------------------------------------------------
// In a vector register
// ---------------------------------------------------------------------------

#if SCRIBORA_ENCODING_VECTORS
struct VectorScan {
  static constexpr bool kWholeBlocks = false;

  static __m128i load(const unsigned char* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  }
  static unsigned mask_of(__m128i flags) { return static_cast<unsigned>(_mm_movemask_epi8(flags)); }
  static __m128i equal(__m128i bytes, char byte) {
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte));
  }

  static unsigned utf8_specials(const unsigned char* bytes) {
    const __m128i block = load(bytes);
    return mask_of(
        _mm_or_si128(block, _mm_or_si128(equal(block, kKeptSymbol), equal(block, '\0'))));
  }
  static unsigned utf8_form_specials(const unsigned char* symbols, bool crlf_line_ends) {
    const __m128i block = load(symbols);
    __m128i flags = _mm_or_si128(block, equal(block, kKeptSymbol));
    if (crlf_line_ends) flags = _mm_or_si128(flags, equal(block, '\n'));
    return mask_of(flags);
  }
  static unsigned utf16_form_specials(const unsigned char* symbols, bool crlf_line_ends) {
    const __m128i block = load(symbols);
    const __m128i top_bits = _mm_and_si128(block, _mm_set1_epi8(static_cast<char>(0xE0)));
    __m128i flags =
        _mm_or_si128(equal(top_bits, static_cast<char>(0x80)), equal(block, kKeptSymbol));
    if (crlf_line_ends) flags = _mm_or_si128(flags, equal(block, '\n'));
    return mask_of(flags);
  }

  static void widen(const unsigned char* symbols, bool big_endian, char* out) {
    const __m128i block = load(symbols);
    const __m128i zero = _mm_setzero_si128();
    const __m128i first =
        big_endian ? _mm_unpacklo_epi8(zero, block) : _mm_unpacklo_epi8(block, zero);
    const __m128i second =
        big_endian ? _mm_unpackhi_epi8(zero, block) : _mm_unpackhi_epi8(block, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), second);
  }

  static unsigned narrow(const unsigned char* bytes, bool big_endian, char* out) {
    __m128i first = load(bytes);
    __m128i second = load(bytes + 16);
    if (big_endian) {
      first = _mm_or_si128(_mm_slli_epi16(first, 8), _mm_srli_epi16(first, 8));
      second = _mm_or_si128(_mm_slli_epi16(second, 8), _mm_srli_epi16(second, 8));
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i low_byte = _mm_set1_epi16(0xFF);
    const __m128i low =
        _mm_packus_epi16(_mm_and_si128(first, low_byte), _mm_and_si128(second, low_byte));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
    const __m128i high_zero = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_srli_epi16(first, 8), zero),
                                              _mm_cmpeq_epi16(_mm_srli_epi16(second, 8), zero));
    const __m128i top_bits = _mm_and_si128(low, _mm_set1_epi8(static_cast<char>(0xE0)));
    const __m128i low_flags = _mm_or_si128(equal(top_bits, static_cast<char>(0x80)),
                                           _mm_or_si128(equal(low, kKeptSymbol), equal(low, '\0')));
    return (mask_of(low_flags) | ~mask_of(high_zero)) & 0xFFFF;
  }
};
#endif

// ---------------------------------------------------------------------------
// In a vector register, with byte shuffles
// ---------------------------------------------------------------------------

#if SCRIBORA_ENCODING_SHUFFLES
// A German text is ASCII with a letter of Latin-1 every few characters, and its
// transcription has a glyph code of Latin-1 every few symbols: a block of 32 that holds
// nothing else is written whole, its symbols or characters of two bytes moved into place
// by byte shuffles, eight at a time, picked by the mask of where the letters stand, with
// no branch for each letter. Any other block goes as it does in VectorScan, sixteen at a
// time.
namespace shuffles {

// For each mask of eight symbols of which those marked become two bytes: where each
// byte of their UTF-8 comes from among the eight pairs of bytes (the first and the second
// byte of each symbol's form), 0x80 (a zero byte) past the end.
constexpr std::array<std::array<unsigned char, 16>, 256> expansions() {
  std::array<std::array<unsigned char, 16>, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    std::size_t out = 0;
    for (unsigned k = 0; k < 8; ++k) {
      table[mask][out++] = static_cast<unsigned char>(2 * k);
      if ((mask >> k & 1) != 0) table[mask][out++] = static_cast<unsigned char>(2 * k + 1);
    }
    while (out < 16)
      table[mask][out++] = 0x80;
  }
  return table;
}
alignas(16) inline constexpr std::array<std::array<unsigned char, 16>, 256> kExpansions =
    expansions();

// For each mask of eight bytes of which those marked stay: where each byte that stays
// comes from, in order, 0x80 past the end.
constexpr std::array<std::array<unsigned char, 8>, 256> compressions() {
  std::array<std::array<unsigned char, 8>, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    std::size_t out = 0;
    for (unsigned k = 0; k < 8; ++k) {
      if ((mask >> k & 1) != 0) table[mask][out++] = static_cast<unsigned char>(k);
    }
    while (out < 8)
      table[mask][out++] = 0x80;
  }
  return table;
}
alignas(8) inline constexpr std::array<std::array<unsigned char, 8>, 256> kCompressions =
    compressions();

}  // namespace shuffles

struct ShuffleScan : VectorScan {
  static constexpr bool kWholeBlocks = true;
  // The bytes a block of the whole-block loops takes.
  static constexpr std::size_t kWholeBlock = 32;

  SCRIBORA_WITH_SHUFFLES static __m256i load_32(const unsigned char* bytes) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  }
  SCRIBORA_WITH_SHUFFLES static __m256i bytes_of(unsigned char byte) {
    return _mm256_set1_epi8(static_cast<char>(byte));
  }
  SCRIBORA_WITH_SHUFFLES static __m256i equal_32(__m256i bytes, unsigned char byte) {
    return _mm256_cmpeq_epi8(bytes, bytes_of(byte));
  }
  // The bytes below `limit`, as signed bytes.
  SCRIBORA_WITH_SHUFFLES static __m256i below(__m256i bytes, signed char limit) {
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(limit), bytes);
  }
  SCRIBORA_WITH_SHUFFLES static unsigned mask_32(__m256i flags) {
    return static_cast<unsigned>(_mm256_movemask_epi8(flags));
  }
  // The places in the pairs of bytes of eight symbols (shuffles::kExpansions) for the
  // eight of `eight` in the first lane and of `eight_later` in the second.
  SCRIBORA_WITH_SHUFFLES static __m256i expansions(unsigned eight, unsigned eight_later) {
    const auto expansion = [](unsigned mask) {
      return _mm_load_si128(
          reinterpret_cast<const __m128i*>(shuffles::kExpansions[mask & 0xFF].data()));
    };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(expansion(eight)), expansion(eight_later),
                                   1);
  }
  // The low bytes of sixteen UTF-16 units, the first of each pair in UTF-16LE and the
  // second in UTF-16BE, each in the low byte of its 16 bits; and their high bytes.
  SCRIBORA_WITH_SHUFFLES static __m256i low_bytes_of(__m256i units, bool big_endian) {
    return big_endian ? _mm256_srli_epi16(units, 8)
                      : _mm256_and_si256(units, _mm256_set1_epi16(0xFF));
  }
  SCRIBORA_WITH_SHUFFLES static __m256i high_bytes_of(__m256i units, bool big_endian) {
    return big_endian ? _mm256_and_si256(units, _mm256_set1_epi16(0xFF))
                      : _mm256_srli_epi16(units, 8);
  }
  // The flags of `flags` one byte on, the first being the last of `before`.
  SCRIBORA_WITH_SHUFFLES static __m256i one_on(__m256i flags, __m256i before) {
    return _mm256_alignr_epi8(flags, _mm256_permute2x128_si256(before, flags, 0x21), 15);
  }

  // Decodes 32 bytes of UTF-8 at `bytes` at a time, from where the fast decoder stands,
  // while each block holds nothing but ASCII that is its own symbol and letters of
  // Latin-1 from U+00A0 (two bytes each, C2 or C3 and a continuation byte), writing
  // their symbols from `out`, and stops before `end`, the first block it cannot take or
  // the letter after one whose last byte ends a block. Returns where it stopped, and
  // sets `out` to the end of what it wrote. It reads a byte past each block.
  SCRIBORA_WITH_SHUFFLES static const unsigned char* utf8_latin1_blocks(const unsigned char* bytes,
                                                                        const unsigned char* end,
                                                                        char*& out_io) {
    char* out = out_io;
    // The leads of the block before: one at its end has its continuation byte first here.
    __m256i leads_before = _mm256_setzero_si256();
    for (; bytes + kWholeBlock < end; bytes += kWholeBlock) {
      const __m256i block = load_32(bytes);
      const __m256i next = load_32(bytes + 1);  // the byte after each
      const __m256i lead = equal_32(_mm256_and_si256(block, bytes_of(0xFE)), 0xC2);
      // 0x80 to 0xBF are the bytes below -64 as signed bytes, 0x02 to 0x7F those above 1.
      const __m256i continuation = below(block, -64);
      const __m256i own = _mm256_cmpgt_epi8(block, _mm256_set1_epi8(kKeptSymbol));
      // The letter of a lead: C2 and a continuation byte are that byte, C3 and one are
      // that byte plus 0x40; one from 0x80 to 0x9F (below -96 as a signed byte) is a
      // control character, and takes the other way.
      const __m256i letter =
          _mm256_add_epi8(next, _mm256_and_si256(equal_32(block, 0xC3), bytes_of(0x40)));
      const __m256i known = _mm256_or_si256(own, _mm256_or_si256(lead, continuation));
      // Wrong: a byte of no kind, a lead without its continuation byte, a continuation
      // byte without its lead, a control character.
      const __m256i wrong = _mm256_or_si256(
          _mm256_or_si256(_mm256_andnot_si256(known, _mm256_cmpeq_epi8(block, block)),
                          _mm256_andnot_si256(below(next, -64), lead)),
          _mm256_or_si256(_mm256_xor_si256(continuation, one_on(lead, leads_before)),
                          _mm256_and_si256(lead, below(letter, -96))));
      if (mask_32(wrong) != 0) break;
      leads_before = lead;
      const __m256i symbols = _mm256_blendv_epi8(block, letter, lead);
      // The bytes that stay, eight at a time, each eight shuffled to its start.
      const unsigned kept = ~mask_32(continuation);
      const auto compression = [](unsigned eight) {
        return _mm_loadl_epi64(
            reinterpret_cast<const __m128i*>(shuffles::kCompressions[eight & 0xFF].data()));
      };
      const __m128i first_lane = _mm_unpacklo_epi64(compression(kept), compression(kept >> 8));
      const __m128i second_lane =
          _mm_unpacklo_epi64(compression(kept >> 16), compression(kept >> 24));
      const __m256i shuffled = _mm256_shuffle_epi8(
          symbols, _mm256_add_epi8(
                       _mm256_inserti128_si256(_mm256_castsi128_si256(first_lane), second_lane, 1),
                       _mm256_set_epi64x(0x0808080808080808, 0, 0x0808080808080808, 0)));
      const __m128i low = _mm256_castsi256_si128(shuffled);
      const __m128i high = _mm256_extracti128_si256(shuffled, 1);
      // Each store of eight bytes leaves those past the kept ones to the next.
      const auto store_eight = [](char* at, __m128i eight) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), eight);
      };
      store_eight(out, low);
      store_eight(out + std::popcount(kept & 0xFF), _mm_unpackhi_epi64(low, low));
      store_eight(out + std::popcount(kept & 0xFFFF), high);
      store_eight(out + std::popcount(kept & 0xFFFFFF), _mm_unpackhi_epi64(high, high));
      out += std::popcount(kept);
    }
    out_io = out;
    // The continuation byte of a letter whose lead ended the last block taken is taken too.
    return bytes + (mask_32(leads_before) >> 31);
  }

  // Encodes 32 symbols at `symbols` at a time as UTF-8 from `out`, while each block is
  // nothing but ASCII other than kKeptSymbol and letters from 0xA0, a line feed as CR LF
  // when `crlf_line_ends`, and stops before `end` or the first block it cannot take.
  // Returns where it stopped, and sets `out` to the end of what it wrote; it stores up
  // to 64 bytes from where each block's bytes start.
  SCRIBORA_WITH_SHUFFLES static const unsigned char* utf8_form_blocks(const unsigned char* symbols,
                                                                      const unsigned char* end,
                                                                      bool crlf_line_ends,
                                                                      char*& out_io) {
    char* out = out_io;
    for (; symbols + kWholeBlock <= end; symbols += kWholeBlock) {
      const __m256i block = load_32(symbols);
      const __m256i top_bits = _mm256_and_si256(block, bytes_of(0xE0));
      if (mask_32(_mm256_or_si256(equal_32(top_bits, 0x80), equal_32(block, kKeptSymbol))) != 0) {
        break;
      }
      // The two bytes of each letter; an ASCII symbol is its first byte alone.
      const __m256i high = below(block, 0);
      const __m256i lead = _mm256_or_si256(
          _mm256_and_si256(_mm256_srli_epi16(block, 6), bytes_of(0x03)), bytes_of(0xC0));
      __m256i first = _mm256_blendv_epi8(block, lead, high);
      __m256i second = _mm256_or_si256(_mm256_and_si256(block, bytes_of(0x3F)), bytes_of(0x80));
      __m256i doubled = high;
      if (crlf_line_ends) {
        const __m256i line_feed = equal_32(block, '\n');
        first = _mm256_blendv_epi8(first, bytes_of('\r'), line_feed);
        second = _mm256_blendv_epi8(second, bytes_of('\n'), line_feed);
        doubled = _mm256_or_si256(doubled, line_feed);
      }
      const unsigned mask = mask_32(doubled);
      // Symbols 0 to 7 and 16 to 23, and 8 to 15 and 24 to 31, in pairs of their bytes.
      const __m256i first_pairs =
          _mm256_shuffle_epi8(_mm256_unpacklo_epi8(first, second), expansions(mask, mask >> 16));
      const __m256i second_pairs = _mm256_shuffle_epi8(_mm256_unpackhi_epi8(first, second),
                                                       expansions(mask >> 8, mask >> 24));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(first_pairs));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 + std::popcount(mask & 0xFF)),
                       _mm256_castsi256_si128(second_pairs));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 + std::popcount(mask & 0xFFFF)),
                       _mm256_extracti128_si256(first_pairs, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 24 + std::popcount(mask & 0xFFFFFF)),
                       _mm256_extracti128_si256(second_pairs, 1));
      out += 32 + std::popcount(mask);
    }
    out_io = out;
    return symbols;
  }

  // Decodes 32 units of UTF-16 at `bytes` at a time, from where the fast decoder
  // stands, while each unit of a block is that of its own symbol, and stops before `end`
  // or the first block it cannot take. Returns where it stopped, and sets `out` to the
  // end of what it wrote.
  SCRIBORA_WITH_SHUFFLES static const unsigned char* utf16_own_blocks(const unsigned char* bytes,
                                                                      const unsigned char* end,
                                                                      bool big_endian,
                                                                      char*& out_io) {
    char* out = out_io;
    for (; bytes + 2 * kWholeBlock <= end; bytes += 2 * kWholeBlock) {
      const __m256i first = load_32(bytes);
      const __m256i second = load_32(bytes + kWholeBlock);
      const __m256i first_low = low_bytes_of(first, big_endian);
      const __m256i second_low = low_bytes_of(second, big_endian);
      const __m256i high_bytes =
          _mm256_or_si256(high_bytes_of(first, big_endian), high_bytes_of(second, big_endian));
      // The packing goes lane by lane: the permutation puts the four quarters in order.
      const __m256i symbols =
          _mm256_permute4x64_epi64(_mm256_packus_epi16(first_low, second_low), 0xD8);
      // Not their own: a high byte, the zero byte, kKeptSymbol, 0x80 to 0x9F.
      const __m256i kept_below_0x80 =
          _mm256_cmpeq_epi8(_mm256_min_epu8(symbols, bytes_of(kKeptSymbol)), symbols);
      const __m256i not_own = _mm256_or_si256(
          kept_below_0x80, equal_32(_mm256_and_si256(symbols, bytes_of(0xE0)), 0x80));
      if (!_mm256_testz_si256(high_bytes, high_bytes) || mask_32(not_own) != 0) break;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), symbols);
      out += kWholeBlock;
    }
    out_io = out;
    return bytes;
  }

  // Encodes 32 symbols at `symbols` at a time as UTF-16 from `out`, while each is the
  // unit of its own number (no kKeptSymbol, no 0x80 to 0x9F, and no line feed when it
  // is written as CR LF), and stops before `end` or the first block it cannot take.
  // Returns where it stopped, and sets `out` to the end of what it wrote.
  SCRIBORA_WITH_SHUFFLES static const unsigned char* utf16_form_blocks(const unsigned char* symbols,
                                                                       const unsigned char* end,
                                                                       bool crlf_line_ends,
                                                                       bool big_endian,
                                                                       char*& out_io) {
    char* out = out_io;
    for (; symbols + kWholeBlock <= end; symbols += kWholeBlock) {
      const __m256i block = load_32(symbols);
      __m256i not_own = _mm256_or_si256(equal_32(_mm256_and_si256(block, bytes_of(0xE0)), 0x80),
                                        equal_32(block, kKeptSymbol));
      if (crlf_line_ends) not_own = _mm256_or_si256(not_own, equal_32(block, '\n'));
      if (mask_32(not_own) != 0) break;
      __m256i first = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(block));
      __m256i second = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(block, 1));
      if (big_endian) {
        first = _mm256_slli_epi16(first, 8);
        second = _mm256_slli_epi16(second, 8);
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), first);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + kWholeBlock), second);
      out += 2 * kWholeBlock;
    }
    out_io = out;
    return symbols;
  }
};
#endif

}  // namespace characters
}  // namespace scribora

#endif  // SCRIBORA_APP_ENCODING_BLOCKS_H_
