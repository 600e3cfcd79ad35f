// The command line as a user types it: each row a command, what it writes on standard
// output and standard error, its exit status, and the files it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/settings.h"
#include "console_report.h"
#include "program_run.h"
#include "text_encodings.h"

namespace scribora::system_test {
namespace {

namespace fs = std::filesystem;

// The text of in.txt and its transcription by the rules the program takes by default,
// which contract "und" in German only.
const std::string kText = "Schiffe und Boote\n";
const std::string kTranscription =
    kDefaultLanguage == Language::kGerman ? "Cif2Be & bOBotE\n" : "Cif2Be Yund bOBotE\n";
// What out.txt and b.txt hold before a run.
const std::string kEarlier = "from an earlier run\n";
const std::string kTry = "Try 'scribora --help' for more information.\n";

struct CommandRow {
  std::vector<std::string> arguments;
  std::optional<std::string> piped;  // standard input, /dev/null when absent
  std::string standard_output;
  std::string standard_error;
  int status;
  // The files the run writes, with what they must hold; every other file stays as it was.
  std::map<std::string, std::string> written = {};
};

std::string shown(const std::vector<std::string>& arguments) {
  std::string line = "scribora";
  for (const std::string& argument : arguments)
    line += " [" + argument + "]";
  return line;
}

void expect_row(const CommandRow& row) {
  SCOPED_TRACE(shown(row.arguments));
  ProgramFolder folder;
  std::map<std::string, std::string> files = {
      {"in.txt", kText}, {"b.txt", kEarlier}, {"out.txt", kEarlier}};
  for (const auto& [name, bytes] : files)
    folder.write(name, bytes);
  RunOptions options;
  options.arguments = row.arguments;
  if (row.piped) {
    options.input = Input::kPipe;
    options.piped_input = *row.piped;
  }
  const RunResult run = folder.run(options);
  EXPECT_FALSE(run.hung);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_status, row.status);
  EXPECT_TRUE(same_bytes(run.console, row.standard_output)) << "standard output";
  EXPECT_TRUE(same_bytes(run.errors, row.standard_error)) << "standard error";
  for (const auto& [name, bytes] : row.written)
    files[name] = bytes;
  std::set<std::string> present;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.work()))
    present.insert(entry.path().filename().string());
  for (const auto& [name, bytes] : files) {
    EXPECT_TRUE(present.erase(name) == 1) << name << " is missing";
    if (fs::exists(folder.work() / name)) {
      EXPECT_TRUE(same_bytes(read_bytes(folder.work() / name), bytes)) << name;
    }
  }
  EXPECT_TRUE(present.empty()) << "an unexpected file, such as " << *present.begin();
}

TEST(CommandLine, OperandsAndOutput) {
  const CommandRow rows[] = {
      {{"in.txt"}, {}, kTranscription, "", 0},
      {{"-"}, kText, kTranscription, "", 0},
      {{"-o", "new.txt", "in.txt"}, {}, "", "", 0, {{"new.txt", kTranscription}}},
      {{"--output=out.txt", "in.txt"}, {}, "", "", 0, {{"out.txt", kTranscription}}},
      {{"in.txt", "--output", "out.txt"}, {}, "", "", 0, {{"out.txt", kTranscription}}},
      {{"-oout.txt", "-"}, kText, "", "", 0, {{"out.txt", kTranscription}}},
      // The transcription replaces the text it was made from.
      {{"-o", "in.txt", "in.txt"}, {}, "", "", 0, {{"in.txt", kTranscription}}},
      {{"-o", "-", "in.txt"}, {}, kTranscription, "", 0},
      // Options end at "--", so that a file may be named like one.
      {{"--", "-"}, kText, kTranscription, "", 0},
      {{"in.txt", "b.txt"}, {}, "", "scribora: extra operand 'b.txt'\n" + kTry, 2},
      {{"-o", "out.txt", "in.txt", "b.txt"}, {}, "", "scribora: extra operand 'b.txt'\n" + kTry, 2},
      {{"in.txt", "b.txt", "c.txt"}, {}, "", "scribora: extra operand 'b.txt'\n" + kTry, 2},
      {{"-o", "new.txt"}, {}, "", "scribora: no input file; use - for standard input\n" + kTry, 2},
      {{"-o", "out.txt"},
       kText,
       "",
       "scribora: no input file; use - for standard input\n" + kTry,
       2},
  };
  for (const CommandRow& row : rows)
    expect_row(row);
}

