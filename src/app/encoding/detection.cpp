#include "app/encoding/detection.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "app/encoding/ascii_runs.h"
#include "app/encoding/utf8.h"

namespace scribora {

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

std::size_t first_not_ascii(std::string_view bytes, std::size_t from) {
  using namespace characters;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = from;
  // Eight bytes at a time while none is 0x80 or above or the zero byte.
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + at, 8);
    if (((word | ((word - kEveryByte) & ~word)) & kHighBits) != 0) break;
  }
  for (; at < bytes.size(); ++at) {
    if (data[at] == 0 || data[at] >= 0x80) return at;
  }
  return std::string_view::npos;
}

namespace {

// UTF-16 whose zero bytes, the high bytes of its characters below U+0100, all stand at
// odd offsets of the text (little-endian) or all at even ones (big-endian), and fill
// at least one in eight of those offsets up to the end of the window, which begins at
// `window_start`: the ASCII head before it holds no zero byte, but its offsets count,
// so that a stray zero byte after a line of ASCII is no UTF-16. Each line feed byte of
// the window must be one of a line feed in that byte order too (0A 00 from an even
// offset, 00 0A), which a stray zero byte in a text of lines seldom fakes; and a text
// that ends within the window (`whole_text`) must have whole units.
std::optional<Encoding> utf16_by_zero_bytes(std::string_view window, std::size_t window_start,
                                            bool whole_text) {
  // Nearly every text has no zero byte at all.
  if (std::memchr(window.data(), '\0', window.size()) == nullptr) return std::nullopt;
  if (whole_text && (window_start + window.size()) % 2 != 0) return std::nullopt;
  std::size_t zeros_at[2] = {0, 0};  // by the parity of their offset in the text
  // Whether every line feed byte is the low byte of a unit U+000A, little- or big-endian.
  bool line_feeds_fit[2] = {true, true};
  for (std::size_t at = 0; at < window.size(); ++at) {
    if (window[at] == '\0') ++zeros_at[(window_start + at) % 2];
    if (window[at] != '\n') continue;
    const bool even = (window_start + at) % 2 == 0;
    // The end of the window may cut a unit, but not the end of the text.
    const bool zero_after = at + 1 == window.size() ? !whole_text : window[at + 1] == '\0';
    const bool zero_before = at > 0 && window[at - 1] == '\0';
    line_feeds_fit[0] = line_feeds_fit[0] && even && zero_after;
    line_feeds_fit[1] = line_feeds_fit[1] && !even && zero_before;
  }
  const std::size_t odd_offsets = (window_start + window.size()) / 2;
  const std::size_t even_offsets = window_start + window.size() - odd_offsets;
  if (zeros_at[0] == 0 && zeros_at[1] > 0 && 8 * zeros_at[1] >= odd_offsets && line_feeds_fit[0]) {
    return Encoding::kUtf16LE;
  }
  if (zeros_at[1] == 0 && zeros_at[0] > 0 && 8 * zeros_at[0] >= even_offsets && line_feeds_fit[1]) {
    return Encoding::kUtf16BE;
  }
  return std::nullopt;
}

// Whether the window is valid UTF-8 that holds at least one multi-byte sequence.
bool is_utf8_beyond_ascii(std::string_view window) {
  using namespace characters;
  const auto* bytes = reinterpret_cast<const unsigned char*>(window.data());
  bool multi_byte_seen = false;
  std::size_t at = 0;
  while (at < window.size()) {
    at += unchanged_run(bytes + at, window.size() - at, false);
    // In a text mostly outside Windows-1252 nearly every character is of two bytes: a
    // first byte of two before a continuation is always a whole valid sequence, and a
    // run of such characters is gone over without the full reading.
    while (at + 1 < window.size() && bytes[at] >= 0xC2 && bytes[at] <= 0xDF &&
           (bytes[at + 1] & 0xC0) == 0x80) {
      multi_byte_seen = true;
      at += 2;
    }
    if (at == window.size()) break;
    if (bytes[at] < 0x80) {  // the zero byte or U+0001, ASCII too
      ++at;
      continue;
    }
    const Utf8Read read = read_utf8(bytes + at, window.size() - at);
    // A sequence cut by the end of the window is no evidence against UTF-8, but it is
    // not a whole multi-byte sequence the window holds either.
    if (read.sequence == Sequence::kCut) break;
    if (read.sequence == Sequence::kInvalid) return false;
    multi_byte_seen = true;
    at += read.length;
  }
  return multi_byte_seen;
}

}  // namespace

DetectedEncoding detect_encoding(std::string_view start) {
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kUtf16LE, Encoding::kUtf16BE}) {
    const std::string_view mark = byte_order_mark(encoding);
    if (start.substr(0, mark.size()) == mark) return {encoding, mark.size()};
  }
  const std::size_t window_start = first_not_ascii(start);
  if (window_start == std::string_view::npos) return {Encoding::kWindows1252, 0};
  const std::string_view window = start.substr(window_start, kDetectionWindow);
  const bool whole_text = window.size() < kDetectionWindow;
  if (const std::optional<Encoding> utf16 = utf16_by_zero_bytes(window, window_start, whole_text)) {
    return {*utf16, 0};
  }
  return {is_utf8_beyond_ascii(window) ? Encoding::kUtf8 : Encoding::kWindows1252, 0};
}

}  // namespace scribora
