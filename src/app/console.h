// The small platform layer under the console run: clearing the console, the pause
// and the clock. Everything of the console that differs between Windows and other
// systems lives behind these functions.
#ifndef SCRIBORA_APP_CONSOLE_H_
#define SCRIBORA_APP_CONSOLE_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace scribora::console {

// Makes sure that a console that went away ends no run before its output is written.
void outlive_the_console();

// Clears the console that `out` shows, after writing out what is pending there.
void clear(std::FILE* out);

// Prints the pause prompt on `out` and, when standard input is a terminal, waits
// for a single key press; a script, a pipe or CI never waits. Keys pressed before
// the prompt do not count, and every byte the key sends is taken with it.
void pause(std::FILE* out);

// A reading of a monotonic clock in milliseconds.
std::int64_t milliseconds();

// The arguments of the program in UTF-8, the program's name first. On Windows they
// are read as the system holds them, in UTF-16, so that every file name reaches the
// program whole; elsewhere they are `argv` as it is.
std::vector<std::string> arguments(int argc, char** argv);

// Writes `text`, in UTF-8, to `stream`: on a Windows console as its characters, so
// that a name beyond the console's code page is shown whole; elsewhere as its bytes.
void write_text(std::FILE* stream, const std::string& text);

// True when standard output is a console window that no other process shares: the
// window Windows opened for this program alone, as when a file is dropped on it.
// Always false on other systems.
bool has_console_of_its_own();

}  // namespace scribora::console

#endif  // SCRIBORA_APP_CONSOLE_H_
