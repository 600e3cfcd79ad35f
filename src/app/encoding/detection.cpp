#include "app/encoding/detection.h"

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

DetectedEncoding detect_encoding(std::string_view start) {
  using namespace characters;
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

}  // namespace scribora
