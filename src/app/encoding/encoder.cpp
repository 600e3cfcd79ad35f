#include "app/encoding/encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

#include "app/encoding/blocks.h"
#include "app/encoding/kept_blocks.h"
#include "app/line_ends.h"

#if SCRIBORA_KEPT_BLOCKS
#include <immintrin.h>
#endif

namespace scribora {
namespace {

using namespace characters;

// Writes the UTF-8 bytes of `code_point`, a Unicode scalar value, at `out` and returns
// the end of what it wrote.
char* write_utf8(char32_t code_point, char* out) {
  if (code_point < 0x80) {
    *out++ = static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    *out++ = static_cast<char>(0xC0 | code_point >> 6);
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    *out++ = static_cast<char>(0xE0 | code_point >> 12);
    *out++ = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | code_point >> 18);
    *out++ = static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return out;
}

// Writes the UTF-16 bytes of `code_point`, a Unicode scalar value, at `out` and
// returns the end of what it wrote.
char* write_utf16(char32_t code_point, bool big_endian, char* out) {
  const auto write_unit = [&](char32_t unit) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    *out++ = big_endian ? high : low;
    *out++ = big_endian ? low : high;
  };
  if (code_point < 0x10000) {
    write_unit(code_point);
  } else {
    write_unit(0xD800 + ((code_point - 0x10000) >> 10));
    write_unit(0xDC00 + ((code_point - 0x10000) & 0x3FF));
  }
  return out;
}

// The UTF-8 form of each byte's character, looked up rather than computed, as
// nearly every symbol that is not ASCII is one of these.
struct Utf8Form {
  char bytes[3];
  unsigned char length;
};
constexpr std::array<Utf8Form, 256> utf8_forms_of_bytes() {
  std::array<Utf8Form, 256> forms{};
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t code_point = kCodePointOfByte[byte];
    Utf8Form& form = forms[byte];
    if (byte == kKeptSymbol) {
      // No form: the symbol stands for a kept character.
      form = {{}, 0};
    } else if (code_point < 0x80) {
      form = {{static_cast<char>(code_point)}, 1};
    } else if (code_point < 0x800) {
      form = {{static_cast<char>(0xC0 | code_point >> 6),
               static_cast<char>(0x80 | (code_point & 0x3F))},
              2};
    } else {
      form = {{static_cast<char>(0xE0 | code_point >> 12),
               static_cast<char>(0x80 | (code_point >> 6 & 0x3F)),
               static_cast<char>(0x80 | (code_point & 0x3F))},
              3};
    }
  }
  return forms;
}
constexpr std::array<Utf8Form, 256> kUtf8FormOfByte = utf8_forms_of_bytes();
// ---------------------------------------------------------------------------
// One symbol at a time
// ---------------------------------------------------------------------------

// Writes the symbols of a text as the bytes of its encoding, one at a time: the step
// every path takes for a symbol that needs more than its own byte or unit.
struct ByteWriter {
  Encoding encoding;
  bool crlf_line_ends;
  std::u32string_view kept;
  std::size_t& next_kept;
  char* out;

  void put_character(char32_t code_point) {
    out = encoding == Encoding::kUtf8
              ? write_utf8(code_point, out)
              : write_utf16(code_point, encoding == Encoding::kUtf16BE, out);
  }

  void put_symbol(unsigned char symbol) {
    if (symbol == '\n' && crlf_line_ends) {
      if (encoding == Encoding::kWindows1252) {
        std::memcpy(out, "\r\n", 2);
        out += 2;
      } else {
        put_character('\r');
        put_character('\n');
      }
    } else if (encoding == Encoding::kWindows1252) {
      // The only characters a Windows-1252 text keeps are U+0000 and U+0001, each
      // written back as its byte.
      if (symbol == kKeptSymbol && next_kept < kept.size()) {
        const char32_t code_point = kept[next_kept++];
        if (is_kept_below_0x80(code_point)) symbol = static_cast<unsigned char>(code_point);
      }
      *out++ = static_cast<char>(symbol);
    } else if (symbol == kKeptSymbol) {
      // Past the last kept character (which a correct caller never reaches), and for
      // anything that is no character, the replacement character stands in.
      char32_t code_point = kReplacementCharacter;
      if (next_kept < kept.size()) {
        if (is_scalar_value(kept[next_kept])) code_point = kept[next_kept];
        ++next_kept;
      }
      put_character(code_point);
    } else if (encoding == Encoding::kUtf8) {
      const Utf8Form& form = kUtf8FormOfByte[symbol];
      std::memcpy(out, form.bytes, 3);
      out += form.length;
    } else {
      put_character(kCodePointOfByte[symbol]);
    }
  }
};

