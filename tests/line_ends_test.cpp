// Carriage returns taken out before a line feed and put back where they stood.
#include "app/line_ends.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace scribora {
namespace {

using ::scribora::testing::same_bytes;

struct Removed {
  std::string symbols;
  std::vector<std::size_t> crlf_line_ends;
};

// The rule, a symbol at a time.
Removed removed_one_by_one(const std::string& text) {
  Removed removed;
  std::size_t line_feeds = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      removed.crlf_line_ends.push_back(line_feeds);
      continue;
    }
    line_feeds += text[at] == '\n';
    removed.symbols += text[at];
  }
  return removed;
}

// Takes the carriage returns out of `text` and puts them back in two calls split at
// `split`, checking both against the rule.
void expect_round_trip(const std::string& text, std::size_t split) {
  const Removed want = removed_one_by_one(text);
  std::string symbols = text;
  std::vector<std::size_t> crlf_line_ends;
  symbols.resize(remove_carriage_returns(symbols.data(), symbols.size(), crlf_line_ends));
  ASSERT_TRUE(same_bytes(text, symbols, want.symbols));
  ASSERT_EQ(crlf_line_ends, want.crlf_line_ends) << ::scribora::testing::shown(text);

  std::string written(2 * symbols.size() + 1, '\0');
  LineEndCursor cursor{crlf_line_ends};
  split = std::min(split, symbols.size());
  char* end =
      restore_carriage_returns(std::string_view(symbols).substr(0, split), cursor, written.data());
  end = restore_carriage_returns(std::string_view(symbols).substr(split), cursor, end);
  written.resize(static_cast<std::size_t>(end - written.data()));
  EXPECT_TRUE(same_bytes(symbols, written, text)) << "split at " << split;
}

TEST(LineEnds, CarriageReturnsBeforeLineFeedsGoAndComeBack) {
  const std::string rows[] = {
      "",
      "no line end",
      "eine\nZeile\n",
      "eine\r\nZeile\r\n",
      "\r\n\r\n\r\n",
      "gemischt\n\r\n\n\r\nx",
      "ein \r allein\r",
      "\r\r\n\n\r",
      std::string(40, 'a') + "\r\n" + std::string(17, 'b') + "\r\n\n" + std::string(33, 'c') + "\r",
  };
  for (const std::string& row : rows) {
    for (std::size_t split = 0; split <= row.size(); ++split)
      expect_round_trip(row, split);
  }
}

// Long texts of short and long lines of every kind, where the symbols go sixteen at a
// time and many carriage returns are out before the end.
TEST(LineEnds, SeededTextsOfEveryKindOfLineEnd) {
  std::mt19937 random(3);
  const char* const pieces[] = {"\r\n", "\n", "\r", "x", "yz", "abcdefghijklmnopq"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int piece = static_cast<int>(random() % 400); piece > 0; --piece)
      text += pieces[random() % std::size(pieces)];
    expect_round_trip(text, text.empty() ? 0 : random() % text.size());
  }
}

}  // namespace
}  // namespace scribora
