#include "app/encoding.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace scribora {
namespace {

// ---------------------------------------------------------------------------
// Windows-1252 and Unicode
// ---------------------------------------------------------------------------

// The characters of the bytes 0x80 to 0x9F, by the windows-1252 index of the WHATWG
// Encoding Standard. The five bytes that index leaves without a character of their own
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number,
// so every byte has a character and every symbol can be written back.
constexpr char32_t kCodePointsFrom0x80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

// Every other byte is the character of the same number.
constexpr std::array<char32_t, 256> code_points_of_bytes() {
  std::array<char32_t, 256> code_points{};
  for (int byte = 0; byte < 256; ++byte) {
    code_points[byte] = byte >= 0x80 && byte < 0xA0 ? kCodePointsFrom0x80[byte - 0x80] : byte;
  }
  return code_points;
}
constexpr std::array<char32_t, 256> kCodePointOfByte = code_points_of_bytes();

// The highest character Windows-1252 has (™, byte 0x99).
constexpr char32_t kHighestWindows1252 = 0x2122;

// The byte of each character from U+0080 to kHighestWindows1252, 0 where Windows-1252
// lacks the character (no character above U+007F has the byte 0).
constexpr std::array<unsigned char, kHighestWindows1252 - 0x7F> bytes_of_code_points() {
  std::array<unsigned char, kHighestWindows1252 - 0x7F> bytes{};
  for (int byte = 0x80; byte < 256; ++byte) {
    bytes[kCodePointOfByte[byte] - 0x80] = static_cast<unsigned char>(byte);
  }
  return bytes;
}
constexpr std::array<unsigned char, kHighestWindows1252 - 0x7F> kByteOfCodePoint =
    bytes_of_code_points();

constexpr int kNoByte = -1;

// The Windows-1252 byte of `code_point`, or kNoByte when it must be kept. U+0001 is
// kept too: its byte is kKeptSymbol, which would otherwise take the next kept character
// when the text is written.
int windows1252_byte(char32_t code_point) {
  if (code_point < 0x80) return code_point == kKeptSymbol ? kNoByte : static_cast<int>(code_point);
  if (code_point > kHighestWindows1252) return kNoByte;
  const unsigned char byte = kByteOfCodePoint[code_point - 0x80];
  return byte == 0 ? kNoByte : byte;
}

constexpr char32_t kReplacementCharacter = 0xFFFD;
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
// as many as the bytes can give at most; what is left unused is given back at the end.
class SymbolWriter {
 public:
  SymbolWriter(std::string& symbols, std::u32string& kept, std::size_t most)
      : symbols_(symbols), kept_(kept) {
    const std::size_t used = symbols.size();
    symbols.resize(used + most);
    start_ = symbols.data();
    out_ = start_ + used;
  }
  ~SymbolWriter() { symbols_.resize(static_cast<std::size_t>(out_ - start_)); }
  SymbolWriter(const SymbolWriter&) = delete;
  SymbolWriter& operator=(const SymbolWriter&) = delete;

  void put_unchanged(const unsigned char* bytes, std::size_t count) {
    std::memcpy(out_, bytes, count);
    out_ += count;
  }

  // Room for `count` symbols, which the caller fills.
  char* take(std::size_t count) {
    char* room = out_;
    out_ += count;
    return room;
  }

  void put_byte(unsigned char byte) { *out_++ = static_cast<char>(byte); }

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
      *out_++ = kKeptSymbol;
      kept_ += code_point;
    } else {
      *out_++ = static_cast<char>(byte);
    }
  }

 private:
  std::string& symbols_;
  std::u32string& kept_;
  char* start_;
  char* out_;
};

// ---------------------------------------------------------------------------
// Runs of ASCII
// ---------------------------------------------------------------------------

// Most of a German text is ASCII, which every encoding here carries unchanged. A run of
// such bytes is found eight bytes at a time and copied whole; the byte-wise test below
// is the rule, the word test only skips ahead where the rule holds for all eight.

