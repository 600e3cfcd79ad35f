// The whole program, run as a user runs it: input.txt in the working directory,
// output.txt and the console report checked byte for byte, and the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console_report.h"
#include "program_run.h"

namespace scribora::system_test {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// A normal run
// ---------------------------------------------------------------------------

// Lines whose transcription is known: a lone line feed, the road example of the
// German rules, and a last line without line feed that receives the initial carrier.
struct Text {
  std::string input;
  std::string output;
};

Text known_lines() {
  Text text{"\n", "\n"};
  if (german_build()) {
    text.input += "Schiffe und Boote\n";
    text.output += "Cif2Be & bOBotE\n";
  }
  text.input += "a";
  text.output += "Ya";
  return text;
}

std::string normal_run(const Text& text) {
  return start() +
         report(static_cast<int>(text.input.size()), static_cast<int>(text.output.size()));
}

TEST(NormalRun, TranscribesEveryLineAndReportsTheCounts) {
  const Text text = known_lines();
  for (const Input input : {Input::kDevNull, Input::kClosed}) {
    SCOPED_TRACE(input == Input::kClosed ? "standard input closed" : "standard input /dev/null");
    ProgramFolder folder;
    folder.write("input.txt", text.input);
    RunOptions options;
    options.input = input;
    expect_run(folder.run(options), 0, normal_run(text), text.output);
  }
}

TEST(NormalRun, ReplacesAnExistingOutputFile) {
  const Text text = known_lines();
  ProgramFolder folder;
  folder.write("input.txt", text.input);
  folder.write("output.txt", dot_lines(3, 50));
  expect_run(folder.run(), 0, normal_run(text), text.output);
}

TEST(NormalRun, EmptyInputGivesAnEmptyOutputFile) {
  ProgramFolder folder;
  folder.write("input.txt", "");
  expect_run(folder.run(), 0, start() + report(0, 0), std::string());
}

TEST(NormalRun, EnvironmentIsIgnored) {
  const Text text = known_lines();
  ProgramFolder folder;
  folder.write("input.txt", text.input);
  RunOptions options;
  options.environment = std::vector<std::string>{"LANG=en_US.UTF-8", "LC_ALL=C",
                                                 "SCRIBORA_LANGUAGE=English", "TERM=xterm"};
  expect_run(folder.run(options), 0, normal_run(text), text.output);
}

// ---------------------------------------------------------------------------
// What a line is
// ---------------------------------------------------------------------------

struct LineCase {
  const char* name;
  std::string input;
  std::string output;
  int input_characters;
};

// A carriage return before a line feed belongs to the line end, which counts as one
// byte; output.txt ends each line as it ended, with a line feed or with both. A zero
// byte is a sign of no letter, kept in its place: the line goes on to its line feed.
TEST(Lines, LineEndsAndZeroBytes) {
  const LineCase cases[] = {
      {"line feeds", ".\n..\n\n...", ".\n..\n\n...", 9},
      {"carriage return and line feed", ".\r\n..\r\n\r\n...", ".\r\n..\r\n\r\n...", 9},
      {"mixed line ends", ".\n.\r\n\r\n\n.\r\n", ".\n.\r\n\r\n\n.\r\n", 8},
      {"carriage return inside a line", ".\r.\r\n", ".\r.\r\n", 4},
      {"carriage return at the end", ".\r\n.\r", ".\r\n.\r", 4},
      // Transcribed alike in both languages.
      {"zero byte", std::string("..\0Schule\n...\n", 14), std::string("..\0Cule\n...\n", 12), 14},
      {"zero byte after the carriage return", std::string(".\r\0\n..\r\n", 8),
       std::string(".\r\0\n..\r\n", 8), 7},
      // A vowel after a zero byte begins a word.
      {"a vowel after a zero byte", std::string("\0a\0Alles\n", 10),
       std::string("\0Ya\0Yal5es\n", 12), 10},
      {"zero byte after a space, then a line of r", std::string("b \0x\nrb\n", 8),
       std::string("b \0x\nrb\n", 8), 8},
  };
  for (const LineCase& line : cases) {
    SCOPED_TRACE(line.name);
    ProgramFolder folder;
    folder.write("input.txt", line.input);
    // A line end counts as one character, whether it was written as one byte or two.
    int output_characters = static_cast<int>(line.output.size());
    for (std::size_t at = line.output.find("\r\n"); at != std::string::npos;
         at = line.output.find("\r\n", at + 1))
      --output_characters;
    expect_run(folder.run(), 0, start() + report(line.input_characters, output_characters),
               line.output);
  }
}

// ---------------------------------------------------------------------------
// The two limits
// ---------------------------------------------------------------------------

struct Stop {
  bool after_translation;
  int line_number;
  int excess;
  int allowed;  // after translation only
};

struct LimitCase {
  const char* name;
  std::string input;
  std::string output;  // what output.txt receives
  int input_characters;
  std::optional<Stop> stop;
};

std::string expected_console(const LimitCase& limit) {
  std::string console = start();
  if (limit.stop) {
    const Stop& stop = *limit.stop;
    const std::string warning =
        stop.after_translation
            ? after_translation_warning(stop.line_number, stop.excess, stop.allowed)
            : before_translation_warning(stop.excess, stop.line_number);
    console += limit_stop(warning, stop.line_number);
  }
  return console + report(limit.input_characters, static_cast<int>(limit.output.size()));
}

void expect_limit_cases(const std::vector<LimitCase>& cases) {
  for (const LimitCase& limit : cases) {
    SCOPED_TRACE(limit.name);
    ProgramFolder folder;
    folder.write("input.txt", limit.input);
    expect_run(folder.run(), 0, expected_console(limit), limit.output);
  }
}

// A line may have 10,000 bytes with its line feed. The stop leaves out the line and
// everything after it; the lines before it are written.
TEST(Limits, PerLine) {
  const std::string full_line = dots(9999) + '\n';
  const std::string long_line = dots(10000) + '\n';
  expect_limit_cases({
      {"9,999 characters and the line feed", full_line, full_line, 10000, std::nullopt},
      {"10,000 characters and the line feed on line 1", long_line, "", 0, Stop{false, 1, 1, 0}},
      {"10,000 characters and the line feed on line 2", "..\n" + long_line + "...\n", "..\n", 3,
       Stop{false, 2, 1, 0}},
      {"last line of 10,000 characters without line feed", std::string("\n") + dots(10000),
       std::string("\n") + dots(10000), 10001, std::nullopt},
      // The line read delivers 999,999 bytes of it at most.
      {"line longer than the line read", std::string("\n") + dots(1000000) + "\n..\n", "\n", 1,
       Stop{false, 2, 989999, 0}},
      {"a line of 10,000 characters, then one of 10,001", full_line + long_line + "..\n", full_line,
       10000, Stop{false, 2, 1, 0}},
      {"10,000 characters and the line feed after 40,000 short lines",
       dot_lines(40000, 2) + long_line, dot_lines(40000, 2), 120000, Stop{false, 40001, 1, 0}},
      {"a zero byte counts as a character", std::string("\0.\n", 3) + long_line,
       std::string("\0.\n", 3), 3, Stop{false, 2, 1, 0}},
      {"a zero byte that makes a line too long", dots(9999) + std::string("\0\n", 2), "", 0,
       Stop{false, 1, 1, 0}},
  });
}

// The output text holds 1,000,000 characters. The refused line is counted as read
// but nothing of it is written.
TEST(Limits, OutputCapacity) {
  const std::string filled = dot_lines(100, 9999);
  const std::string nearly_filled = dot_lines(99, 9999) + dots(5000) + '\n';
  expect_limit_cases({
      {"filled exactly", filled, filled, 1000000, std::nullopt},
      {"a line after the output is full", filled + ".\n..\n", filled, 1000002,
       Stop{true, 101, 2, 0}},
      {"a line longer than the room left", nearly_filled + dot_lines(2, 9999), nearly_filled,
       1005001, Stop{true, 101, 5001, 4999}},
      {"short lines up to one character before the end",
       dot_lines(99, 9999) + dot_lines(3333, 2) + ".\n", dot_lines(99, 9999) + dot_lines(3333, 2),
       1000001, Stop{true, 3433, 1, 1}},
  });
}

TEST(Limits, LargeInputStopsAtTheOutputCapacity) {
  constexpr int kLines = 5000;  // 50,000,000 bytes
  const std::string line = dots(9999) + '\n';
  ProgramFolder folder;
  {
    std::ofstream input(folder.work() / "input.txt", std::ios::binary);
    for (int i = 0; i < kLines; ++i)
      input << line;
    ASSERT_TRUE(input.flush());
  }
  ASSERT_EQ(fs::file_size(folder.work() / "input.txt"), 50000000u);
  const LimitCase limit{"", "", dot_lines(100, 9999), 1010000, Stop{true, 101, 10000, 0}};
  expect_run(folder.run(), 0, expected_console(limit), limit.output);
}

// ---------------------------------------------------------------------------
// Files that cannot be read or written
// ---------------------------------------------------------------------------

const std::string kEarlierOutput = "from an earlier run\n";

TEST(FileErrors, MissingInputLeavesTheOutputFileAlone) {
  ProgramFolder folder;
  folder.write("output.txt", kEarlierOutput);
  expect_run(folder.run(), 1,
             start() +
                 "Could not open/find input.txt. Please name your inputfile \"input.txt\".\n\n" +
                 kPausePrompt,
             kEarlierOutput);
}

// The directory opens for reading but delivers no line: that is no empty text, and
// output.txt from an earlier run must not be emptied for it.
TEST(FileErrors, UnreadableInputLeavesTheOutputFileAlone) {
  ProgramFolder folder;
  fs::create_directory(folder.work() / "input.txt");
  folder.write("output.txt", kEarlierOutput);
  expect_run(folder.run(), 1, start() + "Could not read \"input.txt\"\n\n" + kPausePrompt,
             kEarlierOutput);
}

struct WriteErrorCase {
  const char* name;
  void (*make_output)(const fs::path& output_file);
  std::string input;
  std::string console_before_error;  // after the start, up to the read report
};

// A failed write is no success: no "Writing" message and no statistics, exit status 1.
TEST(FileErrors, OutputThatCannotBeWritten) {
  const auto full_device = [](const fs::path& file) { fs::create_symlink("/dev/full", file); };
  const auto directory = [](const fs::path& file) { fs::create_directory(file); };
  const std::string stopped = "..\n" + dots(10000) + "\n";
  const WriteErrorCase cases[] = {
      {"output.txt a link to a full device", full_device, ".\n..\n", read_success(5)},
      {"output.txt a directory", directory, ".\n..\n", read_success(5)},
      {"output.txt a directory after a limit stop", directory, stopped,
       limit_stop(before_translation_warning(1, 2), 2) + read_success(3)},
  };
  ASSERT_TRUE(fs::exists("/dev/full")) << "a full device is needed here";
  for (const WriteErrorCase& error : cases) {
    SCOPED_TRACE(error.name);
    ProgramFolder folder;
    folder.write("input.txt", error.input);
    error.make_output(folder.work() / "output.txt");
    expect_run(
        folder.run(), 1,
        start() + error.console_before_error + "Could not write \"output.txt\"\n\n" + kPausePrompt,
        std::nullopt);
  }
}

// ---------------------------------------------------------------------------
// output.txt replaced whole or not at all
// ---------------------------------------------------------------------------

// The names in the working directory: a temporary file left behind shows up here.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file-size limit is a full disk to the run: the write fails, which is reported,
// and the earlier output.txt stays as it was.
TEST(Replacement, FileSizeLimitLeavesTheEarlierOutput) {
  ProgramFolder folder;
  const std::string text = dot_lines(30, 999);
  folder.write("input.txt", text);
  folder.write("output.txt", kEarlierOutput);
  RunOptions options;
  options.file_size_limit = 8192;
  expect_run(folder.run(options), 1,
             start() + read_success(30000) + "Could not write \"output.txt\"\n\n" + kPausePrompt,
             kEarlierOutput);
  EXPECT_EQ(names_in(folder.work()), (std::vector<std::string>{"input.txt", "output.txt"}));
}

// Through a symbolic link the file it leads to is replaced, and the link stays.
TEST(Replacement, LinkToARegularFile) {
  const Text text = known_lines();
  ProgramFolder folder;
  folder.write("input.txt", text.input);
  fs::create_directory(folder.work() / "kept");
  folder.write("kept/target.txt", kEarlierOutput);
  fs::create_symlink("kept/target.txt", folder.work() / "output.txt");
  expect_run(folder.run(), 0, normal_run(text), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(folder.work() / "output.txt"));
  EXPECT_TRUE(same_bytes(read_bytes(folder.work() / "kept/target.txt"), text.output));
  EXPECT_EQ(names_in(folder.work() / "kept"), (std::vector<std::string>{"target.txt"}));
}

TEST(Replacement, KeepsThePermissionBits) {
  const Text text = known_lines();
  for (const fs::perms bits : {fs::perms(0640), fs::perms(0604), fs::perms(0666)}) {
    SCOPED_TRACE(static_cast<int>(bits));
    ProgramFolder folder;
    folder.write("input.txt", text.input);
    folder.write("output.txt", kEarlierOutput);
    fs::permissions(folder.work() / "output.txt", bits);
    expect_run(folder.run(), 0, normal_run(text), text.output);
    EXPECT_EQ(fs::status(folder.work() / "output.txt").permissions(), bits);
  }
}

// Runs that overlap in one folder, with input.txt changed between them, each leave
// one whole transcription, never a mix of two.
TEST(Replacement, OverlappingRunsLeaveOneWholeTranscription) {
  const std::string first = dot_lines(2000, 40);
  const std::string second = std::string("Schiffe und Boote\n") + dot_lines(3000, 30);
  ProgramFolder folder;
  folder.write("input.txt", first);
  const RunResult first_alone = folder.run();
  folder.write("input.txt", second);
  const RunResult second_alone = folder.run();
  ASSERT_TRUE(first_alone.output && second_alone.output);

  std::vector<std::thread> runs;
  std::vector<RunResult> results(8);
  for (std::size_t i = 0; i < results.size(); ++i) {
    // The text changes in one step, so that no run reads half of one.
    folder.write("input.new", i % 2 == 0 ? first : second);
    fs::rename(folder.work() / "input.new", folder.work() / "input.txt");
    runs.emplace_back([&, i] {
      RunOptions options;
      options.console = Console::kClosed;
      results[i] = folder.run(options);
    });
  }
  for (std::thread& run : runs)
    run.join();
  for (const RunResult& result : results) {
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_status, 0);
  }
  const std::string output = read_bytes(folder.work() / "output.txt");
  EXPECT_TRUE(output == *first_alone.output || output == *second_alone.output)
      << "output.txt is no transcription of either input, " << output.size() << " bytes";
  EXPECT_EQ(names_in(folder.work()), (std::vector<std::string>{"input.txt", "output.txt"}));
}