void encode_plain(const unsigned char* symbols, std::size_t size, ByteWriter& writer) {
  for (std::size_t at = 0; at < size; ++at)
    writer.put_symbol(symbols[at]);
}

// ---------------------------------------------------------------------------
// The fast encoders
// ---------------------------------------------------------------------------

// Each goes block by block over the mask of the symbols that are not their own byte or
// unit: it copies or widens the symbols between them sixteen at a time, writing a whole
// block's worth and keeping what belongs, and gives each marked one the plain step or a
// short way of its own. The room the caller gives, kMostBytesPerSymbol bytes for each
// symbol, holds every such block: 32 symbols before the end, at most
// kMostBytesPerSymbol bytes for each symbol before have been used.

// Whether `symbol` is kKeptSymbol for a kept character of two bytes in UTF-8, the next
// of `kept` from `next_kept`.
bool is_kept_of_two_bytes(unsigned char symbol, std::u32string_view kept, std::size_t next_kept) {
  return symbol == kKeptSymbol && next_kept < kept.size() && kept[next_kept] >= 0x80 &&
         kept[next_kept] < 0x800;
}

// In a text mostly outside Windows-1252 nearly every symbol is kept for a character of two
// bytes, with a space or a sign of ASCII between the words: from `at`, which is such a
// symbol, a run of them, of ASCII and of letters of Latin-1 up to `end` at most is written
// here a symbol at a time, without a block's masks and copies, and the run's end returned. Which
// kind each symbol is selects what is stored, not which way the code goes (the words' lengths are
// no pattern a processor could foresee): two bytes are stored for each, the second counted only for
// a character of two. Kept apart from the blocks' loop, whose registers it would otherwise take.
[[gnu::noinline]] std::size_t encode_two_byte_run(const unsigned char* symbols, std::size_t end,
                                                  std::size_t at, bool crlf_line_ends,
                                                  std::u32string_view kept,
                                                  std::size_t& next_kept_io, char*& out_io) {
  char* out = out_io;
  std::size_t next_kept = next_kept_io;
  const std::size_t last_kept = kept.size() - 1;
  for (; at < end; ++at) {
    const unsigned char symbol = symbols[at];
    const char32_t kept_code_point = kept[std::min(next_kept, last_kept)];
    // Where the next symbol is read from waits only for the symbols: a kept character
    // of another length ends the run, by a branch that is never taken.
    const bool of_kept = symbol == kKeptSymbol && next_kept < kept.size();
    if (of_kept && !(kept_code_point >= 0x80 && kept_code_point < 0x800)) break;
    const bool high = symbol >= 0xA0;
    if (!of_kept && !high && !is_own_byte_in_utf8(symbol, crlf_line_ends)) break;
    const char32_t code_point = of_kept ? kept_code_point : symbol;
    const bool two_bytes = of_kept || high;
    out[0] = two_bytes ? static_cast<char>(0xC0 | code_point >> 6) : static_cast<char>(symbol);
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    out += 1 + static_cast<std::size_t>(two_bytes);
    next_kept += of_kept;
  }
  out_io = out;
  next_kept_io = next_kept;
  return at;
}

#if SCRIBORA_KEPT_BLOCKS
SCRIBORA_FOR_KEPT_BLOCKS inline __m128i shuffle_of(const Shuffle& shuffle) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffle.data()));
}

// Eight of the kept characters from `kept`, as 16-bit lanes (those beyond U+FFFF as
// 0xFFFF, any above 0x7FFFFFFF as 0, all of them more than two bytes or none), spread to
// the lanes that `mask` marks.
SCRIBORA_FOR_KEPT_BLOCKS inline __m128i spread_kept(const char32_t* kept, unsigned mask) {
  const __m128i values =
      _mm_packus_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kept)),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + 4)));
  return _mm_shuffle_epi8(values, shuffle_of(kSpreadLanes[mask]));
}

