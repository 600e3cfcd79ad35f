// The paths on which a run could lose or hide data: closed standard streams, standard
// output that is the input, outputs that name open descriptors, signals in the middle
// of a run, and an address space too small for the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "console_report.h"
#include "program_run.h"

extern char** environ;

namespace scribora::system_test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

const std::string kEarlier = "from an earlier run\n";
const std::string kText = "..\n.\n\n...\n";

void write_all(int descriptor, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) fail_with_errno("write");
    written += static_cast<std::size_t>(count);
  }
}

std::string read_all(int descriptor) {
  std::string bytes;
  char block[4096];
  for (ssize_t count; (count = read(descriptor, block, sizeof block)) != 0;) {
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) fail_with_errno("read");
    bytes.append(block, static_cast<std::size_t>(count));
  }
  return bytes;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The program started in the working folder of `folder` with `streams` as its standard
// input, output and error (-1 leaves one closed) and descriptors `extra` open under
// their own numbers; every signal it may be sent acts as it would on a fresh process,
// and no core file is written. Killed if a test leaves it running.
class StartedRun {
 public:
  StartedRun(const ProgramFolder& folder, const std::vector<std::string>& arguments,
             const int (&streams)[3], const std::vector<int>& extra = {}) {
    std::vector<std::string> texts{SCRIBORA_BINARY};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
      argv.push_back(text.data());
    argv.push_back(nullptr);
    const char* work = folder.work().c_str();
    child_ = fork();
    if (child_ < 0) fail_with_errno("fork");
    if (child_ == 0) {
      // Only system calls between fork and exec.
      const rlimit no_core{0, 0};
      if (chdir(work) != 0 || setrlimit(RLIMIT_CORE, &no_core) != 0) _exit(126);
      for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        signal(signal_number, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      for (const int descriptor : extra) {
        if (fcntl(descriptor, F_SETFD, 0) != 0) _exit(126);
      }
      for (int stream = 0; stream < 3; ++stream) {
        if (streams[stream] < 0) {
          close(stream);
        } else if (dup2(streams[stream], stream) < 0) {
          _exit(126);
        }
      }
      execve(argv[0], argv.data(), environ);
      _exit(127);
    }
  }
  ~StartedRun() {
    if (!ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  StartedRun(const StartedRun&) = delete;
  StartedRun& operator=(const StartedRun&) = delete;

  pid_t pid() const { return child_; }

  // The wait status; the run is killed when it outlives the time limit.
  int wait() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (waitpid(child_, &status, WNOHANG) != child_) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child_, SIGKILL);
        waitpid(child_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(milliseconds(2));
    }
    ended_ = true;
    return status;
  }

 private:
  pid_t child_ = -1;
  bool ended_ = false;
};

// What a normal filter run makes of `text`, to hold the other runs against.
std::string transcription_of(const std::string& text) {
  ProgramFolder folder;
  folder.write("in.txt", text);
  RunOptions options;
  options.arguments = {"in.txt", "-o", "reference.txt"};
  const RunResult run = folder.run(options);
  EXPECT_TRUE(run.exited && run.exit_status == 0) << run.errors;
  return read_bytes(folder.work() / "reference.txt");
}

// ---------------------------------------------------------------------------
// Closed standard streams
// ---------------------------------------------------------------------------

// A stream the run needs that was closed is an error, and nothing is read or replaced;
// a closed stream the run does not need changes nothing.
TEST(ClosedStreams, ANeededStreamThatIsClosedIsAnError) {
  const struct {
    const char* name;
    Input input;
    Console console;
    std::vector<std::string> arguments;
    int status;
    std::string errors;
  } rows[] = {
      {"standard input closed, read",
       Input::kClosed,
       Console::kCaptured,
       {"-", "-o", "o.txt"},
       1,
       "scribora: standard input: Bad file descriptor\n"},
      {"standard output closed, written",
       Input::kDevNull,
       Console::kClosed,
       {"in.txt"},
       1,
       "scribora: standard output: Bad file descriptor\n"},
      {"standard output closed, written as /dev/stdout",
       Input::kDevNull,
       Console::kClosed,
       {"in.txt", "-o", "/dev/stdout"},
       1,
       "scribora: /dev/stdout: Bad file descriptor\n"},
      {"standard input closed, not read",
       Input::kClosed,
       Console::kCaptured,
       {"in.txt", "-o", "o.txt"},
       0,
       ""},
      {"standard output closed, not written",
       Input::kDevNull,
       Console::kClosed,
       {"in.txt", "-o", "o.txt"},
       0,
       ""},
  };
  const std::string transcribed = transcription_of(kText);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ProgramFolder folder;
    folder.write("in.txt", kText);
    folder.write("o.txt", kEarlier);
    RunOptions options;
    options.input = row.input;
    options.console = row.console;
    options.arguments = row.arguments;
    const RunResult run = folder.run(options);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exit_status, row.status);
    EXPECT_TRUE(same_bytes(run.errors, row.errors));
    EXPECT_TRUE(
        same_bytes(read_bytes(folder.work() / "o.txt"),
                   row.status == 0 && row.arguments.back() == "o.txt" ? transcribed : kEarlier));
    EXPECT_EQ(names_in(folder.work()), (std::vector<std::string>{"in.txt", "o.txt"}));
  }
}

