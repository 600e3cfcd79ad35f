#include "app/encoding/encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "app/encoding/blocks.h"
#include "app/line_ends.h"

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

// A transcription has a glyph code beyond ASCII every few symbols, nearly all of them
// letters that Latin-1 shares, and a text outside Windows-1252 keeps characters that
// are mostly of two bytes (Cyrillic, Greek). A block of sixteen symbols that holds such
// is gone through by the mask of where they stand: those take their two bytes here, and
// the symbols between them are copied sixteen at a time, each copy reading up to
// sixteen symbols past the block, so the blocks stop 32 symbols before the end.
template <typename Scan>
void encode_utf8_fast(const unsigned char* symbols, std::size_t size, ByteWriter& writer) {
  // Copies of what the loop changes or reads, which the bytes it stores could
  // otherwise be taken to change.
  char* out = writer.out;
  std::size_t next_kept = writer.next_kept;
  const std::u32string_view kept = writer.kept;
  const bool crlf_line_ends = writer.crlf_line_ends;
  std::size_t at = 0;
  for (; at + 32 <= size; at += 16) {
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
        const std::size_t run = encode_two_byte_run(symbols, size - 16, at + special,
                                                    crlf_line_ends, kept, next_kept, out);
        // The block ends where the run does when that lies past it.
        from = run - at;
        if (from < 16) {
          specials &= ~0u << from;
        } else {
          at = run - 16;
          from = 16;
          specials = 0;
        }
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
  std::size_t at = 0;
  for (; at + 32 <= size; at += 16) {
    unsigned specials = Scan::utf16_form_specials(symbols + at, writer.crlf_line_ends);
    std::size_t from = 0;  // the first symbol of the block not written yet
    for (; specials != 0; specials &= specials - 1) {
      const auto special = static_cast<std::size_t>(std::countr_zero(specials));
      Scan::widen(symbols + at + from, big_endian, out);
      out += 2 * (special - from);
      from = special + 1;
      const bool kept_left = symbols[at + special] == kKeptSymbol && next_kept < kept.size();
      const char32_t unit = kept_left ? kept[next_kept] : 0;
      if (kept_left && (unit < 0xD800 || (unit > 0xDFFF && unit <= 0xFFFF))) {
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
  }
  return writer.out;
}

}  // namespace scribora