// Whether each 16-bit lane of `values` is a character of two bytes in UTF-8, U+0080 to
// U+07FF.
SCRIBORA_FOR_KEPT_BLOCKS inline __m128i of_two_bytes(__m128i values) {
  const __m128i above_lowest = _mm_sub_epi16(values, _mm_set1_epi16(0x80));
  return _mm_cmpeq_epi16(_mm_min_epu16(above_lowest, _mm_set1_epi16(0x800 - 0x80 - 1)),
                         above_lowest);
}

// The UTF-8 bytes of the characters in the 16-bit lanes of `own_symbols`, or of
// `kept_values` where `is_kept`, the first of each the lane's low byte: ASCII as its
// byte (the high byte to be left out), the others as two bytes where `two_bytes`.
SCRIBORA_FOR_KEPT_BLOCKS inline __m128i utf8_lanes(__m128i own_symbols, __m128i kept_values,
                                                   __m128i is_kept, __m128i two_bytes) {
  const __m128i code_points = _mm_blendv_epi8(own_symbols, kept_values, is_kept);
  const __m128i both = _mm_or_si128(
      _mm_or_si128(_mm_srli_epi16(code_points, 6), _mm_set1_epi16(static_cast<short>(0x80C0))),
      _mm_slli_epi16(_mm_and_si128(code_points, _mm_set1_epi16(0x3F)), 8));
  return _mm_blendv_epi8(code_points, both, two_bytes);
}

// Writes the low eight bytes of `bytes` that `mask` marks at `out`, in their order, and
// returns the end of what it wrote.
SCRIBORA_FOR_KEPT_BLOCKS inline char* put_packed(__m128i bytes, unsigned mask, char* out) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(bytes, shuffle_of(kPackBytes[mask])));
  return out + std::popcount(mask);
}

// The same run sixteen symbols at a time, as long as sixteen symbols lie before `end`
// and sixteen kept characters after `next_kept`; returns where it stopped, at the first
// symbol that is none of these. A block is encoded by the masks of its kept symbols and
// its letters: the kept characters' values are spread to where their symbols stand,
// every symbol is given the two bytes of its character as a 16-bit lane, and the lanes'
// bytes are packed with the second byte of each ASCII symbol left out.
SCRIBORA_FOR_KEPT_BLOCKS std::size_t encode_two_byte_blocks(
    const unsigned char* symbols, std::size_t end, std::size_t at, bool crlf_line_ends,
    std::u32string_view kept, std::size_t& next_kept_io, char*& out_io) {
  const auto bytes_of = [](int byte) { return _mm_set1_epi8(static_cast<char>(byte)); };
  const auto mask_of = [](__m128i flags) {
    return static_cast<unsigned>(_mm_movemask_epi8(flags));
  };
  const __m128i kept_symbols = bytes_of(kKeptSymbol);
  // Signed, the bytes from 0x80 are below zero, and the letters from 0xA0 above the rest.
  const __m128i below_letters = bytes_of(0xA0 - 1);
  const __m128i zero = _mm_setzero_si128();
  const __m128i line_feeds = bytes_of(crlf_line_ends ? '\n' : kKeptSymbol);
  const __m128i positions = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  char* out = out_io;
  std::size_t next_kept = next_kept_io;
  while (at + 16 <= end && next_kept + 16 <= kept.size()) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(symbols + at));
    const __m128i of_kept = _mm_cmpeq_epi8(block, kept_symbols);
    const __m128i letters =
        _mm_and_si128(_mm_cmpgt_epi8(block, below_letters), _mm_cmplt_epi8(block, zero));
    // ASCII but U+0000, kKeptSymbol and, with CR LF, the line feed.
    const __m128i own =
        _mm_andnot_si128(_mm_cmpeq_epi8(block, line_feeds), _mm_cmpgt_epi8(block, kept_symbols));
    const unsigned kept_mask = mask_of(of_kept);
    const __m128i first_kept = spread_kept(kept.data() + next_kept, kept_mask & 0xFF);
    const __m128i second_kept =
        spread_kept(kept.data() + next_kept + std::popcount(kept_mask & 0xFF), kept_mask >> 8);
    const __m128i first_of_kept = _mm_cvtepi8_epi16(of_kept);
    const __m128i second_of_kept = _mm_cvtepi8_epi16(_mm_srli_si128(of_kept, 8));
    // A kept character that is not of two bytes stops the run.
    const unsigned not_of_two_bytes =
        ~mask_of(_mm_packs_epi16(of_two_bytes(first_kept), of_two_bytes(second_kept))) & kept_mask;
    const unsigned stops =
        (~(kept_mask | mask_of(letters) | mask_of(own)) | not_of_two_bytes) & 0xFFFF;
    const auto length = static_cast<unsigned>(std::countr_zero(stops | 0x10000));
    const __m128i within = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(length)), positions);

    const __m128i two_bytes = _mm_or_si128(of_kept, letters);
    // Each symbol's character as a 16-bit lane, and its bytes.
    const __m128i first = utf8_lanes(_mm_cvtepu8_epi16(block), first_kept, first_of_kept,
                                     _mm_cvtepi8_epi16(two_bytes));
    const __m128i second =
        utf8_lanes(_mm_cvtepu8_epi16(_mm_srli_si128(block, 8)), second_kept, second_of_kept,
                   _mm_cvtepi8_epi16(_mm_srli_si128(two_bytes, 8)));
    // The first byte of every symbol, the second of those of two bytes.
    const __m128i second_bytes = _mm_and_si128(within, two_bytes);
    const unsigned first_written = mask_of(_mm_unpacklo_epi8(within, second_bytes));
    const unsigned second_written = mask_of(_mm_unpackhi_epi8(within, second_bytes));
    out = put_packed(first, first_written & 0xFF, out);
    out = put_packed(_mm_srli_si128(first, 8), first_written >> 8, out);
    out = put_packed(second, second_written & 0xFF, out);
    out = put_packed(_mm_srli_si128(second, 8), second_written >> 8, out);
    next_kept += static_cast<std::size_t>(std::popcount(kept_mask & ((1u << length) - 1)));
    at += length;
    if (stops != 0) break;
  }
  out_io = out;
  next_kept_io = next_kept;
  return at;
}

