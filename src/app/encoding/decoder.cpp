#include "app/encoding/decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

#include "app/encoding/ascii_runs.h"
#include "app/encoding/blocks.h"
#include "app/encoding/kept_blocks.h"
#include "app/encoding/utf8.h"

#if SCRIBORA_KEPT_BLOCKS
#include <immintrin.h>
#endif

namespace scribora {
namespace {

using namespace characters;

constexpr char32_t kCombiningDiaeresis = 0x0308;

// The letters that a following combining diaeresis joins into one Windows-1252 letter,
// and the letter each becomes.
constexpr char kDiaeresisBases[] = "aeiouyAEIOUY";
constexpr char kWithDiaeresis[] = "\xE4\xEB\xEF\xF6\xFC\xFF\xC4\xCB\xCF\xD6\xDC\x9F";

constexpr std::array<char, 256> diaeresis_letters() {
  std::array<char, 256> letters{};
  for (int k = 0; kDiaeresisBases[k] != '\0'; ++k) {
    letters[static_cast<unsigned char>(kDiaeresisBases[k])] = kWithDiaeresis[k];
  }
  return letters;
}
// The letter with the diaeresis for each base letter, 0 for every other symbol.
constexpr std::array<char, 256> kWithDiaeresisOf = diaeresis_letters();

// Writes decoded symbols straight into room made at the end of `symbols` beforehand,
// as many as the bytes can give at most, and kept characters into room made at the end
// of `kept` when the first comes, a few thousand at a time; what is left unused of
// either is given back at the end.
class SymbolWriter {
 public:
  SymbolWriter(std::string& symbols, std::u32string& kept, std::size_t most)
      : symbols_(symbols), kept_(kept) {
    const std::size_t used = symbols.size();
    symbols.resize(used + most);
    start_ = symbols.data();
    out_ = start_ + used;
  }
  ~SymbolWriter() {
    symbols_.resize(static_cast<std::size_t>(out_ - start_));
    if (kept_out_ != nullptr) kept_.resize(static_cast<std::size_t>(kept_out_ - kept_.data()));
  }
  SymbolWriter(const SymbolWriter&) = delete;
  SymbolWriter& operator=(const SymbolWriter&) = delete;

  // Where the next symbol goes: a fast decoder writes a whole block there, which fits
  // because the block's bytes give at least as many symbols as it writes, and then
  // counts those it keeps.
  char* room() { return out_; }
  void advance(std::size_t count) { out_ += count; }

  // Each writes through a copy of the pointer, which a store of a char could otherwise
  // be taken to change.
  void put_byte(unsigned char byte) {
    char* const out = out_;
    *out = static_cast<char>(byte);
    out_ = out + 1;
  }

  // The symbol of `code_point`. A combining diaeresis joins the letter before it when
  // Windows-1252 has the pair as one letter: that letter is the last symbol, even when
  // a block ended between the two, because the caller keeps the unfinished line.
  void put_character(char32_t code_point) {
    if (code_point == kCombiningDiaeresis && out_ != start_) {
      const char joined = kWithDiaeresisOf[static_cast<unsigned char>(out_[-1])];
      if (joined != 0) {
        out_[-1] = joined;
        return;
      }
    }
    const int byte = windows1252_byte(code_point);
    if (byte == kNoByte) {
      if (kept_out_ == kept_end_) make_kept_room();
      char32_t* const kept_out = kept_out_;
      *kept_out = code_point;
      kept_out_ = kept_out + 1;
      put_byte(static_cast<unsigned char>(kKeptSymbol));
    } else {
      put_byte(static_cast<unsigned char>(byte));
    }
  }

  // Room for at least `least` kept characters (at most kKeptRoom) from where the next
  // goes; a decoder writes them there up to `kept_end()` and then says where it stopped.
  char32_t* kept_room(std::size_t least = 1) {
    if (static_cast<std::size_t>(kept_end_ - kept_out_) < least) make_kept_room();
    return kept_out_;
  }
  char32_t* kept_end() const { return kept_end_; }
  void kept_advance(char32_t* kept_out) { kept_out_ = kept_out; }

