// The pause at a terminal: the program runs on a pseudo-terminal that the test
// types into, and each pause must take exactly one key press, whatever bytes the
// key sends, leave nothing of it for the shell, and give the terminal back in the
// mode it found it in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string kPrompt = "Press any key to continue . . . ";

// Far more than any step of these runs needs; a step that takes longer hangs.
constexpr std::chrono::seconds kStepLimit{5};

// How long a pause must go on waiting to count as waiting for a key.
constexpr milliseconds kStillWaiting{300};

// Between the parts of one key that a slow link delivers apart; well within the moment
// the pause gives a key to arrive whole.
constexpr milliseconds kGapWithinAKey{5};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// ---------------------------------------------------------------------------
// The terminal the test types into
// ---------------------------------------------------------------------------

// A pseudo-terminal. The program gets its slave side as standard input, output and
// error; the test writes keys to the master side and reads the console from it. The
// test keeps the slave open itself, so that what the program left unread stays in
// the terminal after the program has ended.
class Terminal {
 public:
  Terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) fail_with_errno("posix_openpt");
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) fail_with_errno("grantpt");
    const char* slave_name = ptsname(master_);
    if (slave_name == nullptr) fail_with_errno("ptsname");
    slave_ = open(slave_name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) fail_with_errno("open the slave");
  }
  ~Terminal() {
    close(slave_);
    close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int slave() const { return slave_; }

  termios mode() const {
    termios mode;
    if (tcgetattr(slave_, &mode) != 0) fail_with_errno("tcgetattr");
    return mode;
  }

  // Types `bytes` at once, as a terminal sends one key.
  void type(const std::string& bytes) const {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      fail_with_errno("write to the terminal");
  }

  // Reads what the program has written, waiting up to `wait` for the first of it.
  void read_console(milliseconds wait) {
    pollfd readable{master_, POLLIN, 0};
    int timeout = static_cast<int>(wait.count());
    while (poll(&readable, 1, timeout) > 0 && (readable.revents & POLLIN)) {
      char bytes[4096];
      const ssize_t got = read(master_, bytes, sizeof bytes);
      if (got <= 0) break;
      console_.append(bytes, static_cast<std::size_t>(got));
      timeout = 0;
    }
  }

  // Everything the program has written so far, with the terminal's line ends.
  const std::string& console() const { return console_; }

  // The bytes typed that no one has read. In canonical mode the terminal hands out
  // only whole lines, so the rest of a key, which has no line end, shows only after
  // leaving it; that changes the mode, so this comes after every check of the mode.
  std::string unread_input() const {
    termios raw = mode();
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(slave_, TCSANOW, &raw) != 0) fail_with_errno("tcsetattr");
    std::string unread;
    char bytes[256];
    for (ssize_t got; (got = read(slave_, bytes, sizeof bytes)) > 0;)
      unread.append(bytes, static_cast<std::size_t>(got));
    return unread;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string console_;
};

// Whether the terminal delivers single keys unechoed, as the pause sets it.
bool single_key_mode(const termios& mode) {
  return (mode.c_lflag & (ICANON | ECHO)) == 0;
}

bool same_mode(const termios& actual, const termios& expected) {
  return actual.c_iflag == expected.c_iflag && actual.c_oflag == expected.c_oflag &&
         actual.c_lflag == expected.c_lflag &&
         std::memcmp(actual.c_cc, expected.c_cc, sizeof actual.c_cc) == 0;
}

// ---------------------------------------------------------------------------
// The program on the terminal
// ---------------------------------------------------------------------------