// Four kept characters from `values` as 32-bit lanes, a surrogate for each beyond U+FFFF.
SCRIBORA_FOR_KEPT_BLOCKS inline __m128i within_one_unit(const char32_t* values) {
  const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
  const __m128i highest = _mm_set1_epi32(0xFFFF);
  const __m128i beyond = _mm_xor_si128(_mm_cmpeq_epi32(_mm_min_epu32(loaded, highest), loaded),
                                       _mm_cmpeq_epi32(loaded, loaded));
  return _mm_blendv_epi8(loaded, _mm_set1_epi32(0xD800), beyond);
}

// Eight of the kept characters from `kept` as UTF-16 units, a surrogate for each that is
// no one unit (a surrogate itself, or beyond U+FFFF), spread to the lanes that `mask`
// marks.
SCRIBORA_FOR_KEPT_BLOCKS inline __m128i spread_kept_units(const char32_t* kept, unsigned mask) {
  const __m128i units = _mm_packus_epi32(within_one_unit(kept), within_one_unit(kept + 4));
  return _mm_shuffle_epi8(units, shuffle_of(kSpreadLanes[mask]));
}

// From `at`, a run of symbols of a text mostly outside Windows-1252 in UTF-16 sixteen at a
// time: kept symbols whose characters are one unit each and symbols that are the units of
// their own numbers, as long as sixteen symbols lie before `end` and sixteen kept
// characters after `next_kept`; returns where it stopped, at the first symbol that is
// neither. A block's units are its symbols widened, with the kept characters spread to
// where their symbols stand.
SCRIBORA_FOR_KEPT_BLOCKS std::size_t encode_kept_unit_blocks(
    const unsigned char* symbols, std::size_t end, std::size_t at, bool crlf_line_ends,
    bool big_endian, std::u32string_view kept, std::size_t& next_kept_io, char*& out_io) {
  const auto bytes_of = [](int byte) { return _mm_set1_epi8(static_cast<char>(byte)); };
  const auto mask_of = [](__m128i flags) {
    return static_cast<unsigned>(_mm_movemask_epi8(flags));
  };
  const __m128i kept_symbols = bytes_of(kKeptSymbol);
  const __m128i control_bits = bytes_of(0xE0);
  const __m128i controls = bytes_of(0x80);
  const __m128i line_feeds = bytes_of(crlf_line_ends ? '\n' : kKeptSymbol);
  const __m128i surrogate_bits = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogates = _mm_set1_epi16(static_cast<short>(0xD800));
  // The units in the order of the bytes written: those of each swapped for big-endian.
  const __m128i byte_order =
      big_endian ? _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14)
                 : _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  char* out = out_io;
  std::size_t next_kept = next_kept_io;
  while (at + 16 <= end && next_kept + 16 <= kept.size()) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(symbols + at));
    const __m128i of_kept = _mm_cmpeq_epi8(block, kept_symbols);
    const __m128i not_own =
        _mm_or_si128(_mm_or_si128(of_kept, _mm_cmpeq_epi8(block, line_feeds)),
                     _mm_cmpeq_epi8(_mm_and_si128(block, control_bits), controls));
    const unsigned kept_mask = mask_of(of_kept);
    const __m128i first_kept = spread_kept_units(kept.data() + next_kept, kept_mask & 0xFF);
    const __m128i second_kept = spread_kept_units(
        kept.data() + next_kept + std::popcount(kept_mask & 0xFF), kept_mask >> 8);
    const __m128i first =
        _mm_blendv_epi8(_mm_cvtepu8_epi16(block), first_kept, _mm_cvtepi8_epi16(of_kept));
    const __m128i second = _mm_blendv_epi8(_mm_cvtepu8_epi16(_mm_srli_si128(block, 8)), second_kept,
                                           _mm_cvtepi8_epi16(_mm_srli_si128(of_kept, 8)));
    // A kept character that is no one unit stops the run, as does a symbol of another kind.
    const unsigned surrogate_mask = mask_of(
        _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(first, surrogate_bits), surrogates),
                        _mm_cmpeq_epi16(_mm_and_si128(second, surrogate_bits), surrogates)));
    const unsigned stops =
        ((mask_of(not_own) & ~kept_mask) | (surrogate_mask & kept_mask)) & 0xFFFF;
    const auto length = static_cast<unsigned>(std::countr_zero(stops | 0x10000));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(first, byte_order));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_shuffle_epi8(second, byte_order));
    out += 2 * length;
    next_kept += static_cast<std::size_t>(std::popcount(kept_mask & ((1u << length) - 1)));
    at += length;
    if (stops != 0) break;
  }
  out_io = out;
  next_kept_io = next_kept;
  return at;
}
#endif