 private:
  static constexpr std::size_t kKeptRoom = 4096;

  void make_kept_room() {
    const std::size_t used =
        kept_out_ == nullptr ? kept_.size() : static_cast<std::size_t>(kept_out_ - kept_.data());
    kept_.resize(used + kKeptRoom);
    kept_out_ = kept_.data() + used;
    kept_end_ = kept_.data() + kept_.size();
  }

  std::string& symbols_;
  std::u32string& kept_;
  char* start_;
  char* out_;
  char32_t* kept_out_ = nullptr;
  char32_t* kept_end_ = nullptr;
};

// ---------------------------------------------------------------------------
// One character at a time
// ---------------------------------------------------------------------------

// What a step returns for a sequence that the end of the bytes cuts.
constexpr std::size_t kCutByTheEnd = static_cast<std::size_t>(-1);

// Decodes the UTF-8 character at `at`, or the byte there that starts no complete valid
// sequence, and returns where the next one starts; kCutByTheEnd for the start of a
// valid sequence that the end of the bytes cuts, unless `at_end`.
std::size_t utf8_step(const unsigned char* bytes, std::size_t size, std::size_t at, bool at_end,
                      SymbolWriter& writer) {
  const unsigned char lead = bytes[at];
  if (lead < 0x80) {
    writer.put_character(lead);
    return at + 1;
  }
  const Utf8Read read = read_utf8(bytes + at, size - at);
  if (read.sequence == Sequence::kCut && !at_end) return kCutByTheEnd;
  if (read.sequence == Sequence::kComplete) {
    writer.put_character(read.code_point);
    return at + read.length;
  }
  writer.put_byte(lead);
  return at + 1;
}

// Decodes the UTF-16 unit at `at`, or the surrogate pair there, and returns where the
// next starts; kCutByTheEnd for a high surrogate whose pair the end of the bytes may
// cut, unless `at_end`. An unpaired surrogate is U+FFFD.
std::size_t utf16_step(const unsigned char* bytes, std::size_t size, std::size_t at,
                       bool big_endian, bool at_end, SymbolWriter& writer) {
  const auto unit_at = [&](std::size_t position) -> char32_t {
    const unsigned char first = bytes[position];
    const unsigned char second = bytes[position + 1];
    return static_cast<char32_t>(big_endian ? first << 8 | second : second << 8 | first);
  };
  const char32_t unit = unit_at(at);
  if (is_high_surrogate(unit)) {
    if (at + 4 > size && !at_end) return kCutByTheEnd;
    if (at + 4 <= size && is_low_surrogate(unit_at(at + 2))) {
      writer.put_character(0x10000 + ((unit - 0xD800) << 10) + (unit_at(at + 2) - 0xDC00));
      return at + 4;
    }
    writer.put_character(kReplacementCharacter);
  } else if (is_low_surrogate(unit)) {
    writer.put_character(kReplacementCharacter);
  } else {
    writer.put_character(unit);
  }
  return at + 2;
}

// ---------------------------------------------------------------------------
// The plain decoders
// ---------------------------------------------------------------------------

// Each decodes from `at` to a sequence cut by the end of the bytes and returns how far
// it decoded; at the end of the text (`at_end`) a cut sequence decodes too.

std::size_t decode_utf8_plain(const unsigned char* bytes, std::size_t size, std::size_t at,
                              bool at_end, SymbolWriter& writer) {
  while (at < size) {
    const std::size_t next = utf8_step(bytes, size, at, at_end, writer);
    if (next == kCutByTheEnd) return at;
    at = next;
  }
  return size;
}

// An odd last byte is U+FFFD at the end of the text.
std::size_t decode_utf16_plain(const unsigned char* bytes, std::size_t size, std::size_t at,
                               bool big_endian, bool at_end, SymbolWriter& writer) {
  while (at + 2 <= size) {
    const std::size_t next = utf16_step(bytes, size, at, big_endian, at_end, writer);
    if (next == kCutByTheEnd) return at;
    at = next;
  }
  if (at < size) {
    if (!at_end) return at;
    writer.put_character(kReplacementCharacter);
  }
  return size;
}

// ---------------------------------------------------------------------------
// The fast decoders
// ---------------------------------------------------------------------------

// Each goes block by block: it copies or narrows the characters that are their own
// symbols sixteen at a time, takes the others one by one, and leaves the last bytes,
// fewer than 36, to the plain decoder. The blocks stop that far before the end, so a
// character that starts in one is never cut.

// Decodes the character at `at`, which is not its own symbol, as utf8_step does, but
// takes a character of two bytes (a letter of Latin-1, Cyrillic, Greek) the short way.
std::size_t utf8_fast_step(const unsigned char* bytes, std::size_t size, std::size_t at,
                           bool at_end, SymbolWriter& writer) {
  const unsigned char lead = bytes[at];
  const unsigned char next = bytes[at + 1];
  if (lead < 0xC2 || lead > 0xDF || (next & 0xC0) != 0x80) {
    return utf8_step(bytes, size, at, at_end, writer);
  }
  const auto code_point = static_cast<char32_t>((lead & 0x1F) << 6 | (next & 0x3F));
  if (code_point >= 0xA0 && code_point <= 0xFF) {
    writer.put_byte(static_cast<unsigned char>(code_point));
  } else {
    writer.put_character(code_point);
  }
  return at + 2;
}

// The first bytes of the characters from U+0340 to U+07FF (Greek, Cyrillic, Armenian,
// Hebrew, Arabic and more), of which Windows-1252 has none and none joins the letter
// before it: each is kept.
constexpr unsigned char kFirstKeptLead = 0xCD;
constexpr unsigned char kLastKeptLead = 0xDF;

// Whether the two bytes at `bytes` are such a character.
bool is_kept_of_two_bytes(const unsigned char* bytes) {
  return bytes[0] >= kFirstKeptLead && bytes[0] <= kLastKeptLead && (bytes[1] & 0xC0) == 0x80;
}

// In a text mostly outside Windows-1252 nearly every character is of two bytes and kept,
// with a space or a sign of ASCII between the words: from `at`, which is such a
// character, a run of them and of ASCII is taken here a byte or two at a time, without
// a block's masks and copies, and the run's end returned. Which of the two each is
// selects what is stored rather than which way the code goes, as the words' lengths are
// no pattern a processor could foresee; a character's value is stored in any case, and
// counted only when kept.
std::size_t decode_two_byte_run(const unsigned char* bytes, std::size_t size, std::size_t at,
                                SymbolWriter& writer) {
  char* out = writer.room();
  char32_t* kept = writer.kept_room();
  char32_t* const kept_end = writer.kept_end();
  while (at + 1 < size && kept != kept_end) {
    const unsigned char byte = bytes[at];
    const bool two_bytes = is_kept_of_two_bytes(bytes + at);
    if (!two_bytes && !is_own_symbol_in_utf8(byte)) break;
    *kept = static_cast<char32_t>((byte & 0x1F) << 6 | (bytes[at + 1] & 0x3F));
    kept += two_bytes;
    *out++ = two_bytes ? kKeptSymbol : static_cast<char>(byte);
    at += 1 + static_cast<std::size_t>(two_bytes);
  }
  writer.advance(static_cast<std::size_t>(out - writer.room()));
  writer.kept_advance(kept);
  return at;
}

#if SCRIBORA_KEPT_BLOCKS
SCRIBORA_FOR_KEPT_BLOCKS inline __m128i shuffle_of(const Shuffle& shuffle) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffle.data()));
}

