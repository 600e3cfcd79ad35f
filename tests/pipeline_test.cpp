// What holds for every line: the pass order, the short pipeline, the growth bound,
// the line feed, the bytes that never reach the output, and independence of lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fast/fast_pipeline.h"
#include "engine/translation.h"
#include "line_checks.h"
#include "test_support.h"

namespace scribora::testing {
namespace {

constexpr unsigned kSeed = 20261218;

// Lines of prose length, lines across several blocks of 64 symbols, and lines too
// long for the engine's buffer on the stack.
TEST(Pipeline, TranslationRunsEveryPassInOrder) {
  std::vector<std::string> lines = generated_lines(kSeed, 2000, 30);
  for (const std::string& line : generated_lines(kSeed + 5, 500, 150))
    lines.push_back(line);
  for (const std::string& line : generated_lines(kSeed + 6, 4, 12000))
    lines.push_back(line);
  for (const Language language : kBothLanguages) {
    for (const std::string& line : lines) {
      if (line.size() < 2) continue;
      EXPECT_TRUE(same_bytes(line, transcribe(line, language), stepwise(line, language)))
          << language_name(language);
    }
  }
}

TEST(Pipeline, ShortPipelineGivesWhatTheFullOneGives) {
  for (const Language language : kBothLanguages) {
    EXPECT_TRUE(same_bytes("", transcribe("", language), stepwise("", language)));
    for (int byte = 1; byte < 256; ++byte) {
      const std::string line(1, static_cast<char>(byte));
      EXPECT_TRUE(same_bytes(line, transcribe(line, language), stepwise(line, language)))
          << language_name(language);
    }
  }
}

// What `translate_lines` makes of `text`, in a buffer of exactly the room it asks for.
std::string translated_lines(const std::string& text, Language language) {
  std::vector<char> buffer(translate_lines_room(text.size()));
  std::copy(text.begin(), text.end(), buffer.begin());
  const std::size_t length = translate_lines(buffer.data(), text.size(), language);
  EXPECT_EQ(buffer[length], '\0') << shown(text);
  return std::string(buffer.data(), length);
}

// Many lines at once give what each line gives on its own, whatever stands before a
// line: a line start is where every look-back stops.
TEST(Pipeline, TranslateLinesGivesWhatEachLineGives) {
  const std::vector<std::string> lines = generated_lines(kSeed + 7, 3000, 40);
  const std::vector<std::string> fixed = {"G8\n", "leha\n", "\n", "a", "wl\n", "ehe"};
  for (const Language language : kBothLanguages) {
    std::string text;
    std::string want;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // A line without its line feed can only be the last of a text.
      const std::string& line = lines[i];
      if (!line.empty() && line.back() == '\n') {
        text += line;
        want += transcribe(line, language);
      }
      if (i % 37 == 0 || i + 1 == lines.size()) {
        EXPECT_TRUE(same_bytes(text, translated_lines(text, language), want));
        text.clear();
        want.clear();
      }
    }
    std::string all_fixed;
    for (const std::string& line : fixed) {
      all_fixed += line;
      want += transcribe(line, language);
    }
    EXPECT_TRUE(same_bytes(all_fixed, translated_lines(all_fixed, language), want));
  }
}

// What `translate_padded_lines` makes of `text`, in a buffer of exactly the room it asks
// for whose bytes but the zero ones before the text are all `fill`.
std::string translated_padded_lines(const std::string& text, char fill, Language language) {
  std::vector<char> buffer(padded_lines_room(text.size()), fill);
  std::fill_n(buffer.begin(), engine::kPaddingBefore, '\0');
  char* const lines = buffer.data() + engine::kPaddingBefore;
  std::copy(text.begin(), text.end(), lines);
  const std::size_t length = translate_padded_lines(lines, text.size(), language);
  EXPECT_EQ(lines[length], '\0') << shown(text);
  return std::string(lines, length);
}

// Lines transcribed where they stand give what `translate_lines` gives, whatever the
// buffer held: one chunk, one line longer than a chunk (with its line feed or without),
// and lines over several chunks.
TEST(Pipeline, TranslatePaddedLinesGivesWhatTranslateLinesGives) {
  std::string many;
  for (const std::string& line : generated_lines(kSeed + 8, 6000, 40))
    if (!line.empty() && line.back() == '\n') many += line;
  std::string long_line = many;
  std::replace(long_line.begin(), long_line.end(), '\n', ' ');
  ASSERT_GT(long_line.size(), 4 * engine::kChunkSymbols);
  const std::vector<std::string> texts = {
      "",   "a",       "leha\n",         many.substr(0, many.find('\n', 5000) + 1),
      many, long_line, long_line + '\n', "G8\n" + long_line};
  for (const Language language : kBothLanguages) {
    for (const std::string& text : texts) {
      const std::string want = translated_lines(text, language);
      for (const char fill : {'\0', 'e', '\xE4', '\n'}) {
        EXPECT_TRUE(
            same_bytes(text.substr(0, 40), translated_padded_lines(text, fill, language), want))
            << text.size() << " symbols, buffer filled with " << int{fill} << ", "
            << language_name(language);
      }
    }
  }
}

// Each umlaut gains its marker and each vowel at most one carrier, and the
// contractions only shorten.
TEST(Pipeline, NeverMoreThanTwiceTheEnteringLength) {
  std::vector<std::string> lines = generated_lines(kSeed + 1, 3000, 40);
  lines.push_back(cp1252("ääääää"));
  lines.push_back(cp1252("aeaeaeae ÄÖÜ"));
  for (const Language language : kBothLanguages) {
    for (const std::string& line : lines) {
      std::string working = line;
      for (const engine::Pass& pass : engine::pipeline(language)) {
        working = run_pass(pass.run, working, language);
        EXPECT_LE(working.size(), 2 * line.size()) << shown(line) << " became " << shown(working);
      }
    }
  }
}

TEST(Pipeline, TheLineFeedStaysTheLastSymbol) {
  for (const Language language : kBothLanguages) {
    for (const std::string& line : generated_lines(kSeed + 2, 3000, 40)) {
      if (line.empty() || line.back() != '\n') continue;
      const std::string result = transcribe(line, language);
      ASSERT_FALSE(result.empty()) << shown(line);
      EXPECT_EQ(result.back(), '\n') << shown(line) << " became " << shown(result);
      EXPECT_EQ(result.find('\n'), result.size() - 1) << shown(line) << " became " << shown(result);
    }
  }
}

TEST(Pipeline, NoByteThatNeverReachesTheOutput) {
  const std::string_view never = checks::kBytesNeverInTheOutput;
  for (const Language language : kBothLanguages) {
    for (const std::string& line : generated_lines(kSeed + 3, 3000, 40)) {
      const std::string result = transcribe(line, language);
      EXPECT_EQ(result.find_first_of(never), std::string::npos)
          << shown(line) << " became " << shown(result);
    }
  }
}

// The engine keeps nothing from one line to the next.
TEST(Pipeline, ALineDoesNotDependOnTheLineBefore) {
  const std::vector<std::string> lines = generated_lines(kSeed + 4, 500, 40);
  for (const Language language : kBothLanguages) {
    std::vector<std::string> alone;
    for (const std::string& line : lines)
      alone.push_back(transcribe(line, language));
    for (std::size_t i = 1; i < lines.size(); ++i) {
      transcribe(lines[i - 1] + lines[i - 1], language);
      EXPECT_TRUE(same_bytes(lines[i], transcribe(lines[i], language), alone[i]));
    }
  }
}

}  // namespace
}  // namespace scribora::testing