// After a run of kept characters taken from a special symbol of the block of sixteen at
// `at`, ended at `run`: the block goes on from there, or ends where the run does when
// that lies past it.
inline void go_on_after_run(std::size_t run, std::size_t& at, std::size_t& from,
                            unsigned& specials) {
  from = run - at;
  if (from < 16) {
    specials &= ~0u << from;
  } else {
    at = run - 16;
    from = 16;
    specials = 0;
  }
}

// A transcription has a glyph code beyond ASCII every few symbols, nearly all of them
// letters that Latin-1 shares, and a text outside Windows-1252 keeps characters that
// are mostly of two bytes (Cyrillic, Greek). A block of sixteen symbols that holds such
// is gone through by the mask of where they stand: those take their two bytes here, and
// the symbols between them are copied sixteen at a time, each copy reading up to
// sixteen symbols past the block, so the blocks stop 32 symbols before the end.
template <typename Scan>
void encode_utf8_fast(const unsigned char* symbols, std::size_t size, ByteWriter& writer) {
  // The run of kept characters in blocks where the path has a vector register and the
  // processor the instructions.
  const auto two_byte_run = [&](std::size_t end, std::size_t from, bool crlf_line_ends,
                                std::u32string_view kept, std::size_t& next_kept, char*& out) {
#if SCRIBORA_KEPT_BLOCKS
    if (!std::is_same_v<Scan, WordScan> && kept_blocks_run_here())
      from = encode_two_byte_blocks(symbols, end, from, crlf_line_ends, kept, next_kept, out);
#endif
    return encode_two_byte_run(symbols, end, from, crlf_line_ends, kept, next_kept, out);
  };
  // Copies of what the loop changes or reads, which the bytes it stores could
  // otherwise be taken to change.
  char* out = writer.out;
  std::size_t next_kept = writer.next_kept;
  const std::u32string_view kept = writer.kept;
  const bool crlf_line_ends = writer.crlf_line_ends;
  std::size_t at = 0;
  for (; at + 32 <= size; at += 16) {
    if constexpr (Scan::kWholeBlocks) {
      // The room holds each block's stores: 32 symbols before the end, at most
      // kMostBytesPerSymbol bytes for each symbol before have been used.
      at = static_cast<std::size_t>(
          Scan::utf8_form_blocks(symbols + at, symbols + size - 16, crlf_line_ends, out) - symbols);
      if (at + 32 > size) break;
    }
    unsigned specials = Scan::utf8_form_specials(symbols + at, crlf_line_ends);
    std::size_t from = 0;  // the first symbol of the block not written yet
    while (specials != 0) {
      const auto special = static_cast<std::size_t>(std::countr_zero(specials));
      std::memcpy(out, symbols + at + from, 16);
      out += special - from;
      from = special + 1;
      const unsigned char symbol = symbols[at + special];
      if (symbol >= 0xA0) {
        out[0] = static_cast<char>(0xC0 | symbol >> 6);
        out[1] = static_cast<char>(0x80 | (symbol & 0x3F));
        out += 2;
      } else if (is_kept_of_two_bytes(symbol, kept, next_kept)) {
        // The run stops sixteen symbols before the end, so that the block's last copy,
        // from where it ends, still has room.
        go_on_after_run(two_byte_run(size - 16, at + special, crlf_line_ends, kept, next_kept, out),
                        at, from, specials);
        continue;
      } else {
        writer.out = out;
        writer.next_kept = next_kept;
        writer.put_symbol(symbol);
        out = writer.out;
        next_kept = writer.next_kept;
      }
      specials &= specials - 1;
    }
    std::memcpy(out, symbols + at + from, 16);
    out += 16 - from;
  }
  writer.out = out;
  writer.next_kept = next_kept;
  encode_plain(symbols + at, size - at, writer);
}

