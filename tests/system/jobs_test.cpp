// The filter on several threads: blocks of lines transcribed side by side and written
// in their order give byte for byte what one thread gives.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console_report.h"
#include "program_run.h"
#include "text_encodings.h"

namespace scribora::system_test {
namespace {

// The symbols the filter hands the engine at once, as the block edges fall.
constexpr std::size_t kBlockSymbols = 64 * 1024;

RunOptions with_arguments(std::vector<std::string> arguments) {
  RunOptions options;
  options.arguments = std::move(arguments);
  return options;
}

// A seeded UTF-8 text of many blocks: prose-like lines with umlauts, clusters, CR LF
// and lone carriage returns, zero bytes in some short lines, and, with `kept_characters`,
// characters Windows-1252 lacks (one of them beyond U+FFFF) and an umlaut written with the
// combining diaeresis. Among the lines are ones that end right at, before and after
// a block edge, and ones longer than a block.
std::string generated_text(unsigned seed, bool kept_characters) {
  std::vector<std::string> pieces = {
      "a",   "e",  "i",        "o",        "u",        "b",        "ch",          "sch",
      "und", "ss", "ll",       "nn",       "r",        "g",        "f",           "l",
      "w",   "S",  " ",        " ",        " ",        ".",        ",",           "1",
      "&",   "\t", "\xC3\xA4", "\xC3\xB6", "\xC3\xBC", "\xC3\x9F", "\xE2\x80\x9E"};
  if (kept_characters) {
    for (const char* kept : {"\xE2\x98\x83", "\xC5\x81", "\xF0\x9F\x98\x80", "a\xCC\x88"})
      pieces.push_back(kept);
  }
  const std::string odd_ends[] = {"\r\n", "\r", std::string(1, '\0')};
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  const auto line_of = [&](std::size_t bytes) {
    std::string line;
    while (line.size() < bytes)
      line += pieces[piece(random)];
    return line;
  };
  const std::size_t shaped[] = {
      kBlockSymbols - 1, kBlockSymbols, kBlockSymbols + 1, 3 * kBlockSymbols, 1, 0};
  std::string text;
  for (int line = 0; text.size() < 24 * kBlockSymbols; ++line) {
    if (line % 2000 == 1999) {
      text += line_of(shaped[(line / 2000) % std::size(shaped)]) + "\n";
    } else {
      // A CR LF, a lone carriage return or a zero byte now and then, never in the long
      // lines, which a zero byte would cut short.
      text += line_of(random() % 120);
      if (random() % 20 == 0) text += odd_ends[random() % std::size(odd_ends)] + line_of(5);
      text += "\n";
    }
  }
  return text + line_of(30);  // the last line without a line end
}

struct Encoded {
  const char* name;
  std::string text;
};

// The texts in every encoding, the Unicode ones with characters Windows-1252 lacks.
std::vector<Encoded> every_encoding(unsigned seed) {
  const std::string plain = generated_text(seed, false);
  const std::string kept = generated_text(seed + 1, true);
  return {
      {"Windows-1252", converted(plain, "UTF-8", "CP1252")},
      {"UTF-8", kept},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + kept},
      {"UTF-16LE", "\xFF\xFE" + converted(kept, "UTF-8", "UTF-16LE")},
      {"UTF-16BE", "\xFE\xFF" + converted(kept, "UTF-8", "UTF-16BE")},
  };
}

TEST(Jobs, EveryCountOfThreadsGivesWhatOneGives) {
  for (const Encoded& input : every_encoding(20261219)) {
    SCOPED_TRACE(input.name);
    ProgramFolder folder;
    folder.write("in.txt", input.text);
    const RunResult one = folder.run(with_arguments({"--jobs=1", "in.txt"}));
    expect_ended(one, 0);
    ASSERT_GT(one.console.size(), 20 * kBlockSymbols);
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"-j2", "in.txt"}, {"--jobs", "3", "in.txt"}, {"-j", "8", "in.txt"}, {"in.txt"}}) {
      SCOPED_TRACE(arguments[0]);
      const RunResult many = folder.run(with_arguments(arguments));
      expect_ended(many, 0);
      EXPECT_TRUE(same_bytes(many.console, one.console));
    }
    SCOPED_TRACE("from a pipe into a file");
    RunOptions piped = with_arguments({"-j4", "-o", "out.txt", "-"});
    piped.input = Input::kPipe;
    piped.piped_input = input.text;
    expect_ended(folder.run(piped), 0);
    EXPECT_TRUE(same_bytes(read_bytes(folder.work() / "out.txt"), one.console));
  }
}

// Blocks in flight when a write fails are dropped, and the run ends with the error.
TEST(Jobs, WriteErrorEndsTheRun) {
  ProgramFolder folder;
  folder.write("in.txt", converted(generated_text(5, false), "UTF-8", "CP1252"));
  RunOptions options = with_arguments({"-j4", "in.txt"});
  options.console = Console::kDevFull;
  const RunResult run = folder.run(options);
  EXPECT_FALSE(run.hung);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(same_bytes(run.errors, "scribora: standard output: No space left on device\n"));
}

TEST(Jobs, OptionValues) {
  ProgramFolder folder;
  folder.write("in.txt", "und\n");
  for (const char* accepted : {"-j1", "-j64", "--jobs=08"}) {
    SCOPED_TRACE(accepted);
    expect_ended(folder.run(with_arguments({accepted, "in.txt"})), 0);
  }
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"-j0", "in.txt"}, "invalid number of jobs '0'"},
      {{"--jobs=-2", "in.txt"}, "invalid number of jobs '-2'"},
      {{"-j", "two", "in.txt"}, "invalid number of jobs 'two'"},
      {{"--jobs=4x", "in.txt"}, "invalid number of jobs '4x'"},
      {{"--jobs=", "in.txt"}, "invalid number of jobs ''"},
      {{"--jobs=65", "in.txt"}, "invalid number of jobs '65'"},
      {{"--jobs=99999999999999999999", "in.txt"}, "invalid number of jobs '99999999999999999999'"},
      {{"in.txt", "-j"}, "option requires an argument -- 'j'"},
      {{"in.txt", "--jobs"}, "option '--jobs' requires an argument"},
  };
  for (const auto& [arguments, message] : refused) {
    SCOPED_TRACE(arguments[0]);
    const RunResult run = folder.run(with_arguments(arguments));
    EXPECT_FALSE(run.hung);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_TRUE(same_bytes(
        run.errors, "scribora: " + message + "\nTry 'scribora --help' for more information.\n"));
    EXPECT_TRUE(same_bytes(run.console, ""));
  }
}

}  // namespace
}  // namespace scribora::system_test
