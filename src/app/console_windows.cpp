// The platform layer on Windows, the console the program is made for: the command
// interpreter clears the console and pauses, and text mode turns each carriage
// return and line feed pair into one line feed on reading and back on writing.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "app/console.h"

namespace scribora::console {
namespace {

// The prompt of the command interpreter's "PAUSE".
constexpr char kPausePrompt[] = "Press any key to continue . . . ";

// True when `input` is a console window that can deliver a key press; a file, the
// null device or a pipe is none.
bool is_console(HANDLE input) {
  DWORD mode;
  return GetConsoleMode(input, &mode) != 0;
}

}  // namespace

// A vanished console raises no signal.
void outlive_the_console() {}

void clear(std::FILE* out) {
  std::fflush(out);
  std::system("CLS");
}

// "PAUSE" would wait on a pipe until its writer closes it, so away from a
// console the prompt is only shown, as on the other systems. Keys pressed before
// the prompt are discarded, so that the pause waits for a new one.
void pause(std::FILE* out) {
  std::fflush(out);
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (is_console(input)) {
    FlushConsoleInputBuffer(input);
    std::system("PAUSE");
    return;
  }
  std::fputs(kPausePrompt, out);
  std::fputs("\n", out);
  std::fflush(out);
}

}  // namespace scribora::console
