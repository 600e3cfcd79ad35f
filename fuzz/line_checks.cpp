/*
 * Turns arbitrary bytes into one line, runs it through the engine in a working buffer and holds
 * the result against rules that need no expected text. The check entry point does this once for
 * German and once for English, and the first broken rule ends the process with a report in hex.
 * The helpers keep no state between calls, so one line's outcome does not depend on the lines
 * checked before it.
 */
#include "line_checks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/batch_run.h"
#include "engine/language.h"
#include "engine/text/symbols.h"
#include "engine/translation.h"

namespace scribora::checks {
namespace {

constexpr engine::SymbolSet kNeverInTheOutput{kBytesNeverInTheOutput};

std::string hex(const std::string& bytes) {
  std::string text;
  // Two hex digits, the space and the terminator.
  char pair[4];
  for (char byte : bytes) {
    // Without the cast, a byte such as 0x84 could be sign-extended to FFFFFF84 where char is
    // signed, and the cut to three characters would show FFF.
    std::snprintf(pair, sizeof pair, "%02X ", static_cast<unsigned char>(byte));
    text += pair;
  }
  return text.empty() ? "(empty)" : text;
}

[[noreturn]] void fail(const std::string& rule, const std::string& line,
                       const std::string& result) {
  std::fprintf(stderr,
               "line check failed: %s\n  line (%zu bytes):   %s\n  result (%zu bytes): %s\n",
               rule.c_str(), line.size(), hex(line).c_str(), result.size(), hex(result).c_str());
  std::abort();
}

}  // namespace

bool holds_a_byte_never_in_the_output(const std::string& text) {
  for (char symbol : text) {
    if (kNeverInTheOutput.contains(symbol)) return true;
  }
  return false;
}

std::string line_from_bytes(const std::uint8_t* data, std::size_t size) {
  const void* zero = std::memchr(data, 0, size);
  if (zero != nullptr) {
    size = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data);
  }
  if (size > kPerLineLimit) size = kPerLineLimit;
  return std::string(reinterpret_cast<const char*>(data), size);
}

std::string transcribe(const std::string& line, Pipeline pipeline, Language language) {
  // A line of 3 bytes gets 7: 6 for the text at its longest and 1 for the terminator.
  const std::unique_ptr<char[]> working(new char[2 * line.size() + 1]);
  std::memcpy(working.get(), line.c_str(), line.size() + 1);
  if (pipeline == Pipeline::kShort) {
    short_pipeline(working.get(), language);
  } else {
    translation(working.get(), language);
  }
  return working.get();
}

const char* broken_rule(const std::string& line, const std::string& result) {
  // An empty line must stay empty, since twice 0 is 0.
  if (result.size() > 2 * line.size()) return "more than twice as long as the line";
  if (!line.empty() && line.back() == '\n' && (result.empty() || result.back() != '\n')) {
    return "the final line feed is no longer the last byte";
  }
  if (holds_a_byte_never_in_the_output(result)) {
    return "a byte that never reaches the output is present";
  }
  return nullptr;
}

void check_line(const std::uint8_t* data, std::size_t size) {
  const std::string line = line_from_bytes(data, size);
  const bool short_line = line.size() <= 1;
  for (const Language language : {Language::kGerman, Language::kEnglish}) {
    const std::string result =
        transcribe(line, short_line ? Pipeline::kShort : Pipeline::kFull, language);
    if (const char* rule = broken_rule(line, result)) fail(rule, line, result);
    // A lone line feed counts as a short line too, so it goes through both pipelines.
    if (!short_line) continue;
    const std::string full = transcribe(line, Pipeline::kFull, language);
    if (full != result) {
      fail("the short pipeline and the full one disagree; the full one gives " + hex(full), line,
           result);
    }
  }
}

}  // namespace scribora::checks