// The same run sixteen bytes at a time, and the letters of Latin-1 among it too (the
// words of a German text in another script keep their umlauts), as long as sixteen bytes
// and the one after them are there; returns where it stopped: at the first byte that is
// none of these, or at a character that the sixteen bytes cut. A block is decoded by
// the masks of its first bytes and continuations: its symbols are its bytes with the
// continuations taken out, a kept character's first byte made kKeptSymbol and a
// letter's its byte; the kept characters' values, worked out at every byte from it and
// the next, are packed from where their first bytes stand.
SCRIBORA_FOR_KEPT_BLOCKS std::size_t decode_two_byte_blocks(const unsigned char* bytes,
                                                            std::size_t size, std::size_t at,
                                                            SymbolWriter& writer) {
  // The room for the kept characters is made before a number of blocks, so that no call
  // to make it comes between them; a block stores two times four values.
  constexpr int kBlocksAtOnce = 64;
  constexpr std::size_t kKeptStoredAtOnce = 8 * kBlocksAtOnce;
  const auto bytes_of = [](int byte) { return _mm_set1_epi8(static_cast<char>(byte)); };
  const auto mask_of = [](__m128i flags) {
    return static_cast<unsigned>(_mm_movemask_epi8(flags));
  };
  // Signed, the bytes from 0x80 are below zero: the continuations below 0xC0 most of all.
  const __m128i above_continuations = bytes_of(0xC0);
  const __m128i below_kept_leads = bytes_of(kFirstKeptLead - 1);
  const __m128i above_kept_leads = bytes_of(kLastKeptLead + 1);
  const __m128i letter_lead_bits = bytes_of(0xFE);
  const __m128i letter_lead = bytes_of(0xC2);
  const __m128i below_letters = bytes_of(0xA0 - 1);
  const __m128i lead_low_bits = bytes_of(0x03);
  const __m128i continuation_bits = bytes_of(0x3F);
  const __m128i kept_symbols = bytes_of(kKeptSymbol);
  // The bits of a character's first byte and its continuation, and what they weigh.
  const __m128i value_bits = _mm_set1_epi16(0x3F1F);
  const __m128i value_weights = _mm_set1_epi16(0x0140);
  char* out = writer.room();
  char32_t* kept = nullptr;
  bool stopped = false;
  while (!stopped && at + 17 <= size) {
    kept = writer.kept_room(kKeptStoredAtOnce);
    for (int count = 0; count < kBlocksAtOnce && at + 17 <= size; ++count) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
      const __m128i kept_leads = _mm_and_si128(_mm_cmpgt_epi8(block, below_kept_leads),
                                               _mm_cmplt_epi8(block, above_kept_leads));
      // The letter a first byte 0xC2 or 0xC3 gives with the next byte, and whether it is one
      // of U+00A0 to U+00FF.
      const __m128i letters = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(block, lead_low_bits), 6),
                                           _mm_and_si128(next, continuation_bits));
      const __m128i letter_leads =
          _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(block, letter_lead_bits), letter_lead),
                        _mm_cmpgt_epi8(letters, below_letters));
      const unsigned continuations = mask_of(_mm_cmplt_epi8(block, above_continuations));
      const unsigned own = mask_of(_mm_cmpgt_epi8(block, kept_symbols));
      const unsigned kept_lead_mask = mask_of(kept_leads);
      const unsigned leads = kept_lead_mask | mask_of(letter_leads);
      // A byte that is none of these, a continuation after no first byte, or a first byte
      // before no continuation stops the run.
      const unsigned stops =
          (~(leads | continuations | own) | (continuations ^ leads << 1)) & 0xFFFF;
      auto length = static_cast<unsigned>(std::countr_zero(stops | 0x10000));
      // A first byte just before the stop, or last in the block, waits.
      length -= (leads << 1) >> length & 1;
      const unsigned within = (1u << length) - 1;

      __m128i symbols = _mm_blendv_epi8(block, letters, letter_leads);
      symbols = _mm_blendv_epi8(symbols, kept_symbols, kept_leads);
      const unsigned symbol_bytes = ~continuations & within;
      const __m128i first_half =
          _mm_shuffle_epi8(symbols, shuffle_of(kPackBytes[symbol_bytes & 0xFF]));
      const __m128i second_half =
          _mm_shuffle_epi8(_mm_srli_si128(symbols, 8), shuffle_of(kPackBytes[symbol_bytes >> 8]));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), first_half);
      out += std::popcount(symbol_bytes & 0xFF);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), second_half);
      out += std::popcount(symbol_bytes >> 8);

      // Each byte and the next as a 16-bit lane, and the value they would make; a kept
      // character's first byte has a continuation after it, so at most four of eight are.
      const __m128i first_values = _mm_maddubs_epi16(
          _mm_and_si128(_mm_unpacklo_epi8(block, next), value_bits), value_weights);
      const __m128i second_values = _mm_maddubs_epi16(
          _mm_and_si128(_mm_unpackhi_epi8(block, next), value_bits), value_weights);
      const unsigned kept_here = kept_lead_mask & within;
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(kept),
          _mm_shuffle_epi8(first_values, shuffle_of(kPackLanesWidened[kept_here & 0xFF])));
      kept += std::popcount(kept_here & 0xFF);
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(kept),
          _mm_shuffle_epi8(second_values, shuffle_of(kPackLanesWidened[kept_here >> 8])));
      kept += std::popcount(kept_here >> 8);
      at += length;
      if (stops != 0) {
        stopped = true;
        break;
      }
    }
    writer.kept_advance(kept);
  }
  writer.advance(static_cast<std::size_t>(out - writer.room()));
  return at;
}
#endif