// The program, started in `folder` on `terminal`, and killed if a test leaves it running.
// It gets its own process group in the test's session, as a shell starts a job, so that
// SIGTSTP stops it; the terminal is not its controlling terminal, which the pause does
// not need.
class Program {
 public:
  Program(const ProgramFolder& folder, Terminal& terminal) : terminal_(terminal) {
    char* argv[] = {const_cast<char*>(SCRIBORA_BINARY), nullptr};
    const char* work = folder.work().c_str();
    child_ = fork();
    if (child_ < 0) fail_with_errno("fork");
    if (child_ == 0) {
      // Only system calls between fork and exec. The test's runner may ignore SIGTSTP,
      // which the program would inherit.
      if (setpgid(0, 0) != 0 || chdir(work) != 0) _exit(126);
      signal(SIGTSTP, SIG_DFL);
      for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (dup2(terminal.slave(), stream) < 0) _exit(126);
      }
      execve(argv[0], argv, environ);
      _exit(127);
    }
  }
  ~Program() {
    if (child_ > 0 && !ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return child_; }

  // Waits until the console shows the pause prompt for the `count`th time.
  ::testing::AssertionResult shows_prompt(std::size_t count) {
    const auto deadline = Clock::now() + kStepLimit;
    while (occurrences(terminal_.console(), kPrompt) < count) {
      if (Clock::now() > deadline) {
        return ::testing::AssertionFailure()
               << "pause prompt " << count << " did not appear; the console shows \""
               << escaped(terminal_.console()) << "\"";
      }
      terminal_.read_console(milliseconds(10));
    }
    return ::testing::AssertionSuccess();
  }

  // Whether the program still runs after `wait`, reading the console meanwhile.
  bool still_running_after(milliseconds wait) {
    const auto until = Clock::now() + wait;
    while (Clock::now() < until) {
      if (changed(WNOHANG)) return false;
      terminal_.read_console(milliseconds(10));
    }
    return !changed(WNOHANG);
  }

  // Waits until the program has stopped.
  bool stops() {
    const auto deadline = Clock::now() + kStepLimit;
    while (Clock::now() < deadline) {
      if (changed(WNOHANG | WUNTRACED)) return WIFSTOPPED(status_);
      terminal_.read_console(milliseconds(10));
    }
    return false;
  }

  // Waits until the program has ended and reads the last of the console; kills it in
  // the end, so that no test hangs.
  ::testing::AssertionResult exits_with(int exit_status) {
    const auto deadline = Clock::now() + kStepLimit;
    while (!changed(WNOHANG)) {
      if (Clock::now() > deadline) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        ended_ = true;
        return ::testing::AssertionFailure() << "the program did not end and was killed";
      }
      terminal_.read_console(milliseconds(10));
    }
    terminal_.read_console(milliseconds(100));
    if (!WIFEXITED(status_)) {
      return ::testing::AssertionFailure()
             << "the program ended by signal " << (WIFSIGNALED(status_) ? WTERMSIG(status_) : -1);
    }
    if (WEXITSTATUS(status_) != exit_status) {
      return ::testing::AssertionFailure() << "exit status " << WEXITSTATUS(status_);
    }
    return ::testing::AssertionSuccess();
  }

  // Waits until `signal_number` has ended the program, reading the console meanwhile.
  ::testing::AssertionResult ends_by_signal(int signal_number) {
    const auto deadline = Clock::now() + kStepLimit;
    while (!changed(WNOHANG)) {
      if (Clock::now() > deadline) return ::testing::AssertionFailure() << "the program runs on";
      terminal_.read_console(milliseconds(10));
    }
    if (!WIFSIGNALED(status_) || WTERMSIG(status_) != signal_number) {
      return ::testing::AssertionFailure() << "the program ended with status " << status_;
    }
    return ::testing::AssertionSuccess();
  }

 private:
  // Whether waitpid with `options` reports a change; an ending is recorded.
  bool changed(int options) {
    const pid_t reported = waitpid(child_, &status_, options);
    if (reported < 0 && errno != EINTR) fail_with_errno("waitpid");
    if (reported != child_) return false;
    if (WIFEXITED(status_) || WIFSIGNALED(status_)) ended_ = true;
    return true;
  }

  Terminal& terminal_;
  pid_t child_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

// A run of the program on its own terminal, in a folder that holds `input`.
struct TerminalRun {
  explicit TerminalRun(const std::string& input) {
    folder.write("input.txt", input);
    mode_before = terminal.mode();
  }
  ProgramFolder folder;
  Terminal terminal;
  termios mode_before;
};

const std::string kShortInput = "Schiffe und Boote\n";

// Presses `key` at the last pause and checks that it ended the run with nothing of the
// key echoed or left unread, and with the terminal in the mode it had before. A key
// whose bytes come in two parts, as over a slow link, has `rest` as its second part.
void expect_last_key_ends_the_run(TerminalRun& run, Program& program, const std::string& key,
                                  const std::string& rest = "") {
  const std::size_t console_before = run.terminal.console().size();
  run.terminal.type(key);
  if (!rest.empty()) {
    std::this_thread::sleep_for(kGapWithinAKey);
    run.terminal.type(rest);
  }
  ASSERT_TRUE(program.exits_with(0));
  const std::string after_key = run.terminal.console().substr(console_before);
  EXPECT_EQ(after_key, "\r\n") << "the console after the key shows \"" << escaped(after_key)
                               << "\"";
  EXPECT_TRUE(same_mode(run.terminal.mode(), run.mode_before))
      << "the terminal's mode was not restored";
  const std::string unread = run.terminal.unread_input();
  EXPECT_EQ(unread, "") << "left unread: \"" << escaped(unread) << "\"";
}

