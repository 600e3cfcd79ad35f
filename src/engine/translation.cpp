// The full pipeline and the short one, each pass seeing the result of all earlier
// ones, and runs of many lines.
#include "engine/translation.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/fast/fast_pipeline.h"
#include "engine/language.h"
#include "engine/rules/pipeline.h"
#include "engine/text/padded_line.h"

namespace scribora {

void translation(char* working, Language language) {
  engine::PaddedLine line(working);
  std::size_t length = line.length();
  length = engine::run_fast_pipeline(line.symbols(), length, language);
  line.write_back(working, length);
}

void short_pipeline(char* working, Language language) {
  engine::PaddedLine line(working);
  std::size_t length = line.length();
  for (const engine::Pass& pass : engine::pipeline(language)) {
    if (pass.changes_a_single_symbol) length = pass.run(line.symbols(), length, language);
  }
  line.write_back(working, length);
}

// The passes run on several lines at once: no rule reaches across a line feed, the
// l-rules of the vowel shapes stopping at the start of a line, and a line of at most
// one byte gives with the full pipeline what the short one gives. The lines are moved
// to the upper half of the room first, so that no result, at most twice its lines,
// ever overtakes a line not yet read.
std::size_t translate_lines(char* text, std::size_t length, Language language) {
  const char* const lines = text + length;
  std::memmove(text + length, text, length);
  std::vector<char> buffer;
  std::size_t written = 0;
  for (std::size_t start = 0; start < length;) {
    const std::size_t end = engine::chunk_end(lines, start, length);
    const std::size_t count = end - start;
    const std::size_t room = engine::kPaddingBefore + 2 * count + 1 + engine::kPadding;
    if (buffer.size() < room) buffer.assign(room, '\0');
    char* const symbols = buffer.data() + engine::kPaddingBefore;
    std::memcpy(symbols, lines + start, count);
    // Past the terminator the passes read whatever the chunk before left there.
    symbols[count] = '\0';
    std::size_t result = count;
    result = engine::run_fast_pipeline(symbols, result, language);
    std::memcpy(text + written, symbols, result);
    written += result;
    start = end;
  }
  text[written] = '\0';
  return written;
}

std::size_t translate_padded_lines(char* text, std::size_t length, Language language) {
  if (engine::chunk_end(text, 0, length) < length) return translate_lines(text, length, language);
  // The buffer is laid out as a `PaddedLine` lays out its own.
  text[length] = '\0';
  const std::size_t written = engine::run_fast_pipeline(text, length, language);
  text[written] = '\0';
  return written;
}

}  // namespace scribora