// A byte that is its own symbol and its own character in every encoding: ASCII other
// than kKeptSymbol and, when line feeds are written as CR LF, other than the line feed.
bool passes_unchanged(unsigned char byte, bool stop_at_line_feeds) {
  return byte < 0x80 && byte != kKeptSymbol && !(stop_at_line_feeds && byte == '\n');
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Whether one of the eight bytes of `word` may fail passes_unchanged: one is 0x80 or
// above, below 0x02 (the zero byte or kKeptSymbol), or a line feed that must stop.
bool may_stop_run(std::uint64_t word, bool stop_at_line_feeds) {
  std::uint64_t flags = word | ((word - 2 * kEveryByte) & ~word);
  if (stop_at_line_feeds) {
    const std::uint64_t line_feeds_zeroed = word ^ ('\n' * kEveryByte);
    flags |= (line_feeds_zeroed - kEveryByte) & ~line_feeds_zeroed;
  }
  return (flags & kHighBits) != 0;
}

// The length of the run of bytes at `bytes` that pass unchanged.
std::size_t unchanged_run(const unsigned char* bytes, std::size_t size, bool stop_at_line_feeds) {
  std::size_t length = 0;
  for (; length + 8 <= size; length += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + length, 8);
    if (may_stop_run(word, stop_at_line_feeds)) break;
  }
  while (length < size && passes_unchanged(bytes[length], stop_at_line_feeds))
    ++length;
  return length;
}

// ---------------------------------------------------------------------------
// UTF-8
// ---------------------------------------------------------------------------

// A sequence at some position of UTF-8 bytes.
enum class Sequence {
  kComplete,  // a whole valid sequence
  kCut,       // the start of a valid sequence that the end of the bytes cuts
  kInvalid,   // not the start of a valid sequence
};

struct Utf8Read {
  Sequence sequence;
  std::size_t length;   // for kComplete
  char32_t code_point;  // for kComplete
};

// Reads the sequence that starts with the byte at `bytes`, 0x80 or above, by the strict
// rules: no overlong form, no surrogate, nothing above U+10FFFF.
Utf8Read read_utf8(const unsigned char* bytes, std::size_t size) {
  const unsigned char lead = bytes[0];
  std::size_t length;
  char32_t code_point;
  // The second byte's range is narrower than 0x80..0xBF after the leads where the
  // full range would allow an overlong form, a surrogate or a character too high.
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {Sequence::kInvalid, 0, 0};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k == size) return {Sequence::kCut, 0, 0};
    const unsigned char low = k == 1 ? second_low : 0x80;
    const unsigned char high = k == 1 ? second_high : 0xBF;
    if (bytes[k] < low || bytes[k] > high) return {Sequence::kInvalid, 0, 0};
    code_point = (code_point << 6) | (bytes[k] & 0x3F);
  }
  return {Sequence::kComplete, length, code_point};
}

// Decodes UTF-8 `bytes` up to a sequence cut by their end and returns how many bytes
// it decoded; at the end of the text (`at_end`) a cut sequence decodes too. A byte
// that starts no complete valid sequence is its own Windows-1252 symbol.
std::size_t decode_utf8(const unsigned char* bytes, std::size_t size, bool at_end,
                        std::string& symbols, std::u32string& kept) {
  SymbolWriter writer(symbols, kept, size);
  std::size_t at = 0;
  while (at < size) {
    const std::size_t run = unchanged_run(bytes + at, size - at, false);
    writer.put_unchanged(bytes + at, run);
    at += run;
    if (at == size) break;
    if (bytes[at] < 0x80) {  // kKeptSymbol or the zero byte
      writer.put_character(bytes[at]);
      ++at;
      continue;
    }
    const Utf8Read read = read_utf8(bytes + at, size - at);
    if (read.sequence == Sequence::kCut && !at_end) return at;
    if (read.sequence == Sequence::kComplete) {
      writer.put_character(read.code_point);
      at += read.length;
    } else {
      writer.put_byte(bytes[at]);
      ++at;
    }
  }
  return size;
}