// ---------------------------------------------------------------------------
// One key press ends one pause
// ---------------------------------------------------------------------------

TEST(Pause, OneKeyPressEndsItWhateverTheKeySends) {
  const struct {
    const char* name;
    std::string key;
    std::string rest;
  } cases[] = {
      {"a plain key", "x", ""},
      {"an arrow key", "\x1b[A", ""},
      {"F5", "\x1b[15~", ""},
      {"a UTF-8 a-umlaut", "\xc3\xa4", ""},
      {"an arrow key in two parts", "\x1b", "[A"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.name) + ", key \"" + escaped(row.key) + "\" then \"" +
                 escaped(row.rest) + "\"");
    TerminalRun run(kShortInput);
    Program program(run.folder, run.terminal);
    ASSERT_TRUE(program.shows_prompt(1));
    expect_last_key_ends_the_run(run, program, row.key, row.rest);
  }
}

TEST(Pause, KeysTypedBeforeThePromptDoNotEndIt) {
  TerminalRun run(kShortInput);
  run.terminal.type("x\x1b[A");
  Program program(run.folder, run.terminal);
  ASSERT_TRUE(program.shows_prompt(1));
  ASSERT_TRUE(program.still_running_after(kStillWaiting)) << "the pause did not wait";
  expect_last_key_ends_the_run(run, program, "y");
}

TEST(Pause, EachPauseOfALimitStopTakesItsOwnKey) {
  TerminalRun run(std::string(10001, '.') + "\n");
  Program program(run.folder, run.terminal);
  ASSERT_TRUE(program.shows_prompt(1));
  run.terminal.type("\x1b[A");
  ASSERT_TRUE(program.shows_prompt(2));
  ASSERT_TRUE(program.still_running_after(kStillWaiting)) << "the second pause did not wait";
  expect_last_key_ends_the_run(run, program, "\x1b[A");
}

TEST(Pause, AfterStopAndContinueItStillTakesOneUnechoedKey) {
  TerminalRun run(kShortInput);
  Program program(run.folder, run.terminal);
  ASSERT_TRUE(program.shows_prompt(1));
  ASSERT_EQ(kill(program.pid(), SIGTSTP), 0);
  ASSERT_TRUE(program.stops());
  EXPECT_TRUE(same_mode(run.terminal.mode(), run.mode_before))
      << "the terminal's mode was not restored while the program is stopped";

  ASSERT_EQ(kill(program.pid(), SIGCONT), 0);
  const auto deadline = Clock::now() + kStepLimit;
  while (!single_key_mode(run.terminal.mode()) && Clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(5));
  ASSERT_TRUE(single_key_mode(run.terminal.mode()))
      << "after SIGCONT the terminal is not back in single-key mode";
  ASSERT_TRUE(program.still_running_after(kStillWaiting)) << "the pause did not wait";
  expect_last_key_ends_the_run(run, program, "x");
}

// Ctrl-C at the warning of a limit stop, or the terminal closed there, ends the run; the
// lines before the stop, which the warning says are written, are in output.txt, and no
// temporary file is left.
TEST(Pause, EndedAtTheLimitWarningTheLinesBeforeAreWritten) {
  for (const int signal_number : {SIGINT, SIGHUP, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal_number));
    TerminalRun run("..\n.\n" + std::string(10001, '.') + "\n");
    Program program(run.folder, run.terminal);
    ASSERT_TRUE(program.shows_prompt(1));
    ASSERT_EQ(kill(program.pid(), signal_number), 0);
    ASSERT_TRUE(program.ends_by_signal(signal_number));
    EXPECT_TRUE(same_mode(run.terminal.mode(), run.mode_before))
        << "the terminal's mode was not restored";
    EXPECT_EQ(read_bytes(run.folder.work() / "output.txt"), "..\n.\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(run.folder.work()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"input.txt", "output.txt"}));
  }
}

}  // namespace
}  // namespace scribora::system_test