// ---------------------------------------------------------------------------
// Too little memory
// ---------------------------------------------------------------------------

// Under every limit of the address space the run either does its work or says that
// memory ran out, with status 1 and output.txt untouched; it never aborts. Some limit
// between the one the program needs to start and the one its buffers need must give
// the message.
TEST(Memory, TooLittleMemoryIsReportedAndLosesNothing) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs far more address space";
  const Text text = known_lines();
  const std::string message =
      start() + "Not enough memory to translate \"input.txt\"\n\n" + kPausePrompt;
  int reported = 0;
  // In quarters of a MiB: the limits that let the program start but not run lie within
  // half a MiB, wherever the size of the program puts them.
  for (unsigned long long kib = 1024; kib <= 64 << 10; kib += 256) {
    SCOPED_TRACE(std::to_string(kib) + " KiB of address space");
    ProgramFolder folder;
    folder.write("input.txt", text.input);
    folder.write("output.txt", kEarlierOutput);
    RunOptions options;
    options.address_space_limit = kib << 10;
    const RunResult run = folder.run(options);
    ASSERT_TRUE(run.exited) << "a signal ended the run";
    // Too little to load the program at all: the system refuses to start it.
    if (run.exit_status == 127 || run.exit_status == 126 || run.console.empty()) continue;
    if (run.exit_status == 1) {
      expect_run(run, 1, message, kEarlierOutput);
      ++reported;
    } else {
      expect_run(run, 0, normal_run(text), text.output);
    }
  }
  EXPECT_GT(reported, 0) << "no limit made the run short of memory";
}