// A block of sixteen bytes that holds characters beyond ASCII is gone through by the
// mask of where they start: the bytes between them are copied sixteen at a time. A
// character that starts in the block may end three bytes past it, and each copy may
// read sixteen bytes from there, so the blocks stop 36 bytes before the end.
template <typename Scan>
std::size_t decode_utf8_fast(const unsigned char* bytes, std::size_t size, bool at_end,
                             SymbolWriter& writer) {
  // The run of kept characters in blocks where the path has a vector register and the
  // processor the instructions.
  const auto two_byte_run = [&](std::size_t from) {
#if SCRIBORA_KEPT_BLOCKS
    if (!std::is_same_v<Scan, WordScan> && kept_blocks_run_here())
      from = decode_two_byte_blocks(bytes, size, from, writer);
#endif
    return decode_two_byte_run(bytes, size, from, writer);
  };
  std::size_t at = 0;
  while (at + 36 <= size) {
    if constexpr (Scan::kWholeBlocks) {
      char* out = writer.room();
      char* const start = out;
      // Each block reads a byte past it, and the blocks after stop 36 bytes before the end.
      at = static_cast<std::size_t>(Scan::utf8_latin1_blocks(bytes + at, bytes + size - 36, out) -
                                    bytes);
      writer.advance(static_cast<std::size_t>(out - start));
      if (at + 36 > size) break;
    }
    unsigned specials = Scan::utf8_specials(bytes + at);
    std::size_t from = 0;  // the first byte of the block not decoded yet
    while (specials != 0) {
      const auto special = static_cast<std::size_t>(std::countr_zero(specials));
      std::memcpy(writer.room(), bytes + at + from, 16);
      writer.advance(special - from);
      from = (is_kept_of_two_bytes(bytes + at + special)
                  ? two_byte_run(at + special)
                  : utf8_fast_step(bytes, size, at + special, at_end, writer)) -
             at;
      specials &= from < 16 ? ~0u << from : 0;
    }
    if (from < 16) {
      std::memcpy(writer.room(), bytes + at + from, 16);
      writer.advance(16 - from);
      from = 16;
    }
    at += from;
  }
  return decode_utf8_plain(bytes, size, at, at_end, writer);
}

