// Windows-1252 texts written in other encodings for the tests, by the C library's own
// converter, so that what the tests expect does not come from the program's code.
#ifndef SCRIBORA_TESTS_SYSTEM_TEXT_ENCODINGS_H_
#define SCRIBORA_TESTS_SYSTEM_TEXT_ENCODINGS_H_

#include <iconv.h>

#include <stdexcept>
#include <string>

namespace scribora::system_test {

// `text` converted from the encoding `from` to the encoding `to`, both as iconv names them.
inline std::string converted(const std::string& text, const char* from, const char* to) {
  const iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string result(4 * text.size() + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out = result.data();
  std::size_t out_left = result.size();
  const std::size_t done = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv: " + text);
  result.resize(result.size() - out_left);
  return result;
}

// One way to write a text: the encoding's name for iconv, the tag the console gives
// it, and the byte order mark in front.
struct TextEncoding {
  const char* name;
  const char* iconv_name;
  const char* tag;
  std::string byte_order_mark;
};

inline const TextEncoding kWindows1252{"Windows-1252", "CP1252", "", ""};
inline const TextEncoding kUtf8{"UTF-8", "UTF-8", " (UTF-8)", ""};
inline const TextEncoding kUtf8WithMark{"UTF-8 with a byte order mark", "UTF-8", " (UTF-8)",
                                        "\xEF\xBB\xBF"};
inline const TextEncoding kUtf16LE{"UTF-16LE", "UTF-16LE", " (UTF-16LE)", "\xFF\xFE"};
inline const TextEncoding kUtf16BE{"UTF-16BE", "UTF-16BE", " (UTF-16BE)", "\xFE\xFF"};
inline const TextEncoding kUtf16LEWithoutMark{"UTF-16LE without a byte order mark", "UTF-16LE",
                                              " (UTF-16LE)", ""};
inline const TextEncoding kUtf16BEWithoutMark{"UTF-16BE without a byte order mark", "UTF-16BE",
                                              " (UTF-16BE)", ""};

// The Windows-1252 `text` as a file in `encoding`, byte order mark included.
inline std::string encoded(const std::string& text, const TextEncoding& encoding) {
  return encoding.byte_order_mark + converted(text, "CP1252", encoding.iconv_name);
}

// `text` as UTF-8 from the Windows-1252 it is written in.
inline std::string utf8_of(const std::string& cp1252) {
  return converted(cp1252, "CP1252", "UTF-8");
}

}  // namespace scribora::system_test

#endif  // SCRIBORA_TESTS_SYSTEM_TEXT_ENCODINGS_H_
