// The program with an operand: a filter from FILE to standard output or the file of -o, with
// options, errors on standard error, and no cap on lines or output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/settings.h"
#include "console_report.h"
#include "engine/translation.h"
#include "program_run.h"
#include "text_encodings.h"

namespace scribora::system_test {
namespace {

namespace fs = std::filesystem;

// What the engine gives for `text`, line by line, each line on its own.
std::string engine_transcription(const std::string& text, Language language) {
  std::string result;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size() - 1) + 1;
    std::string line = text.substr(from, end - from);
    const std::size_t length = line.size();
    line.resize(2 * length + 1, '\0');
    if (length > 1) {
      translation(line.data(), language);
    } else {
      short_pipeline(line.data(), language);
    }
    result += line.c_str();
    from = end;
  }
  return result;
}

// Seeded lines of letters, umlauts, clusters, marks and punctuation (Windows-1252).
std::string generated_text(unsigned seed, int lines) {
  static const char* const kPieces[] = {
      "a",    "e",  "i",  "o",    "u",    "b",    "ch",   "sch",  "und",  "and",
      "ss",   "ll", "nn", "\xE4", "\xF6", "\xFC", "\xC4", "\xDF", "\x84", "\x93",
      "\x96", " ",  " ",  ".",    ",",    "1",    "&",    "r",    "g",    "f",
      "l",    "w",  "z",  "S",    "T",    "Q",    "\t"};
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> size(0, 40);
  std::string text;
  for (int i = 0; i < lines; ++i) {
    for (int n = size(random); n > 0; --n)
      text += kPieces[piece(random)];
    text += '\n';
  }
  return text + "letzte Zeile ohne Zeilenende";
}

RunOptions with_arguments(std::vector<std::string> arguments) {
  RunOptions options;
  options.arguments = std::move(arguments);
  return options;
}

// A successful filter run: status 0, nothing on standard error, `output` on standard output.
void expect_filtered(const RunResult& run, const std::string& output) {
  expect_ended(run, 0);
  EXPECT_TRUE(same_bytes(run.console, output)) << "standard output";
}

// A failed run: `status`, the message on standard error and nothing on standard output.
void expect_error(const RunResult& run, int status, const std::string& message) {
  EXPECT_FALSE(run.hung);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_status, status);
  EXPECT_TRUE(same_bytes(run.errors, message)) << "standard error";
  EXPECT_TRUE(same_bytes(run.console, "")) << "standard output";
}

// ---------------------------------------------------------------------------
// Through files and pipes
// ---------------------------------------------------------------------------

TEST(Filter, GivesForEveryLineWhatTheConsoleRunGives) {
  const std::string text = generated_text(20261218, 3000);
  ProgramFolder folder;
  folder.write("input.txt", text);
  const RunResult console_run = folder.run();
  ASSERT_TRUE(console_run.output.has_value());
  const std::string& expected = *console_run.output;
  ASSERT_EQ(expected, engine_transcription(text, kDefaultLanguage));

  folder.write("brief.txt", text);
  SCOPED_TRACE("file to file");
  expect_filtered(folder.run(with_arguments({"-o", "brief-out.txt", "brief.txt"})), "");
  EXPECT_TRUE(same_bytes(read_bytes(folder.work() / "brief-out.txt"), expected));

  SCOPED_TRACE("file to standard output");
  expect_filtered(folder.run(with_arguments({"brief.txt"})), expected);

  SCOPED_TRACE("pipe to standard output");
  RunOptions piped = with_arguments({"-"});
  piped.input = Input::kPipe;
  piped.piped_input = text;
  expect_filtered(folder.run(piped), expected);

  SCOPED_TRACE("pipe to file");
  piped.arguments = {"--output=from-pipe.txt", "-"};
  expect_filtered(folder.run(piped), "");
  EXPECT_TRUE(same_bytes(read_bytes(folder.work() / "from-pipe.txt"), expected));
}

// Carriage returns, zero bytes and characters beyond Windows-1252, in texts that span
// several of the blocks the filter hands the engine at once.
TEST(Filter, LineEndsZeroBytesAndKeptCharactersAsInTheConsoleRun) {
  std::mt19937 random(11);
  const std::string odd[] = {"\r\n", "\r", std::string(1, '\0'), "\n\n"};
  std::string text;
  for (const char symbol : generated_text(5, 12000)) {
    text += symbol;
    if (symbol == ' ' && random() % 40 == 0) text += odd[random() % std::size(odd)];
  }
  for (const bool as_utf8 : {false, true}) {
    SCOPED_TRACE(as_utf8 ? "UTF-8 with kept characters" : "Windows-1252");
    std::string input = as_utf8 ? utf8_of(text) : text;
    if (as_utf8) {
      for (std::size_t at = input.find(','); at != std::string::npos; at = input.find(',', at + 5))
        input.replace(at, 1, "\xE2\x98\x83");
    }
    ProgramFolder folder;
    folder.write("input.txt", input);
    const RunResult console_run = folder.run();
    ASSERT_TRUE(console_run.output.has_value());
    ASSERT_GT(input.size(), 3 * 64 * 1024u);
    expect_filtered(folder.run(with_arguments({"input.txt"})), *console_run.output);
  }
}