// The same for UTF-16, where every symbol but kKeptSymbol and 0x80 to 0x9F is the unit
// of its own number, and kept characters of one unit (all but those beyond U+FFFF) are
// written here too.
template <typename Scan>
void encode_utf16_fast(const unsigned char* symbols, std::size_t size, ByteWriter& writer) {
  const bool big_endian = writer.encoding == Encoding::kUtf16BE;
  char* out = writer.out;
  std::size_t next_kept = writer.next_kept;
  const std::u32string_view kept = writer.kept;
  // From a kept character of one unit, the run of such in blocks where the path has a
  // vector register and the processor the instructions; returns where it stopped.
  const auto kept_unit_run = [&]([[maybe_unused]] std::size_t end, std::size_t from,
                                 [[maybe_unused]] std::size_t& next_kept_io,
                                 [[maybe_unused]] char*& out_io) {
#if SCRIBORA_KEPT_BLOCKS
    // A kept character alone among others goes the short way, as a block would cost
    // it more.
    const unsigned char next = symbols[from + 1];
    if (!std::is_same_v<Scan, WordScan> && kept_blocks_run_here() &&
        (next == kKeptSymbol || is_own_unit_in_utf16(next, writer.crlf_line_ends))) {
      from = encode_kept_unit_blocks(symbols, end, from, writer.crlf_line_ends, big_endian, kept,
                                     next_kept_io, out_io);
    }
#endif
    return from;
  };
  std::size_t at = 0;
  for (; at + 32 <= size; at += 16) {
    if constexpr (Scan::kWholeBlocks) {
      at =
          static_cast<std::size_t>(Scan::utf16_form_blocks(symbols + at, symbols + size - 16,
                                                           writer.crlf_line_ends, big_endian, out) -
                                   symbols);
      if (at + 32 > size) break;
    }
    unsigned specials = Scan::utf16_form_specials(symbols + at, writer.crlf_line_ends);
    std::size_t from = 0;  // the first symbol of the block not written yet
    while (specials != 0) {
      const auto special = static_cast<std::size_t>(std::countr_zero(specials));
      Scan::widen(symbols + at + from, big_endian, out);
      out += 2 * (special - from);
      from = special + 1;
      const bool kept_left = symbols[at + special] == kKeptSymbol && next_kept < kept.size();
      const char32_t unit = kept_left ? kept[next_kept] : 0;
      if (kept_left && (unit < 0xD800 || (unit > 0xDFFF && unit <= 0xFFFF))) {
        // The run stops sixteen symbols before the end, so that the block's last
        // widening, from where it ends, still has room.
        const std::size_t run = kept_unit_run(size - 16, at + special, next_kept, out);
        if (run != at + special) {
          go_on_after_run(run, at, from, specials);
          continue;
        }
        ++next_kept;
        out[big_endian ? 1 : 0] = static_cast<char>(unit & 0xFF);
        out[big_endian ? 0 : 1] = static_cast<char>(unit >> 8);
        out += 2;
      } else {
        writer.out = out;
        writer.next_kept = next_kept;
        writer.put_symbol(symbols[at + special]);
        out = writer.out;
        next_kept = writer.next_kept;
      }
      specials &= specials - 1;
    }
    Scan::widen(symbols + at + from, big_endian, out);
    out += 2 * (16 - from);
  }
  writer.out = out;
  writer.next_kept = next_kept;
  encode_plain(symbols + at, size - at, writer);
}