// ---------------------------------------------------------------------------
// Standard output that is the input
// ---------------------------------------------------------------------------

TEST(InputIsOutput, StandardOutputOnTheInputFileIsRefused) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool input_from_standard_input;
    int output_flags;
    std::string errors;
  } rows[] = {
      {"scribora a.txt >> a.txt",
       {"a.txt"},
       false,
       O_WRONLY | O_APPEND,
       "scribora: a.txt: input file is output file\n"},
      {"scribora a.txt 1<> a.txt",
       {"a.txt"},
       false,
       O_RDWR,
       "scribora: a.txt: input file is output file\n"},
      {"scribora - < a.txt >> a.txt",
       {"-"},
       true,
       O_WRONLY | O_APPEND,
       "scribora: standard input: input file is output file\n"},
      {"scribora a.txt -o /dev/stdout >> a.txt",
       {"a.txt", "-o", "/dev/stdout"},
       false,
       O_WRONLY | O_APPEND,
       "scribora: a.txt: input file is output file\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ProgramFolder folder;
    folder.write("a.txt", kText);
    const int input = row.input_from_standard_input
                          ? open_or_fail(folder.work() / "a.txt", O_RDONLY)
                          : open_or_fail("/dev/null", O_RDONLY);
    const int output = open_or_fail(folder.work() / "a.txt", row.output_flags);
    const fs::path errors_path = folder.work() / ".." / "errors.txt";
    const int errors = open_or_fail(errors_path, O_WRONLY | O_CREAT | O_TRUNC);
    int status;
    {
      StartedRun run(folder, row.arguments, {input, output, errors});
      status = run.wait();
    }
    for (const int descriptor : {input, output, errors})
      close(descriptor);
    ASSERT_TRUE(WIFEXITED(status)) << "the run did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(same_bytes(read_bytes(errors_path), row.errors));
    EXPECT_TRUE(same_bytes(read_bytes(folder.work() / "a.txt"), kText));
  }
}

// The output named may be the input: the temporary file makes that safe.
TEST(InputIsOutput, TheOutputOptionMayNameTheInput) {
  const std::string transcribed = transcription_of(kText);
  ProgramFolder folder;
  folder.write("a.txt", kText);
  RunOptions options;
  options.arguments = {"a.txt", "-o", "a.txt"};
  expect_ended(folder.run(options), 0);
  EXPECT_TRUE(same_bytes(read_bytes(folder.work() / "a.txt"), transcribed));
}

// ---------------------------------------------------------------------------
// Outputs that name open descriptors
// ---------------------------------------------------------------------------

struct Pipe {
  Pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) fail_with_errno("pipe2");
    reader = ends[0];
    writer = ends[1];
  }
  ~Pipe() {
    if (reader >= 0) close(reader);
    if (writer >= 0) close(writer);
  }
  int reader = -1;
  int writer = -1;
};

