// The platform layer on Linux and other POSIX systems, where the command
// interpreter has no "CLS" or "PAUSE" and text mode converts nothing.
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>

#include "app/console.h"

namespace scribora::console {
namespace {

// ---------------------------------------------------------------------------
// The terminal during the pause
// ---------------------------------------------------------------------------

// The mode to restore after the pause, also when a signal ends the wait, and the
// single-key mode to return to when the program goes on after a stop.
termios saved_terminal_mode;
termios single_key_mode;
volatile std::sig_atomic_t terminal_mode_changed = 0;

bool set_single_key_mode() {
  terminal_mode_changed = 1;
  return tcsetattr(STDIN_FILENO, TCSANOW, &single_key_mode) == 0;
}

void restore_terminal_mode() {
  if (terminal_mode_changed) tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal_mode);
  terminal_mode_changed = 0;
}

// The signals that end the wait, and Ctrl-Z, which interrupts it.
constexpr int kSignalsAtThePause[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr std::size_t kSignalCount = sizeof kSignalsAtThePause / sizeof kSignalsAtThePause[0];
struct sigaction actions_before_the_pause[kSignalCount];
sigset_t signals_at_the_pause;

// Each handler runs with all signals of the pause blocked and makes only calls that
// are safe in a signal handler.
extern "C" void restore_and_reraise(int signal_number) {
  restore_terminal_mode();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Ctrl-Z: the shell gets the terminal back in its own mode while the program is
// stopped, and after fg the pause waits on in single-key mode.
extern "C" void stop_and_go_on(int) {
  const int saved_errno = errno;
  const bool waiting = terminal_mode_changed;
  restore_terminal_mode();
  struct sigaction stop = {};
  stop.sa_handler = SIG_DFL;
  struct sigaction this_handler;
  sigaction(SIGTSTP, &stop, &this_handler);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  std::raise(SIGTSTP);  // the program stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &this_handler, nullptr);
  if (waiting) set_single_key_mode();
  errno = saved_errno;
}

// A signal that was ignored when the program started (under nohup, say) stays ignored.
void take_signals_at_the_pause() {
  sigemptyset(&signals_at_the_pause);
  for (const int signal_number : kSignalsAtThePause)
    sigaddset(&signals_at_the_pause, signal_number);
  struct sigaction handler = {};
  handler.sa_mask = signals_at_the_pause;
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    const int signal_number = kSignalsAtThePause[i];
    sigaction(signal_number, nullptr, &actions_before_the_pause[i]);
    if (actions_before_the_pause[i].sa_handler == SIG_IGN) continue;
    handler.sa_handler = signal_number == SIGTSTP ? stop_and_go_on : restore_and_reraise;
    sigaction(signal_number, &handler, nullptr);
  }
}

// With the signals of the pause held back, so that none finds the terminal half restored
// and no stop puts it back into single-key mode afterwards.
void leave_single_key_mode() {
  sigset_t mask_before;
  sigprocmask(SIG_BLOCK, &signals_at_the_pause, &mask_before);
  restore_terminal_mode();
  for (std::size_t i = 0; i < kSignalCount; ++i)
    sigaction(kSignalsAtThePause[i], &actions_before_the_pause[i], nullptr);
  sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}

// Sets the terminal to deliver each key at once and unechoed, and discards what was
// typed before, so that the pause waits for a new key. False when that fails, with
// the terminal and the signals as they were.
bool enter_single_key_mode() {
  if (tcgetattr(STDIN_FILENO, &saved_terminal_mode) != 0) return false;
  single_key_mode = saved_terminal_mode;
  single_key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  single_key_mode.c_cc[VMIN] = 1;
  single_key_mode.c_cc[VTIME] = 0;
  take_signals_at_the_pause();
  if (!set_single_key_mode()) {
    leave_single_key_mode();
    return false;
  }
  tcflush(STDIN_FILENO, TCIFLUSH);
  return true;
}

// An arrow or function key sends an escape sequence and a letter beyond ASCII several
// bytes, all within moments of the first; what follows within this time is the same key.
constexpr int kRestOfAKeyMilliseconds = 50;

// Waits for one key press and takes every byte it sends, so that none is left for the
// shell or for a later pause.
void wait_for_key() {
  char bytes[64];
  ssize_t got;
  // A stop and fg interrupt the read; the pause waits on.
  while ((got = read(STDIN_FILENO, bytes, sizeof bytes)) < 0 && errno == EINTR) {
  }
  if (got <= 0) return;  // the terminal has gone
  pollfd more = {STDIN_FILENO, POLLIN, 0};
  while (poll(&more, 1, kRestOfAKeyMilliseconds) > 0 &&
         read(STDIN_FILENO, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

// A console pipe whose reader has gone must not end the run before output.txt is written.
void outlive_the_console() {
  std::signal(SIGPIPE, SIG_IGN);
}

void clear(std::FILE* out) {
  std::fflush(out);
  if (isatty(fileno(out))) {
    std::fputs("\x1b[H\x1b[2J\x1b[3J", out);
    std::fflush(out);
  }
}

// The terminal is ready before the prompt shows, so a key pressed after it is never discarded.
void pause(std::FILE* out) {
  const bool waits = isatty(STDIN_FILENO) && enter_single_key_mode();
  std::fputs("Press any key to continue . . . ", out);
  std::fflush(out);
  if (waits) {
    wait_for_key();
    leave_single_key_mode();
  }
  std::fputs("\n", out);
  std::fflush(out);
}

std::vector<std::string> arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void write_text(std::FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
}

bool has_console_of_its_own() {
  return false;
}

}  // namespace scribora::console