// ---------------------------------------------------------------------------
// A console that takes nothing
// ---------------------------------------------------------------------------

// The report is lost, but output.txt is written in full and the status is the usual
// one. With standard output closed (and standard input open, so that descriptor 1 is
// the lowest free one), output.txt must not take its place and catch the report.
TEST(ConsoleGone, OutputFileIsStillWrittenInFull) {
  const Text text = known_lines();
  const Text stopped{"..\n\n" + dots(10001) + "\n", "..\n\n"};
  const std::pair<Console, const char*> consoles[] = {
      {Console::kClosed, "standard output closed"},
      {Console::kDevFull, "standard output a full device"},
      {Console::kBrokenPipe, "standard output a pipe without reader"},
  };
  ASSERT_TRUE(fs::exists("/dev/full")) << "a full device is needed here";
  for (const auto& [console, name] : consoles) {
    for (const Text& run : {text, stopped}) {
      SCOPED_TRACE(std::string(name) + ", input \"" + escaped(run.input.substr(0, 20)) + "\"");
      ProgramFolder folder;
      folder.write("input.txt", run.input);
      RunOptions options;
      options.console = console;
      const RunResult result = folder.run(options);
      expect_ended(result, 0);
      ASSERT_TRUE(result.output.has_value());
      EXPECT_TRUE(same_bytes(*result.output, run.output)) << "output.txt";
    }
  }
}

}  // namespace
}  // namespace scribora::system_test