// A block of sixteen units that holds units other than those of their own symbols is
// gone through by their mask: the narrowed units between them are copied. A surrogate
// pair that starts in the block may end one unit past it, so the blocks stop 36 bytes
// before the end.
template <typename Scan>
std::size_t decode_utf16_fast(const unsigned char* bytes, std::size_t size, bool big_endian,
                              bool at_end, SymbolWriter& writer) {
  std::size_t at = 0;
  while (at + 36 <= size) {
    if constexpr (Scan::kWholeBlocks) {
      char* out = writer.room();
      char* const start = out;
      at = static_cast<std::size_t>(
          Scan::utf16_own_blocks(bytes + at, bytes + size - 36, big_endian, out) - bytes);
      writer.advance(static_cast<std::size_t>(out - start));
      if (at + 36 > size) break;
    }
    // The low bytes of the block's units go straight to their place; where the block
    // holds others, a copy of them, with room for a copy from past its last unit, is
    // what is copied between those.
    unsigned specials = Scan::narrow(bytes + at, big_endian, writer.room());
    if (specials == 0) {
      writer.advance(16);
      at += 32;
      continue;
    }
    char low[32];
    std::memcpy(low, writer.room(), 16);
    std::memset(low + 16, 0, 16);
    std::size_t from = 0;  // the first unit of the block not decoded yet
    while (specials != 0) {
      const auto special = static_cast<std::size_t>(std::countr_zero(specials));
      std::memcpy(writer.room(), low + from, 16);
      writer.advance(special - from);
      // A unit that is no surrogate is one character, taken here; a surrogate, by the step.
      const std::size_t unit_at = at + 2 * special;
      const auto unit =
          static_cast<char32_t>(big_endian ? bytes[unit_at] << 8 | bytes[unit_at + 1]
                                           : bytes[unit_at + 1] << 8 | bytes[unit_at]);
      if (unit < 0xD800 || unit > 0xDFFF) {
        writer.put_character(unit);
        from = special + 1;
      } else {
        from = (utf16_step(bytes, size, unit_at, big_endian, at_end, writer) - at) / 2;
      }
      specials &= from < 16 ? ~0u << from : 0;
    }
    if (from < 16) {
      std::memcpy(writer.room(), low + from, 16);
      writer.advance(16 - from);
      from = 16;
    }
    at += 2 * from;
  }
  return decode_utf16_plain(bytes, size, at, big_endian, at_end, writer);
}

