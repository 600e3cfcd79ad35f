#include "app/encoding/decoder.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "app/encoding/ascii_runs.h"
#include "app/encoding/utf8.h"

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
// UTF-8
// ---------------------------------------------------------------------------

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

// Decodes `bytes` of a Unicode encoding and returns how many it decoded, the rest
// being the start of a sequence that their end cuts.
std::size_t decode_unicode(Encoding encoding, const unsigned char* bytes, std::size_t size,
                           bool at_end, std::string& symbols, std::u32string& kept) {
  if (encoding == Encoding::kUtf8) return decode_utf8(bytes, size, at_end, symbols, kept);
  return decode_utf16(bytes, size, encoding == Encoding::kUtf16BE, at_end, symbols, kept);
}

// Whether one of the eight bytes of `word` is below 0x02.
bool has_control_byte(std::uint64_t word) {
  return ((word - 2 * kEveryByte) & ~word & kHighBits) != 0;
}

// In Windows-1252 every byte is its own symbol but the zero byte and kKeptSymbol itself,
// which are kept as U+0000 and U+0001, as a Unicode text keeps them. Such bytes are
// rare, so the symbols from `from` on are looked at eight at a time.
void keep_control_bytes(std::string& symbols, std::size_t from, std::u32string& kept) {
  std::size_t at = from;
  for (; at + 8 <= symbols.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, symbols.data() + at, 8);
    if (has_control_byte(word)) break;
  }
  for (; at < symbols.size(); ++at) {
    const auto byte = static_cast<unsigned char>(symbols[at]);
    if (!is_kept_below_0x80(byte)) continue;
    kept += static_cast<char32_t>(byte);
    symbols[at] = kKeptSymbol;
  }
}

}  // namespace

Decoder::Decoder(Encoding encoding) : encoding_(encoding) {}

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

}  // namespace scribora