// ---------------------------------------------------------------------------
// UTF-16
// ---------------------------------------------------------------------------

bool is_high_surrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Whether the four UTF-16 units in `word` all pass unchanged; `high_bytes` marks the
// bytes of the word that hold their high bytes. Those must be zero, and where they are
// zero the low bytes follow the rule for a byte.
bool four_unchanged_units(std::uint64_t word, std::uint64_t high_bytes) {
  if ((word & high_bytes) != 0) return false;
  return !may_stop_run(word | (high_bytes & 2 * kEveryByte), false);
}

// Decodes UTF-16 `bytes` up to a unit or surrogate pair cut by their end and returns
// how many bytes it decoded; at the end of the text (`at_end`) those decode too.
std::size_t decode_utf16(const unsigned char* bytes, std::size_t size, bool big_endian, bool at_end,
                         std::string& symbols, std::u32string& kept) {
  SymbolWriter writer(symbols, kept, size / 2 + 1);
  const std::size_t low_byte = big_endian ? 1 : 0;
  const std::size_t high_byte = 1 - low_byte;
  const bool byte_order_of_host = big_endian == (std::endian::native == std::endian::big);
  const std::uint64_t high_bytes = byte_order_of_host ? 0xFF00FF00FF00FF00 : 0x00FF00FF00FF00FF;
  const auto unit_at = [&](std::size_t at) -> char32_t {
    return static_cast<char32_t>(bytes[at + high_byte] << 8 | bytes[at + low_byte]);
  };
  std::size_t at = 0;
  while (at + 2 <= size) {
    // ASCII units are copied low byte by low byte, four at a time where they can be.
    std::size_t run_end = at;
    for (; run_end + 8 <= size; run_end += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + run_end, 8);
      if (!four_unchanged_units(word, high_bytes)) break;
    }
    while (run_end + 2 <= size && bytes[run_end + high_byte] == 0 &&
           passes_unchanged(bytes[run_end + low_byte], false)) {
      run_end += 2;
    }
    if (run_end > at) {
      const std::size_t run = (run_end - at) / 2;
      char* room = writer.take(run);
      for (std::size_t k = 0; k < run; ++k) {
        room[k] = static_cast<char>(bytes[at + 2 * k + low_byte]);
      }
      at = run_end;
      continue;
    }
    const char32_t unit = unit_at(at);
    if (is_high_surrogate(unit)) {
      if (at + 4 > size && !at_end) return at;
      if (at + 4 <= size && is_low_surrogate(unit_at(at + 2))) {
        writer.put_character(0x10000 + ((unit - 0xD800) << 10) + (unit_at(at + 2) - 0xDC00));
        at += 4;
        continue;
      }
      writer.put_character(kReplacementCharacter);
    } else if (is_low_surrogate(unit)) {
      writer.put_character(kReplacementCharacter);
    } else {
      writer.put_character(unit);
    }
    at += 2;
  }
  if (at < size) {  // one byte of a unit
    if (!at_end) return at;
    writer.put_character(kReplacementCharacter);
  }
  return size;
}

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

bool is_scalar_value(char32_t code_point) {
  return code_point <= 0x10FFFF && !(code_point >= 0xD800 && code_point <= 0xDFFF);
}

}  // namespace

// ---------------------------------------------------------------------------
// Names, detection and byte order marks
// ---------------------------------------------------------------------------

const char* encoding_name(Encoding encoding) {
  switch (encoding) {
    case Encoding::kWindows1252:
      return "Windows-1252";
    case Encoding::kUtf8:
      return "UTF-8";
    case Encoding::kUtf16LE:
      return "UTF-16LE";
    case Encoding::kUtf16BE:
      return "UTF-16BE";
  }
  return "Windows-1252";
}