template <typename Scan>
void encode_fast(const unsigned char* symbols, std::size_t size, ByteWriter& writer) {
  if (writer.encoding == Encoding::kUtf8) {
    encode_utf8_fast<Scan>(symbols, size, writer);
  } else {
    encode_utf16_fast<Scan>(symbols, size, writer);
  }
}

#if SCRIBORA_ENCODING_SHUFFLES
SCRIBORA_FOR_SHUFFLES void encode_with_shuffles(const unsigned char* symbols, std::size_t size,
                                                ByteWriter& writer) {
  encode_fast<ShuffleScan>(symbols, size, writer);
}
#endif

// Windows-1252 symbols are their own bytes: copied whole, or with a carriage return
// put before each line feed.
char* copy_windows1252(std::string_view symbols, std::u32string_view kept, std::size_t& next_kept,
                       bool crlf_line_ends, CodecPath path, char* out) {
  char* const start = out;
  if (!crlf_line_ends) {
    std::memcpy(out, symbols.data(), symbols.size());
    out += symbols.size();
  } else {
    out = put_carriage_returns_before_line_feeds(symbols, out, path);
  }
  // The only characters a Windows-1252 text keeps are U+0000 and U+0001, each
  // written back as its byte; without kept characters the copy is the whole work.
  for (char* at = start; next_kept < kept.size() && at < out; ++at) {
    at = static_cast<char*>(std::memchr(at, kKeptSymbol, static_cast<std::size_t>(out - at)));
    if (at == nullptr) break;
    const char32_t code_point = kept[next_kept++];
    if (is_kept_below_0x80(code_point)) *at = static_cast<char>(code_point);
  }
  return out;
}

}  // namespace

Encoder::Encoder(Encoding encoding, bool crlf_line_ends, CodecPath path)
    : encoding_(encoding), crlf_line_ends_(crlf_line_ends), path_(path) {}

void Encoder::encode(std::string_view symbols, std::u32string_view kept, std::size_t& next_kept,
                     std::string& bytes) const {
  const std::size_t start = bytes.size();
  bytes.resize(start + kMostBytesPerSymbol * symbols.size());
  char* const end = encode(symbols, kept, next_kept, bytes.data() + start);
  bytes.resize(static_cast<std::size_t>(end - bytes.data()));
}

char* Encoder::encode(std::string_view symbols, std::u32string_view kept, std::size_t& next_kept,
                      char* out) const {
  if (encoding_ == Encoding::kWindows1252 && path_ != CodecPath::kPlain) {
    return copy_windows1252(symbols, kept, next_kept, crlf_line_ends_, path_, out);
  }
  const auto* source = reinterpret_cast<const unsigned char*>(symbols.data());
  ByteWriter writer{encoding_, crlf_line_ends_, kept, next_kept, out};
  switch (path_) {
    case CodecPath::kPlain:
      encode_plain(source, symbols.size(), writer);
      break;
    case CodecPath::kWords:
      encode_fast<WordScan>(source, symbols.size(), writer);
      break;
    case CodecPath::kVector:
#if SCRIBORA_ENCODING_VECTORS
      encode_fast<VectorScan>(source, symbols.size(), writer);
#else
      encode_plain(source, symbols.size(), writer);
#endif
      break;
    case CodecPath::kShuffles:
#if SCRIBORA_ENCODING_SHUFFLES
      encode_with_shuffles(source, symbols.size(), writer);
#else
      encode_plain(source, symbols.size(), writer);
#endif
      break;
  }
  return writer.out;
}

}  // namespace scribora