// A pipe behind a descriptor name gets the transcription, as it would from a shell's
// redirection; the names lead to the descriptor itself, not to a file found by its path.
TEST(DescriptorOutputs, ANamedDescriptorIsWrittenInPlace) {
  // A descriptor beyond those the test process has open, as a shell's process
  // substitution >(...) gives one.
  constexpr int kOtherDescriptor = 57;
  const std::string transcribed = transcription_of(kText);
  const struct {
    const char* output;
    int descriptor;  // that the pipe is given to
  } rows[] = {
      {"/dev/stdout", STDOUT_FILENO},     {"/dev/fd/1", STDOUT_FILENO},
      {"/proc/self/fd/1", STDOUT_FILENO}, {"/dev/stderr", STDERR_FILENO},
      {"/dev/fd/57", kOtherDescriptor},   {"/proc/self/fd/57", kOtherDescriptor},
      {"link-to-stdout", STDOUT_FILENO},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.output);
    ProgramFolder folder;
    folder.write("in.txt", kText);
    fs::create_symlink("/dev/stdout", folder.work() / "link-to-stdout");
    Pipe pipe;
    const int null_device = open_or_fail("/dev/null", O_RDWR);
    int streams[3] = {null_device, null_device, null_device};
    std::vector<int> extra;
    if (row.descriptor == kOtherDescriptor) {
      ASSERT_EQ(fcntl(kOtherDescriptor, F_GETFD), -1) << "the test process uses it";
      ASSERT_EQ(dup2(pipe.writer, kOtherDescriptor), kOtherDescriptor);
      extra.push_back(kOtherDescriptor);
    } else {
      streams[row.descriptor] = pipe.writer;
    }
    int status;
    {
      StartedRun run(folder, {"in.txt", "-o", row.output}, streams, extra);
      close(pipe.writer);
      pipe.writer = -1;
      if (row.descriptor == kOtherDescriptor) close(kOtherDescriptor);
      const std::string received = read_all(pipe.reader);
      status = run.wait();
      EXPECT_TRUE(same_bytes(received, transcribed));
    }
    close(null_device);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(names_in(folder.work()), (std::vector<std::string>{"in.txt", "link-to-stdout"}));
  }
}

// { echo HEADER; scribora in.txt -o /dev/stdout; echo FOOTER; } > g: the file the shell
// holds is written where the shell stands in it, neither emptied nor renamed away.
TEST(DescriptorOutputs, AFileTheShellHoldsKeepsWhatCameBeforeAndAfter) {
  const std::string transcribed = transcription_of(kText);
  ProgramFolder folder;
  folder.write("in.txt", kText);
  const fs::path held = folder.work() / ".." / "g";
  const int shell_output = open_or_fail(held, O_WRONLY | O_CREAT | O_TRUNC);
  struct stat before;
  ASSERT_EQ(fstat(shell_output, &before), 0);
  write_all(shell_output, "HEADER\n");
  const int null_device = open_or_fail("/dev/null", O_RDWR);
  int status;
  {
    StartedRun run(folder, {"in.txt", "-o", "/dev/stdout"},
                   {null_device, shell_output, null_device});
    status = run.wait();
  }
  write_all(shell_output, "FOOTER\n");
  close(shell_output);
  close(null_device);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct stat after;
  ASSERT_EQ(stat(held.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced under the shell";
  EXPECT_TRUE(same_bytes(read_bytes(held), "HEADER\n" + transcribed + "FOOTER\n"));
}

TEST(DescriptorOutputs, ADescriptorNotOpenForWritingIsAnError) {
  ProgramFolder folder;
  folder.write("in.txt", kText);
  for (const char* output : {"/dev/fd/9", "/dev/stdin"}) {
    SCOPED_TRACE(output);
    RunOptions options;
    options.arguments = {"in.txt", "-o", output};
    const RunResult run = folder.run(options);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_TRUE(
        same_bytes(run.errors, "scribora: " + std::string(output) + ": Bad file descriptor\n"));
  }
}

// ---------------------------------------------------------------------------
// Signals in the middle of a run
// ---------------------------------------------------------------------------

// Waits until the working folder holds a file whose name begins with a point: the
// temporary file of the run.
::testing::AssertionResult temporary_appears(const fs::path& folder) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : names_in(folder)) {
      if (name.front() == '.') return ::testing::AssertionSuccess();
    }
    std::this_thread::sleep_for(milliseconds(2));
  }
  return ::testing::AssertionFailure() << "no temporary file appeared";
}

