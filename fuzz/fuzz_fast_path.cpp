// Holds the fast path against the passes run one by one: the input, up to its
// first zero byte, as a text of lines, goes through `translate_lines` and each of
// its lines through `translation` (or the short pipeline), in both languages; each
// must give exactly what the passes give one by one, line by line. Any difference
// aborts with the line in hex.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/rules/pipeline.h"
#include "engine/translation.h"

namespace {

using scribora::Language;

std::string one_by_one(const std::string& line, Language language) {
  std::vector<char> buffer(2 * line.size() + 1, '\0');
  std::memcpy(buffer.data(), line.data(), line.size());
  for (const scribora::engine::Pass& pass : scribora::engine::pipeline(language))
    scribora::engine::run_alone(pass.run, buffer.data(), language);
  return buffer.data();
}

std::string fast_line(const std::string& line, Language language) {
  std::vector<char> buffer(2 * line.size() + 1, '\0');
  std::memcpy(buffer.data(), line.data(), line.size());
  if (line.size() > 1) {
    scribora::translation(buffer.data(), language);
  } else {
    scribora::short_pipeline(buffer.data(), language);
  }
  return buffer.data();
}

[[noreturn]] void fail(const char* what, const std::string& text, Language language) {
  std::fprintf(stderr, "%s differs from the passes one by one in %s on:\n", what,
               scribora::language_name(language));
  for (char byte : text)
    std::fprintf(stderr, "%02X ", static_cast<unsigned char>(byte));
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const void* zero = std::memchr(data, 0, size);
  if (zero != nullptr)
    size = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data);
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const Language language : {Language::kGerman, Language::kEnglish}) {
    std::string want;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t feed = text.find('\n', start);
      const std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
      const std::string line = text.substr(start, end - start);
      const std::string expected = one_by_one(line, language);
      if (fast_line(line, language) != expected) fail("translation", line, language);
      want += expected;
      start = end;
    }
    // Exactly the room translate_lines asks for, so that AddressSanitizer sees a write past it.
    std::vector<char> buffer(scribora::translate_lines_room(text.size()));
    std::memcpy(buffer.data(), text.data(), text.size());
    const std::size_t length = scribora::translate_lines(buffer.data(), text.size(), language);
    if (std::string(buffer.data(), length) != want || buffer[length] != '\0')
      fail("translate_lines", text, language);
    // The same where the lines stand, in a buffer whose other bytes hold a vowel.
    std::vector<char> padded(scribora::padded_lines_room(text.size()), 'e');
    std::fill_n(padded.begin(), scribora::engine::kPaddingBefore, '\0');
    char* const lines = padded.data() + scribora::engine::kPaddingBefore;
    std::memcpy(lines, text.data(), text.size());
    const std::size_t padded_length =
        scribora::translate_padded_lines(lines, text.size(), language);
    if (std::string(lines, padded_length) != want || lines[padded_length] != '\0')
      fail("translate_padded_lines", text, language);
  }
  return 0;
}
