// The full pipeline and the short one, each pass seeing the result of all earlier
// ones, and runs of many lines.
#include "engine/translation.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "engine/language.h"
#include "engine/padded_line.h"
#include "engine/pipeline.h"

namespace scribora {

void translation(char* working, Language language) {
  engine::PaddedLine line(working);
  std::size_t length = line.length();
  for (const engine::Pass& pass : engine::pipeline(language))
    length = pass.run(line.symbols(), length, language);
  line.write_back(working, length);
}

void translation(char* working) {
  translation(working, kBuiltLanguage);
}

void short_pipeline(char* working, Language language) {
  engine::PaddedLine line(working);
  std::size_t length = line.length();
  for (const engine::Pass& pass : engine::pipeline(language)) {
    if (pass.changes_a_single_symbol) length = pass.run(line.symbols(), length, language);
  }
  line.write_back(working, length);
}

void short_pipeline(char* working) {
  short_pipeline(working, kBuiltLanguage);
}

// The lines are moved to the upper half of the room first, so that no result,
// at most twice its line, ever overtakes a line not yet read.
std::size_t translate_lines(char* text, std::size_t length, Language language) {
  const char* const lines = text + length;
  std::memmove(text + length, text, length);
  std::string line;
  std::size_t written = 0;
  for (std::size_t start = 0; start < length;) {
    const void* feed = std::memchr(lines + start, '\n', length - start);
    const std::size_t end =
        feed == nullptr ? length
                        : static_cast<std::size_t>(static_cast<const char*>(feed) - lines) + 1;
    line.assign(lines + start, end - start);
    line.resize(2 * line.size());
    if (end - start > 1) {
      translation(line.data(), language);
    } else {
      short_pipeline(line.data(), language);
    }
    const std::size_t result = std::strlen(line.c_str());
    std::memcpy(text + written, line.data(), result);
    written += result;
    start = end;
  }
  text[written] = '\0';
  return written;
}

namespace engine {

void run_alone(PassFunction pass, char* working, Language language) {
  PaddedLine line(working);
  line.write_back(working, pass(line.symbols(), line.length(), language));
}

}  // namespace engine
}  // namespace scribora
