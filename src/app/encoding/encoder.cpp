#include "app/encoding/encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "app/encoding/ascii_runs.h"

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

}  // namespace

Encoder::Encoder(Encoding encoding, bool crlf_line_ends)
    : encoding_(encoding), crlf_line_ends_(crlf_line_ends) {}

void Encoder::encode(std::string_view symbols, std::u32string_view kept, std::size_t& next_kept,
                     std::string& bytes) const {
  const std::size_t start = bytes.size();
  bytes.resize(start + kMostBytesPerSymbol * symbols.size());
  char* const end = encode(symbols, kept, next_kept, bytes.data() + start);
  bytes.resize(static_cast<std::size_t>(end - bytes.data()));
}

char* Encoder::encode(std::string_view symbols, std::u32string_view kept, std::size_t& next_kept,
                      char* out) const {
  if (encoding_ == Encoding::kWindows1252) {
    char* const start = out;
    if (!crlf_line_ends_) {
      std::memcpy(out, symbols.data(), symbols.size());
      out += symbols.size();
    } else {
      for (std::size_t at = 0; at < symbols.size();) {
        const std::size_t line_feed = std::min(symbols.find('\n', at), symbols.size());
        std::memcpy(out, symbols.data() + at, line_feed - at);
        out += line_feed - at;
        if (line_feed == symbols.size()) break;
        std::memcpy(out, "\r\n", 2);
        out += 2;
        at = line_feed + 1;
      }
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
  const bool utf8 = encoding_ == Encoding::kUtf8;
  const bool big_endian = encoding_ == Encoding::kUtf16BE;
  const auto write_character = [&](char32_t code_point) {
    out = utf8 ? write_utf8(code_point, out) : write_utf16(code_point, big_endian, out);
  };
  const auto* source = reinterpret_cast<const unsigned char*>(symbols.data());
  // Writes the symbol at `at` that needs more than its own byte, and moves past it.
  const auto write_symbol = [&](std::size_t& at) {
    const unsigned char symbol = source[at++];
    if (symbol == kKeptSymbol) {
      // Past the last kept character (which a correct caller never reaches), and for
      // anything that is no character, the replacement character stands in.
      char32_t code_point = kReplacementCharacter;
      if (next_kept < kept.size()) {
        if (is_scalar_value(kept[next_kept])) code_point = kept[next_kept];
        ++next_kept;
      }
      write_character(code_point);
    } else if (symbol == '\n' && crlf_line_ends_) {
      write_character('\r');
      write_character('\n');
    } else if (utf8) {
      const Utf8Form& form = kUtf8FormOfByte[symbol];
      std::memcpy(out, form.bytes, 3);
      out += form.length;
    } else {
      write_character(kCodePointOfByte[symbol]);
    }
  };
  std::size_t at = 0;
  if (utf8) {
    // A transcription has a glyph code beyond ASCII every few symbols, so the runs of
    // plain bytes are short: eight symbols are copied at once when all pass as they
    // are, and otherwise each takes its form.
    for (; at + 8 <= symbols.size();) {
      std::uint64_t word;
      std::memcpy(&word, source + at, 8);
      if (!may_stop_run(word, crlf_line_ends_)) {
        std::memcpy(out, source + at, 8);
        out += 8;
        at += 8;
        continue;
      }
      for (const std::size_t end = at + 8; at < end;) {
        const unsigned char symbol = source[at];
        const Utf8Form& form = kUtf8FormOfByte[symbol];
        if (form.length == 0 || (crlf_line_ends_ && symbol == '\n')) {
          write_symbol(at);
          continue;
        }
        std::memcpy(out, form.bytes, 3);
        out += form.length;
        ++at;
      }
    }
  }
  while (at < symbols.size()) {
    const std::size_t run = unchanged_run(source + at, symbols.size() - at, crlf_line_ends_);
    if (utf8) {
      std::memcpy(out, source + at, run);
      out += run;
    } else {
      const std::size_t low_byte = big_endian ? 1 : 0;
      for (std::size_t k = 0; k < run; ++k) {
        out[2 * k + low_byte] = static_cast<char>(source[at + k]);
        out[2 * k + 1 - low_byte] = '\0';
      }
      out += 2 * run;
    }
    at += run;
    if (at == symbols.size()) break;
    write_symbol(at);
  }
  return out;
}

}  // namespace scribora
