// The line checks of the fuzzers must catch what they look for; a check that never
// fires would let every fuzzing run pass.
#include "line_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_run.h"
#include "engine/language.h"

namespace {

using scribora::kPerLineLimit;
using scribora::Language;
using scribora::checks::broken_rule;
using scribora::checks::kBytesNeverInTheOutput;
using scribora::checks::line_from_bytes;
using scribora::checks::Pipeline;
using scribora::checks::transcribe;

// Copies the bytes 32 to 126 as they are and writes the rest as a backslash, x and two capital hex
// digits, so a failure message shows a line feed as \x0A.
std::string escaped(const std::string& bytes) {
  std::string text;
  // Read as unsigned, since a negative char would be widened and 0xE4 could print as FFFFFFE4.
  for (unsigned char byte : bytes) {
    if (byte >= 32 && byte < 127) {
      text += static_cast<char>(byte);
    } else {
      // Room for the four characters of one escape and the terminating zero.
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      text += code;
    }
  }
  return text;
}

// A result that keeps every rule is accepted.
TEST(LineChecks, AcceptTranscriptionsThatKeepTheRules) {
  const struct {
    std::string line, result;
  } rows[] = {
      {"Schiffe und Boote\n", "Cif2Be & bOBotE\n"},
      {"\xE4\xE4\n", "M\xE4M\xE4\n"},  // twice the length without the line feed
      {"\xE4\xE4", "M\xE4M\xE4"},      // exactly twice the length
      {"und", "&"},
      {"\n", "\n"},
      {"", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(broken_rule(row.line, row.result), nullptr)
        << "line " << escaped(row.line) << ", result " << escaped(row.result);
  }
}

// Each result is one byte too long: 5 against 4, 1 against 0 for the empty line, and 7 against 6
// where the line feed counts on both sides.
TEST(LineChecks, CatchGrowthPastTwiceTheLength) {
  EXPECT_NE(broken_rule("ab", "abcde"), nullptr);
  EXPECT_NE(broken_rule("", "a"), nullptr);
  EXPECT_NE(broken_rule("\xE4\xE4\n", "M\xE4M\xE4\nx\n"), nullptr);
}

// All three results are well within the six bytes that a line of three may grow to, so length
// cannot be what refuses them.
TEST(LineChecks, CatchALostOrMovedFinalLineFeed) {
  EXPECT_NE(broken_rule("ab\n", "ab"), nullptr);
  EXPECT_NE(broken_rule("ab\n", ""), nullptr);
  EXPECT_NE(broken_rule("ab\n", "a\nb"), nullptr);
}

// Exactly the listed bytes are refused, wherever they stand; every other byte passes.
TEST(LineChecks, CatchExactlyTheBytesThatNeverReachTheOutput) {
  const std::string_view never = kBytesNeverInTheOutput;
  for (int byte = 1; byte < 256; ++byte) {
    // Three bytes against a line of three, so growth plays no part and the verdict turns on the
    // last byte.
    const std::string result = std::string("ab") + static_cast<char>(byte);
    const bool refused = never.find(static_cast<char>(byte)) != std::string::npos;
    EXPECT_EQ(broken_rule("abc", result) != nullptr, refused)
        << "byte " << escaped(result.substr(2));
  }
}

// The line feed behind the zero byte is lost with the rest, so the first line comes back without
// one.
TEST(LineChecks, TakeTheLineUpToTheFirstZeroByteAndThePerLineLimit) {
  const std::vector<std::uint8_t> with_zero = {'a', 'b', 0, 'c', '\n'};
  EXPECT_EQ(line_from_bytes(with_zero.data(), with_zero.size()), "ab");
  // Parentheses ask for a count and a value; braces would ask for a list of two elements.
  const std::vector<std::uint8_t> long_line(kPerLineLimit + 5, 'a');
  EXPECT_EQ(line_from_bytes(long_line.data(), long_line.size()), std::string(kPerLineLimit, 'a'));
}

// The last two rows send the same one-byte line through both pipelines and expect the same two
// bytes.
TEST(LineChecks, TranscribeThroughTheChosenPipeline) {
  EXPECT_EQ(transcribe("Schiffe Boote\n", Pipeline::kFull, Language::kGerman), "Cif2Be bOBotE\n");
  EXPECT_EQ(transcribe("a", Pipeline::kShort, Language::kGerman), "Ya");
  EXPECT_EQ(transcribe("\xC4", Pipeline::kShort, Language::kGerman), "M\xE4");
  EXPECT_EQ(transcribe("\xC4", Pipeline::kFull, Language::kGerman), "M\xE4");
}

}  // namespace
