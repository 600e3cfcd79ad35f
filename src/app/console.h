// The small platform layer under the console run: clearing the console, the pause
// and the clock. Everything of the console that differs between Windows and other
// systems lives behind these functions.
#ifndef SCRIBORA_APP_CONSOLE_H_
#define SCRIBORA_APP_CONSOLE_H_

#include <cstdint>
#include <cstdio>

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

}  // namespace scribora::console

#endif  // SCRIBORA_APP_CONSOLE_H_
