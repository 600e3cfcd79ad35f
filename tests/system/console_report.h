// The console report of the program, built from its messages, and comparisons of
// bytes that show where they differ: what every system test checks a run against.
#ifndef SCRIBORA_TESTS_SYSTEM_CONSOLE_REPORT_H_
#define SCRIBORA_TESTS_SYSTEM_CONSOLE_REPORT_H_

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "program_run.h"

namespace scribora::system_test {

// ---------------------------------------------------------------------------
// Bytes that pass through unchanged
// ---------------------------------------------------------------------------

// The full stop is a byte that no pass rewrites, so a line of full stops comes out
// as it went in, and its length sets exactly how much of a limit it takes.
inline std::string dots(std::size_t count) {
  return std::string(count, '.');
}

// `count` lines of `length` full stops, each with its line feed.
inline std::string dot_lines(std::size_t count, std::size_t length) {
  std::string lines;
  lines.reserve(count * (length + 1));
  for (std::size_t i = 0; i < count; ++i)
    lines += dots(length) + '\n';
  return lines;
}

// ---------------------------------------------------------------------------
// The console report, built from the program's messages
// ---------------------------------------------------------------------------

// The elapsed time varies from run to run; the report is compared with this in its place.
inline const std::string kTimePlaceholder = "<seconds>";
inline const std::string kPausePrompt = "Press any key to continue . . . \n";

template <class... Values>
inline std::string format(const char* pattern, Values... values) {
  const int size = std::snprintf(nullptr, 0, pattern, values...);
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, pattern, values...);
  return text;
}

inline bool german_build() {
  return std::string(SCRIBORA_BANNER_LANGUAGE) == "German";
}

// The banner and the progress line, each followed by an empty line.
inline std::string start() {
  return std::string("SCRIBORA | Version 1.0 | ") + SCRIBORA_BANNER_LANGUAGE + "\n\n" +
         "Translating...\n\n";
}

// `tag` names the encoding after the file name when it is not Windows-1252, as " (UTF-8)".
inline std::string read_success(int input_characters, const std::string& tag = "") {
  return format("Translating %d character(s) from input.txt%s was successful.\n", input_characters,
                tag.c_str());
}

// From the read report to the final pause, after output.txt was written.
inline std::string report(int input_characters, int output_length, const std::string& tag = "") {
  return read_success(input_characters, tag) +
         format("Writing %d character(s) to output.txt%s was successful.\n\n", output_length,
                tag.c_str()) +
         format("Length of old string: %d\n", input_characters) +
         format("Length of new string: %d\n", output_length) +
         format("Amount of new character(s): %d\n\n", output_length - input_characters) +
         "Translated in " + kTimePlaceholder + " seconds.\n\n\n" + kPausePrompt;
}

inline std::string before_translation_warning(int excess, int line_number) {
  return format(
      "WARNING:\n%d character(s) too much (before translation) in line %d.\n"
      "Maximum amount of characters allowed for one line: 10'000 (before translation)\n\n\n",
      excess, line_number);
}

inline std::string after_translation_warning(int line_number, int excess, int allowed) {
  return format(
      "WARNING:\nMaximum amount of total characters reached on line %d:\n"
      "%d character(s) too much (after translation) in line %d.\n\n"
      "Maximum amount of characters allowed for this line: %d (after translation)\n\n\n",
      line_number, excess, line_number, allowed);
}

// The warning, the pause, the cleared console (which writes nothing when standard output
// is no terminal), the progress line, the warning again and the lines appended.
inline std::string limit_stop(const std::string& warning, int line_number) {
  return warning + kPausePrompt + "Translating...\n\n" + warning +
         format("Translated till line %d:\n\n", line_number - 1);
}

// The console text with the elapsed time, when it has the form of one, replaced by the
// placeholder; any other form stays and makes the comparison fail.
inline std::string without_time(const std::string& console) {
  const std::string before = "Translated in ";
  const std::string after = " seconds.\n";
  std::string result = console;
  for (std::size_t at = result.find(before); at != std::string::npos;
       at = result.find(before, at + 1)) {
    // Digits, a point and three digits.
    const std::size_t from = at + before.size();
    std::size_t end = from;
    while (end < result.size() && std::isdigit(static_cast<unsigned char>(result[end])))
      ++end;
    const bool whole_number = end > from;
    const bool three_decimals = end + 4 <= result.size() && result[end] == '.' &&
                                std::isdigit(static_cast<unsigned char>(result[end + 1])) &&
                                std::isdigit(static_cast<unsigned char>(result[end + 2])) &&
                                std::isdigit(static_cast<unsigned char>(result[end + 3]));
    if (whole_number && three_decimals && result.compare(end + 4, after.size(), after) == 0)
      result.replace(from, end + 4 - from, kTimePlaceholder);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Comparing bytes
// ---------------------------------------------------------------------------

inline std::string escaped(const std::string& bytes) {
  std::string text;
  for (const char byte : bytes) {
    const unsigned char code = static_cast<unsigned char>(byte);
    if (byte == '\n') {
      text += "\\n";
    } else if (byte == '\\' || byte == '"') {
      text += std::string("\\") + byte;
    } else if (code < 0x20 || code >= 0x7F) {
      text += format("\\x%02X", code);
    } else {
      text += byte;
    }
  }
  return text;
}

// Equal bytes, or where they first differ; short texts are shown whole.
inline testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  constexpr std::size_t kShownWhole = 2000;
  constexpr std::size_t kContext = 40;
  std::size_t first = 0;
  while (first < actual.size() && first < expected.size() && actual[first] == expected[first]) {
    ++first;
  }
  auto failure = testing::AssertionFailure();
  failure << "sizes " << actual.size() << " (actual) and " << expected.size()
          << " (expected), first difference at byte " << first << "\n";
  if (actual.size() <= kShownWhole && expected.size() <= kShownWhole) {
    return failure << "  actual:   \"" << escaped(actual) << "\"\n"
                   << "  expected: \"" << escaped(expected) << "\"";
  }
  const std::size_t from = first > kContext ? first - kContext : 0;
  return failure << "  actual:   \"" << escaped(actual.substr(from, 2 * kContext)) << "\"\n"
                 << "  expected: \"" << escaped(expected.substr(from, 2 * kContext)) << "\"";
}

inline void expect_ended(const RunResult& run, int exit_status) {
  EXPECT_FALSE(run.hung) << "the run did not end";
  ASSERT_TRUE(run.exited) << "a signal ended the run";
  EXPECT_EQ(run.exit_status, exit_status);
  EXPECT_TRUE(same_bytes(run.errors, "")) << "standard error";
}

// Exit status, the whole console text and output.txt (absent when nullopt).
inline void expect_run(const RunResult& run, int exit_status, const std::string& console,
                       const std::optional<std::string>& output) {
  expect_ended(run, exit_status);
  EXPECT_TRUE(same_bytes(without_time(run.console), console)) << "console";
  ASSERT_EQ(run.output.has_value(), output.has_value()) << "output.txt present";
  if (output) {
    EXPECT_TRUE(same_bytes(*run.output, *output)) << "output.txt";
  }
}

}  // namespace scribora::system_test

#endif  // SCRIBORA_TESTS_SYSTEM_CONSOLE_REPORT_H_
