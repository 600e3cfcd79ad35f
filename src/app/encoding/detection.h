// How the encoding of a text is decided from its start.
#ifndef SCRIBORA_APP_ENCODING_DETECTION_H_
#define SCRIBORA_APP_ENCODING_DETECTION_H_

#include <cstddef>
#include <string_view>

#include "app/encoding/names.h"

namespace scribora {

// How much of a text the detection looks at, from its first byte that is not ASCII.
inline constexpr std::size_t kDetectionWindow = 64 * 1024;

// The longest head of ASCII the detection waits past: a text whose first such bytes
// are all ASCII is Windows-1252.
inline constexpr std::size_t kLongestAsciiHead = 64 * 1024 * 1024;

// Where the first byte of `bytes` from `from` on stands that is not ASCII text: 0x80 or
// above, or the zero byte (which no ASCII text holds, but each character of ASCII
// does in UTF-16); npos when there is none.
std::size_t first_not_ascii(std::string_view bytes, std::size_t from = 0);

struct DetectedEncoding {
  Encoding encoding;
  // The bytes of the byte order mark at the start, 0 when there is none.
  std::size_t bom_length;
};

// Decides the encoding of a text from `start`, the text from its first byte through
// kDetectionWindow bytes from its first byte that is not ASCII, the window (the whole
// text when it is shorter; bytes beyond are not looked at). A byte order mark decides;
// otherwise, in this order:
// - UTF-16LE when the zero bytes of the window all stand at odd offsets of the text and
//   fill at least one in eight of the odd offsets up to the window's end; UTF-16BE, the
//   same with even offsets. Windows-1252 and UTF-8 text has no zero byte in normal use,
//   and the offsets of the ASCII head count, so that a stray zero byte after a line of
//   ASCII is no UTF-16; each line feed byte of the window must also be one of a UTF-16
//   line feed in that byte order, and a text that ends within the window must have
//   an even number of bytes;
// - UTF-8 when the window is valid UTF-8 (a sequence cut by its end counts as valid,
//   but not as a multi-byte sequence it holds) and holds at least one multi-byte
//   sequence;
// - otherwise Windows-1252, which is also what a text of ASCII alone is.
// The caller decodes the whole text, its head too, in the encoding decided.
DetectedEncoding detect_encoding(std::string_view start);

// The byte order mark of `encoding` ("" for Windows-1252).
std::string_view byte_order_mark(Encoding encoding);

}  // namespace scribora

#endif  // SCRIBORA_APP_ENCODING_DETECTION_H_