std::string_view byte_order_mark(Encoding encoding) {
  switch (encoding) {
    case Encoding::kWindows1252:
      return "";
    case Encoding::kUtf8:
      return "\xEF\xBB\xBF";
    case Encoding::kUtf16LE:
      return "\xFF\xFE";
    case Encoding::kUtf16BE:
      return "\xFE\xFF";
  }
  return "";
}

DetectedEncoding detect_encoding(std::string_view start) {
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kUtf16LE, Encoding::kUtf16BE}) {
    const std::string_view mark = byte_order_mark(encoding);
    if (start.substr(0, mark.size()) == mark) return {encoding, mark.size()};
  }
  const std::string_view window = start.substr(0, kDetectionWindow);
  const auto* bytes = reinterpret_cast<const unsigned char*>(window.data());
  bool multi_byte_seen = false;
  std::size_t at = 0;
  while (at < window.size()) {
    at += unchanged_run(bytes + at, window.size() - at, false);
    if (at == window.size()) break;
    if (bytes[at] < 0x80) {  // the zero byte or U+0001, ASCII too
      ++at;
      continue;
    }
    const Utf8Read read = read_utf8(bytes + at, window.size() - at);
    // A sequence cut by the end of the window is no evidence against UTF-8, but it is
    // not a whole multi-byte sequence the window holds either.
    if (read.sequence == Sequence::kCut) break;
    if (read.sequence == Sequence::kInvalid) return {Encoding::kWindows1252, 0};
    multi_byte_seen = true;
    at += read.length;
  }
  return {multi_byte_seen ? Encoding::kUtf8 : Encoding::kWindows1252, 0};
}

// ---------------------------------------------------------------------------
// Decoder
// ---------------------------------------------------------------------------

namespace {

// Decodes `bytes` of a Unicode encoding and returns how many it decoded, the rest
// being the start of a sequence that their end cuts.
std::size_t decode_unicode(Encoding encoding, const unsigned char* bytes, std::size_t size,
                           bool at_end, std::string& symbols, std::u32string& kept) {
  if (encoding == Encoding::kUtf8) return decode_utf8(bytes, size, at_end, symbols, kept);
  return decode_utf16(bytes, size, encoding == Encoding::kUtf16BE, at_end, symbols, kept);
}

}  // namespace

Decoder::Decoder(Encoding encoding) : encoding_(encoding) {}

void Decoder::decode(std::string_view bytes, std::string& symbols, std::u32string& kept) {
  if (encoding_ == Encoding::kWindows1252) {
    symbols += bytes;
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
        decode_unicode(encoding_, joined, joined_size, false, symbols, kept);
    if (decoded < held_count_) {  // the whole block joined the held bytes and is still cut
      held_count_ = joined_size - decoded;
      std::memmove(held_, joined + decoded, held_count_);
      return;
    }
    next += decoded - held_count_;
    size -= decoded - held_count_;
    held_count_ = 0;
  }
  const std::size_t decoded = decode_unicode(encoding_, next, size, false, symbols, kept);
  held_count_ = size - decoded;
  std::memcpy(held_, next + decoded, held_count_);
}

void Decoder::finish(std::string& symbols, std::u32string& kept) {
  if (held_count_ == 0) return;
  decode_unicode(encoding_, held_, held_count_, true, symbols, kept);
  held_count_ = 0;
}

// ---------------------------------------------------------------------------
// Encoder
// ---------------------------------------------------------------------------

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
    if (!crlf_line_ends_) {
      std::memcpy(out, symbols.data(), symbols.size());
      return out + symbols.size();
    }
    for (std::size_t at = 0; at < symbols.size();) {
      const std::size_t line_feed = std::min(symbols.find('\n', at), symbols.size());
      std::memcpy(out, symbols.data() + at, line_feed - at);
      out += line_feed - at;
      if (line_feed == symbols.size()) break;
      std::memcpy(out, "\r\n", 2);
      out += 2;
      at = line_feed + 1;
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
