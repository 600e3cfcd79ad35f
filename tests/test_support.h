// Helpers for the engine tests: Windows-1252 text written as UTF-8 in the source,
// readable failure messages, and runs of single passes or of the pipeline up to a pass.
#ifndef SCRIBORA_TESTS_TEST_SUPPORT_H_
#define SCRIBORA_TESTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/language.h"
#include "engine/rules/pipeline.h"

namespace scribora::testing {

using Pass = engine::PassFunction;

// The Windows-1252 bytes of a UTF-8 text. Characters that Windows-1252 lacks fail the test.
std::string cp1252(std::string_view utf8);

// `bytes` quoted, with every byte outside printable ASCII written as \xHH.
std::string shown(std::string_view bytes);

// `characters` as U+XXXX, one after the other, or "(none)".
std::string shown_characters(std::u32string_view characters);

// Seeded lines of up to `most` pieces of the symbols the rule tables name, half of them
// ending in a line feed; the same seed gives the same lines.
std::vector<std::string> generated_lines(unsigned seed, int count, int most);

// The lines of the committed real text: bench/prose.txt and examples/input.txt.
std::vector<std::string> real_lines();

// Runs `pass` alone on `input`, in a buffer of exactly twice its length plus the terminator.
std::string run_pass(Pass pass, std::string_view input, Language language);

// Runs the pipeline of `language` from its first pass through `last`.
std::string through(Pass last, std::string_view input, Language language);

// The passes of `language` run one by one, each alone on what the one before gave: what
// the fast path must give.
std::string stepwise(std::string_view input, Language language);

// What the program writes for one line: the full pipeline for two or more bytes,
// the short pipeline otherwise.
std::string transcribe(std::string_view input, Language language);

// Both languages, for the checks that hold in each.
inline constexpr Language kBothLanguages[] = {Language::kGerman, Language::kEnglish};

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

// `through(last, ·, ·)` and `run_pass(pass, ·, ·)` as functions of the input and the language.
inline auto pipeline_through(Pass last) {
  return
      [last](std::string_view input, Language language) { return through(last, input, language); };
}
inline auto pass_alone(Pass pass) {
  return
      [pass](std::string_view input, Language language) { return run_pass(pass, input, language); };
}

// The languages in which a row holds: both for a `Case`, its own for a `SettingCase`.
inline std::vector<Language> languages_of(const Case&) {
  return {Language::kGerman, Language::kEnglish};
}
inline std::vector<Language> languages_of(const SettingCase& row) {
  return {row.language};
}

}  // namespace scribora::testing

// Checks one row: `result`, what running on cp1252(row.input) gave, must be cp1252(row.expected).
#define EXPECT_ROW(what, row, result)                                                             \
  EXPECT_TRUE(::scribora::testing::same_bytes(::scribora::testing::cp1252((row).input), (result), \
                                              ::scribora::testing::cp1252((row).expected)))       \
      << (what)

// Checks every row of `rows` in each language in which it holds: `run`, given the
// Windows-1252 input and the language, must give the expected bytes.
#define EXPECT_ROWS(what, rows, run)                                                     \
  for (const auto& row : (rows)) {                                                       \
    for (const ::scribora::Language language : ::scribora::testing::languages_of(row)) { \
      EXPECT_ROW((what), row, (run)(::scribora::testing::cp1252(row.input), language))   \
          << " in " << ::scribora::language_name(language);                              \
    }                                                                                    \
  }

#endif  // SCRIBORA_TESTS_TEST_SUPPORT_H_
