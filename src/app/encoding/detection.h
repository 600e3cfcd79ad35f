// How the encoding of a text is decided from its start.
#ifndef SCRIBORA_APP_ENCODING_DETECTION_H_
#define SCRIBORA_APP_ENCODING_DETECTION_H_

#include <cstddef>
#include <string_view>

#include "app/encoding/names.h"

namespace scribora {

// How much of the start of a text the detection looks at.
inline constexpr std::size_t kDetectionWindow = 64 * 1024;

struct DetectedEncoding {
  Encoding encoding;
  // The bytes of the byte order mark at the start, 0 when there is none.
  std::size_t bom_length;
};

// Decides the encoding of a text from `start`, its first kDetectionWindow bytes (the
// whole text when it is shorter; bytes beyond the window are not looked at): a byte
// order mark decides; otherwise UTF-8 when the window is valid UTF-8 (a sequence cut by
// the end of the window counts as valid, but not as a multi-byte sequence it holds) and
// holds at least one multi-byte sequence; otherwise Windows-1252.
DetectedEncoding detect_encoding(std::string_view start);

// The byte order mark of `encoding` ("" for Windows-1252).
std::string_view byte_order_mark(Encoding encoding);

}  // namespace scribora

#endif  // SCRIBORA_APP_ENCODING_DETECTION_H_
