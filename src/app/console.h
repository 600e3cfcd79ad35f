// The small platform layer under the batch run: clearing the console, the pause,
// the clock and the line read of text files. Everything that differs between
// Windows and other systems lives behind these functions.
#ifndef SCRIBORA_APP_CONSOLE_H_
#define SCRIBORA_APP_CONSOLE_H_

#include <cstdint>
#include <cstdio>

namespace scribora::console {

// Makes sure standard input, output and error are open, so that a file the run
// opens never takes their place, and that a console that went away ends no run.
void guard_standard_streams();

// Clears the console that `out` shows, after writing out what is pending there.
void clear(std::FILE* out);

// Prints the pause prompt on `out` and, when standard input is a terminal, waits
// for a single key press; a script, a pipe or CI never waits. Keys pressed before
// the prompt do not count, and every byte the key sends is taken with it.
void pause(std::FILE* out);

// A reading of a monotonic clock in milliseconds.
std::int64_t milliseconds();

// Opens `name` as a text file for reading ("r") or writing ("w"); null on failure.
std::FILE* open_text(const char* name, const char* mode);

// Reads one line as the text-mode line read does: the bytes up to and including the
// next line feed, up to the end of the file, or the first `count` - 1 bytes,
// whichever ends first, followed by a terminator. A carriage return before a line
// feed is read as part of the line end, which is one byte. Returns false when it
// delivers nothing, at the end of the file or on a read error.
bool read_line(char* buffer, int count, std::FILE* file);

}  // namespace scribora::console

#endif  // SCRIBORA_APP_CONSOLE_H_