#if SCRIBORA_ENCODING_SHUFFLES
SCRIBORA_FOR_SHUFFLES std::size_t decode_with_shuffles(bool utf8, const unsigned char* bytes,
                                                       std::size_t size, bool big_endian,
                                                       bool at_end, SymbolWriter& writer) {
  return utf8 ? decode_utf8_fast<ShuffleScan>(bytes, size, at_end, writer)
              : decode_utf16_fast<ShuffleScan>(bytes, size, big_endian, at_end, writer);
}
#endif

// Decodes `bytes` of a Unicode encoding along `path` and returns how many it decoded,
// the rest being the start of a sequence that their end cuts.
std::size_t decode_unicode(Encoding encoding, CodecPath path, const unsigned char* bytes,
                           std::size_t size, bool at_end, std::string& symbols,
                           std::u32string& kept) {
  const bool utf8 = encoding == Encoding::kUtf8;
  const bool big_endian = encoding == Encoding::kUtf16BE;
  // The most symbols the bytes give; a fast UTF-16 decoder copies sixteen from where
  // the last symbol of a block goes, which may lie past that.
  SymbolWriter writer(symbols, kept, utf8 ? size : size / 2 + 16);
  switch (path) {
    case CodecPath::kPlain:
      return utf8 ? decode_utf8_plain(bytes, size, 0, at_end, writer)
                  : decode_utf16_plain(bytes, size, 0, big_endian, at_end, writer);
    case CodecPath::kWords:
      return utf8 ? decode_utf8_fast<WordScan>(bytes, size, at_end, writer)
                  : decode_utf16_fast<WordScan>(bytes, size, big_endian, at_end, writer);
    case CodecPath::kVector:
#if SCRIBORA_ENCODING_VECTORS
      return utf8 ? decode_utf8_fast<VectorScan>(bytes, size, at_end, writer)
                  : decode_utf16_fast<VectorScan>(bytes, size, big_endian, at_end, writer);
#else
      break;
#endif
    case CodecPath::kShuffles:
#if SCRIBORA_ENCODING_SHUFFLES
      return decode_with_shuffles(utf8, bytes, size, big_endian, at_end, writer);
#else
      break;
#endif
  }
  return utf8 ? decode_utf8_plain(bytes, size, 0, at_end, writer)
              : decode_utf16_plain(bytes, size, 0, big_endian, at_end, writer);
}