// getopt's own words, with the program's name.
TEST(CommandLine, OptionErrors) {
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
      {{"--frobnicate=1", "in.txt"}, "unrecognized option '--frobnicate=1'"},
      {{"-x", "in.txt"}, "invalid option -- 'x'"},
      {{"--language=german", "-xV", "in.txt"}, "invalid option -- 'x'"},
      {{"in.txt", "-l"}, "option requires an argument -- 'l'"},
      {{"-o"}, "option requires an argument -- 'o'"},
      {{"--output"}, "option '--output' requires an argument"},
      {{"in.txt", "--lang"}, "option '--language' requires an argument"},
      {{"--help=me"}, "option '--help' doesn't allow an argument"},
      {{"--vers=1"}, "option '--version' doesn't allow an argument"},
      {{"--language=klingon", "in.txt"}, "invalid language 'klingon'"},
  };
  for (const auto& [arguments, message] : rows)
    expect_row({arguments, {}, "", "scribora: " + message + "\n" + kTry, 2});
}

// Every name --encoding takes, in any case, on a text in that encoding; and one it does not.
TEST(CommandLine, EncodingNames) {
  const std::string text =
      "Gr\xFC\xDF"
      "e und Boote\n";
  const std::string transcription = kDefaultLanguage == Language::kGerman
                                        ? "grM\xC3\xBC$e & bOBotE\n"
                                        : "grM\xC3\xBC$e Yund bOBotE\n";
  const std::string windows_1252 = converted(transcription, "UTF-8", "CP1252");  // as read
  // The labels of the WHATWG Encoding Standard for the four encodings, some written in
  // upper or mixed case, and some with spaces around them.
  const std::pair<const char*, std::vector<const char*>> rows[] = {
      {"UTF-8", {"auto", "AUTO"}},
      {"CP1252",
       {"windows-1252", "ANSI_X3.4-1968", "ascii", "CP1252", "cp819", "csISOLatin1", "IBM819",
        "iso-8859-1", "iso-ir-100", "ISO8859-1", "iso88591", "iso_8859-1", "ISO_8859-1:1987", "l1",
        "Latin1", "US-ASCII", "x-cp1252", " latin1 "}},
      {"UTF-8",
       {"utf-8", "UTF-8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf8",
        "x-unicode20utf8", "\tutf8\n"}},
      {"UTF-16LE",
       {"utf-16le", "csUnicode", "iso-10646-ucs-2", "UCS-2", "unicode", "unicodefeff", "UTF-16"}},
      {"UTF-16BE", {"utf-16be", "UnicodeFFFE", "UTF-16BE"}},
  };
  for (const auto& [iconv_name, labels] : rows) {
    for (const char* label : labels) {
      expect_row({{"--encoding", label, "-"},
                  converted(text, "CP1252", iconv_name),
                  converted(windows_1252, "CP1252", iconv_name),
                  "",
                  0});
    }
  }
  for (const char* wrong : {"latin-1", "utf-16-le", ""}) {
    expect_row({{"-e", wrong, "in.txt"},
                {},
                "",
                "scribora: invalid encoding '" + std::string(wrong) +
                    "' (valid: auto, windows-1252, utf-8, utf-16le, utf-16be)\n" + kTry,
                2});
  }
}

// Names in messages are quoted for the shell where they need it, plain where not.
TEST(CommandLine, OddFileNamesInMessages) {
  const std::pair<std::string, std::string> names[] = {
      {"missing.txt", "missing.txt"},
      {"Brief J\xC3\xBCrgen.txt", "'Brief J\xC3\xBCrgen.txt'"},
      {"brief-\xC5\x82\xC3\xB3"
       "d\xC5\xBA.txt",
       "brief-\xC5\x82\xC3\xB3"
       "d\xC5\xBA.txt"},
      {"it's.txt", "\"it's.txt\""},
      {"say \"hi\".txt", "'say \"hi\".txt'"},
      {"a\nb.txt", "'a'$'\\n''b.txt'"},
      {"\x1B[31mred", "''$'\\033''[31mred'"},
      {"\xFC.txt", "''$'\\374''.txt'"},
      {"$HOME", "'$HOME'"},
  };
  for (const auto& [name, quoted] : names) {
    expect_row({{name}, {}, "", "scribora: " + quoted + ": No such file or directory\n", 1});
  }
  const std::pair<std::string, std::string> outputs[] = {
      {"nowhere/a\nb", "'nowhere/a'$'\\n''b'"},
      {"nowhere/\xFC.txt", "'nowhere/'$'\\374''.txt'"},
      {"nowhere/it's", "\"nowhere/it's\""},
  };
  for (const auto& [name, quoted] : outputs) {
    expect_row({{"-o", name, "in.txt"},
                {},
                "",
                "scribora: " + quoted + ": No such file or directory\n",
                1});
  }
  expect_row({{"in.txt", "a b.txt"}, {}, "", "scribora: extra operand 'a b.txt'\n" + kTry, 2});
  expect_row({{"in.txt", "it's"}, {}, "", "scribora: extra operand \"it's\"\n" + kTry, 2});
}

}  // namespace
}  // namespace scribora::system_test
