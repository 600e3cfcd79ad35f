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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/encoding/characters.h"

#if (defined(__SSE2__) || defined(_M_X64)) && !SCRIBORA_PORTABLE_SCAN
#include <emmintrin.h>
#define SCRIBORA_ENCODING_VECTORS 1
#else
#define SCRIBORA_ENCODING_VECTORS 0
#endif

namespace scribora {

// How the decoder and the encoder go over a text: one symbol or character at a time, as
// the rules read (the plain code, against which the others are checked), or sixteen
// bytes at a time in two 64-bit words or in a vector register.
enum class CodecPath { kPlain, kWords, kVector };

// The path the program takes.
inline constexpr CodecPath kFastestCodecPath =
    SCRIBORA_ENCODING_VECTORS ? CodecPath::kVector : CodecPath::kWords;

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

}  // namespace characters
}  // namespace scribora

#endif  // SCRIBORA_APP_ENCODING_BLOCKS_H_