// `text` with a carriage return put before each line feed that `crlf` names by its
// number, the units of the text `unit` bytes long (the first `from` bytes are skipped).
std::string with_crlf_at(const std::string& text, const std::vector<bool>& crlf, std::size_t unit,
                         bool big_endian, std::size_t from) {
  std::string result = text.substr(0, from);
  std::size_t line_feed = 0;
  for (std::size_t at = from; at + unit <= text.size(); at += unit) {
    const std::string current = text.substr(at, unit);
    const char low = unit == 1 || !big_endian ? current[0] : current[1];
    const bool is_line_feed = low == '\n' && (unit == 1 || current[big_endian ? 0 : 1] == '\0');
    if (is_line_feed && crlf.at(line_feed++)) {
      result += unit == 1    ? std::string("\r")
                : big_endian ? std::string("\0\r", 2)
                             : std::string("\r\0", 2);
    }
    result += current;
  }
  return result;
}

// A text saved with CR LF over many blocks, with stretches of line feeds alone, a line
// feed alone now and then and lone carriage returns: each line of the transcription ends
// as its line did, in every encoding, on one thread and on four.
TEST(Filter, EachLineKeepsItsLineEndOverManyBlocks) {
  std::mt19937 random(8);
  std::string line_feeds_only;
  for (const char symbol : generated_text(7, 16000)) {
    line_feeds_only += symbol;
    if (symbol == ' ' && random() % 60 == 0) line_feeds_only += "\rx";
  }
  std::vector<bool> crlf;
  std::string text;
  for (const char symbol : line_feeds_only) {
    if (symbol == '\n') {
      crlf.push_back((crlf.size() / 3000) % 3 != 1 && random() % 700 != 0);
      if (crlf.back()) text += '\r';
    }
    text += symbol;
  }
  for (const TextEncoding* encoding : {&kWindows1252, &kUtf8, &kUtf16LE, &kUtf16BE}) {
    SCOPED_TRACE(encoding->name);
    ProgramFolder folder;
    folder.write("lf.txt", encoded(line_feeds_only, *encoding));
    folder.write("crlf.txt", encoded(text, *encoding));
    ASSERT_GT(text.size(), 6 * 64 * 1024u);
    const RunResult lf_run = folder.run(with_arguments({"--jobs=1", "lf.txt"}));
    expect_ended(lf_run, 0);
    const std::size_t unit = encoding == &kUtf16LE || encoding == &kUtf16BE ? 2 : 1;
    const std::string expected = with_crlf_at(lf_run.console, crlf, unit, encoding == &kUtf16BE,
                                              encoding->byte_order_mark.size());
    for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
      SCOPED_TRACE(jobs);
      expect_filtered(folder.run(with_arguments({jobs, "crlf.txt"})), expected);
    }
  }
}

// The console run's limits do not hold here: a line of any length, an output of any size.
TEST(Filter, NoLimitOnLinesOrOutput) {
  const std::string long_line = "Schiffe und Boote " + std::string(50000 - 19, 'a') + "\n";
  std::string large;
  for (int i = 0; i < 150; ++i)
    large +=
        "Die Stra\xDF"
        "e ist nass, doch die Sonne scheint schon wieder. " +
        std::string(9000, '.') + "\n";
  // A line whose room the reader gives back once the batch has it, amid others.
  std::string amid = "Erste Zeile\n";
  while (amid.size() < 400000)
    amid +=
        "Die Stra\xDF"
        "e und die M\xFChle ";
  amid += "\nSchiffe und Boote\nletzte Zeile";
  for (const std::string& text : {long_line, large, amid}) {
    SCOPED_TRACE(text.size());
    ProgramFolder folder;
    folder.write("big.txt", text);
    const std::string expected = engine_transcription(text, kDefaultLanguage);
    expect_filtered(folder.run(with_arguments({"big.txt"})), expected);
    expect_filtered(folder.run(with_arguments({"--jobs=1", "big.txt"})), expected);
  }
  EXPECT_GT(engine_transcription(large, kDefaultLanguage).size(), 1000000u);
}

