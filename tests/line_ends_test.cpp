// Carriage returns taken out before a line feed and put back where they stood, on every
// path the code can take, against the rule a symbol at a time.
#include "app/line_ends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace scribora {
namespace {

using ::scribora::testing::same_bytes;
using ::scribora::testing::shown;

// Every path this processor can take.
std::vector<CodecPath> paths_here() {
  std::vector<CodecPath> paths = {CodecPath::kPlain, CodecPath::kWords, CodecPath::kVector};
  if (shuffles_run_here()) paths.push_back(CodecPath::kShuffles);
  return paths;
}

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

// Takes the carriage returns out of `text` on `path` and puts them back in two calls
// split at `split`, checking both against the rule.
void expect_round_trip(const std::string& text, std::size_t split, CodecPath path) {
  SCOPED_TRACE("path " + std::to_string(static_cast<int>(path)) + ", split at " +
               std::to_string(split));
  const Removed want = removed_one_by_one(text);
  std::string symbols = text;
  std::vector<std::size_t> crlf_line_ends;
  const CarriageReturnsRemoved left =
      remove_carriage_returns(symbols.data(), symbols.size(), crlf_line_ends, path);
  symbols.resize(left.length);
  ASSERT_TRUE(same_bytes(text, symbols, want.symbols));
  const auto line_feeds =
      static_cast<std::size_t>(std::count(symbols.begin(), symbols.end(), '\n'));
  if (left.every_line_end_crlf) {
    // No list, and every line feed had its carriage return.
    ASSERT_TRUE(crlf_line_ends.empty()) << shown(text);
    ASSERT_EQ(want.crlf_line_ends.size(), line_feeds) << shown(text);
  } else {
    ASSERT_EQ(crlf_line_ends, want.crlf_line_ends) << shown(text);
  }

  std::string written(2 * symbols.size() + 1, '\0');
  split = std::min(split, symbols.size());
  const std::string_view first = std::string_view(symbols).substr(0, split);
  const std::string_view second = std::string_view(symbols).substr(split);
  char* end;
  if (left.every_line_end_crlf) {
    end = put_carriage_returns_before_line_feeds(first, written.data(), path);
    end = put_carriage_returns_before_line_feeds(second, end, path);
  } else {
    LineEndCursor cursor{crlf_line_ends};
    end = restore_carriage_returns(first, cursor, written.data());
    end = restore_carriage_returns(second, cursor, end);
  }
  written.resize(static_cast<std::size_t>(end - written.data()));
  EXPECT_TRUE(same_bytes(symbols, written, text));
}

void expect_round_trips(const std::string& text, std::size_t split) {
  static const std::vector<CodecPath> paths = paths_here();
  for (const CodecPath path : paths)
    expect_round_trip(text, split, path);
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
      "\n\r\n",
      std::string(40, 'a') + "\r\n" + std::string(17, 'b') + "\r\n\n" + std::string(33, 'c') + "\r",
  };
  for (const std::string& row : rows) {
    for (std::size_t split = 0; split <= row.size(); ++split)
      expect_round_trips(row, split);
  }
}

// Lines that all end in CR LF, long enough for the blocks of 32, with one line end of
// another kind, a lone carriage return or a zero byte at every place, and the text's
// end there too.
TEST(LineEnds, OneOtherSymbolAtEveryPlaceAmongCrLfLines) {
  std::string lines;
  for (int line = 0; line < 40; ++line)
    lines += std::string(1 + line * 7 % 45, static_cast<char>('a' + line % 26)) + "\r\n";
  lines +=
      "Dies ist eine Zeile.\r\nUnd noch eine, etwas laenger.\r\nKurz\r\n"
      "Die letzte Zeile des Textes, nicht die kuerzeste.\r\n";
  const std::string others[] = {"\n", "\r", "\r\r", "\r\r\n", "\n\n", std::string(1, '\0')};
  for (const std::string& other : others) {
    for (std::size_t at = 0; at <= lines.size(); ++at) {
      std::string text = lines;
      text.insert(at, other);
      expect_round_trips(text, at);
      // The text ends there, after the other symbols.
      expect_round_trips(text.substr(0, at + other.size()), at / 2);
    }
  }
}

// Long texts of short and long lines of every kind, where the symbols go many at a
// time and many carriage returns are out before the end.
TEST(LineEnds, SeededTextsOfEveryKindOfLineEnd) {
  std::mt19937 random(3);
  const char* const pieces[] = {"\r\n", "\n", "\r", "x", "yz", "abcdefghijklmnopq"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int piece = static_cast<int>(random() % 400); piece > 0; --piece)
      text += pieces[random() % std::size(pieces)];
    expect_round_trips(text, text.empty() ? 0 : random() % text.size());
  }
}

// Texts saved with CR LF, lines of 0 to 80 symbols, some with many line ends in a block
// of 32, and now and then a line feed alone or a lone carriage return.
TEST(LineEnds, SeededTextsMostlyOfCrLfLines) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const bool short_lines = round % 3 == 0;
    for (int line = static_cast<int>(random() % 200); line > 0; --line) {
      text += std::string(random() % (short_lines ? 4 : 80), 'e');
      const unsigned kind = random() % 500;
      text += kind == 0 ? "\n" : kind == 1 ? "\r" : "\r\n";
    }
    expect_round_trips(text, text.empty() ? 0 : random() % text.size());
  }
}

}  // namespace
}  // namespace scribora
