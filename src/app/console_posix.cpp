// The platform layer on Linux and other POSIX systems, where the command
// interpreter has no "CLS" or "PAUSE" and text mode converts nothing.
#include <fcntl.h>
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

// The terminal mode to restore after the pause, also when a signal ends the wait.
termios saved_terminal_mode;
volatile std::sig_atomic_t terminal_mode_changed = 0;

void restore_terminal_mode() {
  if (terminal_mode_changed) tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal_mode);
  terminal_mode_changed = 0;
}

extern "C" void restore_and_reraise(int signal_number) {
  restore_terminal_mode();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

constexpr int kSignalsThatEndTheWait[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// Waits for one key, without echo and without Enter.
void wait_for_key() {
  if (tcgetattr(STDIN_FILENO, &saved_terminal_mode) != 0) return;
  struct sigaction handler = {};
  handler.sa_handler = restore_and_reraise;
  struct sigaction previous[sizeof kSignalsThatEndTheWait / sizeof kSignalsThatEndTheWait[0]];
  for (std::size_t i = 0; i < sizeof previous / sizeof previous[0]; ++i) {
    sigaction(kSignalsThatEndTheWait[i], &handler, &previous[i]);
  }

  termios single_key = saved_terminal_mode;
  single_key.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  single_key.c_cc[VMIN] = 1;
  single_key.c_cc[VTIME] = 0;
  terminal_mode_changed = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &single_key) == 0) {
    char key;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
  }
  restore_terminal_mode();

  for (std::size_t i = 0; i < sizeof previous / sizeof previous[0]; ++i) {
    sigaction(kSignalsThatEndTheWait[i], &previous[i], nullptr);
  }
}

}  // namespace

void guard_standard_streams() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
      // open() takes the lowest free descriptor, which is this one.
      open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
}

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

void pause(std::FILE* out) {
  std::fputs("Press any key to continue . . . ", out);
  std::fflush(out);
  if (isatty(STDIN_FILENO)) wait_for_key();
  std::fputs("\n", out);
  std::fflush(out);
}

}  // namespace scribora::console