// The encoding of a stream is decided from its start and the output follows it, each
// line with the line end it had.
TEST(Filter, WritesInTheEncodingOfItsInput) {
  const std::string text =
      "Gr\xFC\xDF"
      "e aus M\xFCnchen\r\nSchiffe und Boote\n";
  std::string expected = engine_transcription(
      "Gr\xFC\xDF"
      "e aus M\xFCnchen\nSchiffe und Boote\n",
      kDefaultLanguage);
  expected.insert(expected.find('\n'), 1, '\r');
  for (const TextEncoding* encoding :
       {&kUtf8, &kUtf8WithMark, &kUtf16LE, &kUtf16BE, &kUtf16LEWithoutMark, &kUtf16BEWithoutMark}) {
    SCOPED_TRACE(encoding->name);
    RunOptions piped = with_arguments({"-"});
    piped.input = Input::kPipe;
    piped.piped_input = encoded(text, *encoding);
    expect_filtered(ProgramFolder().run(piped), encoded(expected, *encoding));
  }
}

// ASCII reads the same in Windows-1252 and UTF-8, so the encoding is decided from the
// first byte beyond it on, however far into the text that is, up to 64 MiB.
TEST(Filter, TheEncodingIsDecidedPastAnAsciiHead) {
  const auto ascii_lines = [](std::size_t size) {
    std::string lines;
    while (lines.size() < size)
      lines += "Kopfzeile " + std::to_string(lines.size()) + std::string(80, '.') + "\n";
    return lines;
  };
  const std::string text =
      "Gr\xFC\xDF"
      "e aus M\xFCnchen\n";
  const struct {
    const char* name;
    std::string head;
    bool utf8;
  } rows[] = {
      {"a head of 1 MiB", ascii_lines(1024 * 1024), true},
      {"a head of 64 MiB", ascii_lines(64 * 1024 * 1024), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RunOptions piped = with_arguments({"-"});
    piped.input = Input::kPipe;
    piped.piped_input = row.head + utf8_of(text);
    const std::string read_as = row.utf8 ? text : utf8_of(text);
    std::string expected = engine_transcription(row.head + read_as, kDefaultLanguage);
    if (row.utf8) expected = utf8_of(expected);
    expect_filtered(ProgramFolder().run(piped), expected);
  }
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

TEST(Filter, LanguageOption) {
  const std::string text = generated_text(7, 400);
  const Language other =
      kDefaultLanguage == Language::kGerman ? Language::kEnglish : Language::kGerman;
  ASSERT_NE(engine_transcription(text, Language::kGerman),
            engine_transcription(text, Language::kEnglish));
  ProgramFolder folder;
  folder.write("in.txt", text);
  const std::vector<std::pair<std::vector<std::string>, Language>> rows = {
      {{"--language=german", "in.txt"}, Language::kGerman},
      {{"--language=english", "in.txt"}, Language::kEnglish},
      {{"--language", "English", "in.txt"}, Language::kEnglish},
      {{"-l", "german", "in.txt"}, Language::kGerman},
      {{"-lenglish", "in.txt"}, Language::kEnglish},
      {{"in.txt", "-l", "english"}, Language::kEnglish},
      {{"in.txt"}, kDefaultLanguage},
      {{"-l", language_name(other), "in.txt"}, other},
  };
  for (const auto& [arguments, language] : rows) {
    SCOPED_TRACE(arguments[0] + " " + arguments.back());
    expect_filtered(folder.run(with_arguments(arguments)), engine_transcription(text, language));
  }
}

TEST(Filter, EncodingOption) {
  const std::string text =
      "Gr\xFC\xDF"
      "e\nund\n";
  const std::string expected = engine_transcription(text, kDefaultLanguage);
  struct EncodingRow {
    std::vector<std::string> arguments;
    std::string input;
    std::string output;
  };
  const std::string utf8 = utf8_of(text);
  const std::string utf16 = converted(text, "CP1252", "UTF-16LE");
  const EncodingRow rows[] = {
      {{"--encoding=utf-16le", "in.txt"}, utf16, converted(expected, "CP1252", "UTF-16LE")},
      {{"-e", "auto", "in.txt"}, utf16, converted(expected, "CP1252", "UTF-16LE")},
      {{"-e", "UTF-16BE", "in.txt"},
       converted(text, "CP1252", "UTF-16BE"),
       converted(expected, "CP1252", "UTF-16BE")},
      {{"-e", "utf-8", "in.txt"}, utf8, utf8_of(expected)},
      {{"-e", "auto", "in.txt"}, utf8, utf8_of(expected)},
      // Any label of an encoding, in any case, with spaces around it.
      {{"--encoding= UTF8 ", "in.txt"}, utf8, utf8_of(expected)},
      {{"-e", "Unicode", "in.txt"}, utf16, converted(expected, "CP1252", "UTF-16LE")},
      {{"-e", "latin1", "in.txt"}, utf8, engine_transcription(utf8, kDefaultLanguage)},
      // Read as Windows-1252, UTF-8 is two letters for each umlaut, and stays so.
      {{"--encoding=windows-1252", "in.txt"}, utf8, engine_transcription(utf8, kDefaultLanguage)},
      // A forced encoding still takes its byte order mark as one.
      {{"-e", "utf-8", "in.txt"}, "\xEF\xBB\xBF" + utf8, "\xEF\xBB\xBF" + utf8_of(expected)},
  };
  for (const EncodingRow& row : rows) {
    SCOPED_TRACE(row.arguments[0] + " " + row.arguments[1]);
    ProgramFolder folder;
    folder.write("in.txt", row.input);
    expect_filtered(folder.run(with_arguments(row.arguments)), row.output);
  }
}

TEST(Filter, HelpAndVersion) {
  for (const char* help : {"--help", "-h"}) {
    const RunResult run = ProgramFolder().run(with_arguments({help}));
    expect_ended(run, 0);
    EXPECT_EQ(run.console.rfind("Usage: scribora [OPTION]... [FILE]\n", 0), 0u) << run.console;
    for (const char* option :
         {"--language=", "--encoding=", "--output=", "--jobs=", "--help", "--version"})
      EXPECT_NE(run.console.find(option), std::string::npos) << option;
    // auto also tells UTF-16 without a byte order mark by its zero bytes.
    EXPECT_NE(run.console.find("as UTF-16LE or\nUTF-16BE"), std::string::npos) << run.console;
  }
  for (const char* version : {"--version", "-V"}) {
    expect_filtered(ProgramFolder().run(with_arguments({version})), "scribora 1.0\n");
  }
}

// Options end at "--", so that a file may be named like one.
TEST(Filter, OperandsAfterTheEndOfOptions) {
  ProgramFolder folder;
  folder.write("-l", "und\n");
  expect_filtered(folder.run(with_arguments({"--", "-l"})),
                  engine_transcription("und\n", kDefaultLanguage));
}

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

const std::string kEarlier = "from an earlier run\n";

TEST(Filter, FileErrorsLeaveAnExistingOutputUntouched) {
  ProgramFolder folder;
  folder.write("in.txt", "und\n");
  folder.write("out.txt", kEarlier);
  fs::create_directory(folder.work() / "folder");
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{"-o", "out.txt", "missing.txt"}, "scribora: missing.txt: No such file or directory\n"},
      {{"-o", "out.txt", "folder"}, "scribora: folder: Is a directory\n"},
      {{"-o", "no/such/out.txt", "in.txt"},
       "scribora: no/such/out.txt: No such file or directory\n"},
      {{"-o", "folder", "in.txt"}, "scribora: folder: Is a directory\n"},
      {{"-o", "folder/", "in.txt"}, "scribora: folder/: Is a directory\n"},
      {{"-o", "", "in.txt"}, "scribora: '': No such file or directory\n"},
  };
  for (const auto& [arguments, message] : rows) {
    SCOPED_TRACE(arguments[1] + " " + arguments[2]);
    expect_error(folder.run(with_arguments(arguments)), 1, message);
    EXPECT_EQ(read_bytes(folder.work() / "out.txt"), kEarlier);
  }
}

// As the standard tools do, a write error on standard output is no success.
TEST(Filter, FullStandardOutput) {
  ASSERT_TRUE(fs::exists("/dev/full")) << "a full device is needed here";
  ProgramFolder folder;
  folder.write("in.txt", generated_text(3, 50));
  RunOptions options = with_arguments({"in.txt"});
  options.console = Console::kDevFull;
  const RunResult run = folder.run(options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(same_bytes(run.errors, "scribora: standard output: No space left on device\n"));

  for (const char* option : {"--help", "--version"}) {
    options.arguments = {option};
    const RunResult shown = folder.run(options);
    ASSERT_TRUE(shown.exited);
    EXPECT_EQ(shown.exit_status, 1) << option;
    EXPECT_TRUE(same_bytes(shown.errors, "scribora: standard output: No space left on device\n"));
  }
}

}  // namespace
}  // namespace scribora::system_test