// The run reads a FIFO that the test feeds and then holds open, so that the signal
// comes while the temporary file exists and the run waits for more text. The signal
// must end the run as it would have without a handler, with the earlier output as it
// was and no temporary file left. The console run ignores SIGPIPE, so that a console
// gone away does not end it.
TEST(Signals, EndTheRunAndLeaveNoTemporaryFile) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE};
  // Beyond ASCII from its start, and longer than the window that decides the encoding.
  std::string text;
  while (text.size() < 300000)
    text +=
        "\xE4 Schiffe und Boote, Stra\xDF"
        "e und Haus\n";
  for (const bool console_run : {false, true}) {
    for (const int signal_number : signals) {
      if (console_run && signal_number == SIGPIPE) continue;
      SCOPED_TRACE(std::string(console_run ? "console run, " : "filter, ") +
                   strsignal(signal_number));
      ProgramFolder folder;
      const std::string input = console_run ? "input.txt" : "in.fifo";
      const std::string output = console_run ? "output.txt" : "out.txt";
      ASSERT_EQ(mkfifo((folder.work() / input).c_str(), 0600), 0);
      folder.write(output, kEarlier);
      const int null_device = open_or_fail("/dev/null", O_RDWR);
      int status;
      {
        StartedRun run(folder,
                       console_run ? std::vector<std::string>{}
                                   : std::vector<std::string>{input, "-o", output},
                       {null_device, null_device, null_device});
        const int feed = open_or_fail(folder.work() / input, O_WRONLY);
        write_all(feed, text);
        EXPECT_TRUE(temporary_appears(folder.work()));
        ASSERT_EQ(kill(run.pid(), signal_number), 0);
        status = run.wait();
        close(feed);
      }
      close(null_device);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the run did not end by the signal, status " << status;
      EXPECT_EQ(WTERMSIG(status), signal_number);
      EXPECT_TRUE(same_bytes(read_bytes(folder.work() / output), kEarlier));
      EXPECT_EQ(names_in(folder.work()), (std::vector<std::string>{input, output}));
    }
  }
}

// ---------------------------------------------------------------------------
// An address space too small for the run
// ---------------------------------------------------------------------------

// Through the limits at which the program barely starts, in steps of 8 KiB: either the
// system refuses to start it, or it does its work, or it says that memory ran out,
// with status 1 and the earlier output untouched. No limit may end it by a signal, as
// an exception that the runtime has no memory to make would. The filter's message is
// the one of the program before its run has started.
TEST(Memory, EveryLimitNearTheStartGivesTheMessageOrTheWork) {
  const std::string kShortBeforeTheRun = "scribora: not enough memory\n";
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs far more address space";
  const std::string line = german_build() ? "Schiffe und Boote\n" : "ships and boats\n";
  const std::string transcribed = transcription_of(line);
  for (const bool console_run : {true, false}) {
    int started = 0;
    int reported = 0;
    for (unsigned long long kib = 2048; kib <= 4096; kib += 8) {
      SCOPED_TRACE(std::string(console_run ? "console run, " : "filter, ") + std::to_string(kib) +
                   " KiB of address space");
      ProgramFolder folder;
      folder.write("input.txt", line);
      folder.write("output.txt", kEarlier);
      RunOptions options;
      options.address_space_limit = kib << 10;
      if (!console_run) options.arguments = {"input.txt", "-o", "output.txt"};
      const RunResult run = folder.run(options);
      ASSERT_TRUE(run.exited) << "a signal ended the run; standard error: " << run.errors;
      // The loader could not map the program or its libraries.
      if (run.exit_status == 127 && run.console.empty()) continue;
      ++started;
      ASSERT_TRUE(run.output.has_value());
      if (run.exit_status == 1) {
        ++reported;
        // Before the arguments tell which run it is, the program says so on standard error.
        const bool before_the_run = run.console.empty() && run.errors == kShortBeforeTheRun;
        if (console_run && !before_the_run) {
          expect_run(run, 1,
                     start() + "Not enough memory to translate \"input.txt\"\n\n" + kPausePrompt,
                     kEarlier);
        } else {
          EXPECT_TRUE(same_bytes(run.errors, kShortBeforeTheRun));
          EXPECT_TRUE(same_bytes(*run.output, kEarlier));
        }
      } else {
        EXPECT_EQ(run.exit_status, 0) << run.errors;
        EXPECT_TRUE(same_bytes(*run.output, transcribed));
      }
      EXPECT_EQ(names_in(folder.work()), (std::vector<std::string>{"input.txt", "output.txt"}));
    }
    EXPECT_GT(started, 0) << "no limit let the program start";
    EXPECT_GT(reported, 0) << "no limit made the run short of memory";
  }
}

}  // namespace
}  // namespace scribora::system_test
