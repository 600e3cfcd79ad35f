// Helpers for the engine tests: Windows-1252 text written as UTF-8 in the source,
// readable failure messages, and runs of single passes or of the pipeline up to a pass.
#ifndef SCRIBORA_TESTS_TEST_SUPPORT_H_
#define SCRIBORA_TESTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/language.h"

namespace scribora::testing {

using Pass = void (*)(char*);

// The Windows-1252 bytes of a UTF-8 text. Characters that Windows-1252 lacks fail the test.
std::string cp1252(std::string_view utf8);

// `bytes` quoted, with every byte outside printable ASCII written as \xHH.
std::string shown(std::string_view bytes);

// The passes of the full pipeline in this build's language, in their order.
std::vector<Pass> pipeline();

// Runs `pass` alone on `input`, in a buffer of exactly twice its length plus the terminator.
std::string run_pass(Pass pass, std::string_view input);

// Runs the pipeline of this build's language from its first pass through `last`.
std::string through(Pass last, std::string_view input);

// What the program writes for one line: the full pipeline for two or more bytes,
// the short pipeline otherwise.
std::string transcribe(std::string_view input);

// Success when `got` equals `want`; otherwise a message with the input and both results shown.
::testing::AssertionResult same_bytes(std::string_view input, std::string_view got,
                                      std::string_view want);

// One row of a table: UTF-8 text in, the expected text out.
struct Case {
  const char* input;
  const char* expected;
};

// Short names for the language of a row.
inline constexpr Language G = Language::kGerman;
inline constexpr Language E = Language::kEnglish;

// A row that holds in one language setting only.
struct SettingCase {
  Language language;
  const char* input;
  const char* expected;
};

// `through(last, ·)` and `run_pass(pass, ·)` as functions of the input alone.
inline auto pipeline_through(Pass last) {
  return [last](std::string_view input) { return through(last, input); };
}
inline auto pass_alone(Pass pass) {
  return [pass](std::string_view input) { return run_pass(pass, input); };
}

// Whether a row holds in this build's language setting.
inline bool holds_here(const Case&) {
  return true;
}
inline bool holds_here(const SettingCase& row) {
  return row.language == kLanguage;
}

}  // namespace scribora::testing

// Checks one row: `result`, what running on cp1252(row.input) gave, must be cp1252(row.expected).
#define EXPECT_ROW(what, row, result)                                                             \
  EXPECT_TRUE(::scribora::testing::same_bytes(::scribora::testing::cp1252((row).input), (result), \
                                              ::scribora::testing::cp1252((row).expected)))       \
      << (what)

// Checks every row of `rows` that holds in this build's language: `run`, given the
// Windows-1252 input, must give the expected bytes.
#define EXPECT_ROWS(what, rows, run)                                        \
  for (const auto& row : (rows)) {                                          \
    if (!::scribora::testing::holds_here(row)) continue;                    \
    EXPECT_ROW((what), row, (run)(::scribora::testing::cp1252(row.input))); \
  }

#endif  // SCRIBORA_TESTS_TEST_SUPPORT_H_