// In Windows-1252 every byte is its own symbol but the zero byte and kKeptSymbol itself,
// which are kept as U+0000 and U+0001, as a Unicode text keeps them. Such bytes are
// rare, so the symbols from `from` on are searched for each of the two, and looked at
// one by one only from the first found.
void keep_control_bytes(std::string& symbols, std::size_t from, std::u32string& kept) {
  const std::size_t size = symbols.size() - from;
  const void* const zero = std::memchr(symbols.data() + from, '\0', size);
  const void* const one = std::memchr(symbols.data() + from, kKeptSymbol, size);
  if (zero == nullptr && one == nullptr) return;
  const char* const first = static_cast<const char*>(zero == nullptr  ? one
                                                     : one == nullptr ? zero
                                                                      : std::min(zero, one));
  for (std::size_t at = static_cast<std::size_t>(first - symbols.data()); at < symbols.size();
       ++at) {
    const auto byte = static_cast<unsigned char>(symbols[at]);
    if (!is_kept_below_0x80(byte)) continue;
    kept += static_cast<char32_t>(byte);
    symbols[at] = kKeptSymbol;
  }
}

}  // namespace

Decoder::Decoder(Encoding encoding, CodecPath path) : encoding_(encoding), path_(path) {}

void Decoder::decode(std::string_view bytes, std::string& symbols, std::u32string& kept) {
  if (encoding_ == Encoding::kWindows1252) {
    const std::size_t from = symbols.size();
    symbols += bytes;
    keep_control_bytes(symbols, from, kept);
    return;
  }
  const auto* next = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t size = bytes.size();
  if (held_count_ > 0) {
    // A sequence that starts in the held bytes ends within the next three bytes, so
    // the held bytes and those three decode on their own; the block goes on after
    // what they used.
    unsigned char joined[sizeof held_ + 3];
    const std::size_t taken = size < 3 ? size : 3;
    std::memcpy(joined, held_, held_count_);
    std::memcpy(joined + held_count_, next, taken);
    const std::size_t joined_size = held_count_ + taken;
    const std::size_t decoded =
        decode_unicode(encoding_, path_, joined, joined_size, false, symbols, kept);
    if (decoded < held_count_) {  // the whole block joined the held bytes and is still cut
      held_count_ = joined_size - decoded;
      std::memmove(held_, joined + decoded, held_count_);
      return;
    }
    next += decoded - held_count_;
    size -= decoded - held_count_;
    held_count_ = 0;
  }
  const std::size_t decoded = decode_unicode(encoding_, path_, next, size, false, symbols, kept);
  held_count_ = size - decoded;
  std::memcpy(held_, next + decoded, held_count_);
}

void Decoder::finish(std::string& symbols, std::u32string& kept) {
  if (held_count_ == 0) return;
  decode_unicode(encoding_, path_, held_, held_count_, true, symbols, kept);
  held_count_ = 0;
}

}  // namespace scribora
