// The line ends of a text: a carriage return before a line feed taken out of the
// symbols the engine sees, and put back when they are written.
#ifndef SCRIBORA_APP_LINE_ENDS_H_
#define SCRIBORA_APP_LINE_ENDS_H_

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace scribora {

// Takes out each carriage return before a line feed among the `length` symbols at
// `symbols`, moving the rest down, and returns the length left. Appends to
// `crlf_line_ends` the number of each line feed that had one, counted among the line
// feeds of the symbols from 0. A carriage return not followed by a line feed stays.
std::size_t remove_carriage_returns(char* symbols, std::size_t length,
                                    std::vector<std::size_t>& crlf_line_ends);

// Where the writing of a text with its carriage returns stands: the line feeds still to
// take one, and the number of the next line feed.
struct LineEndCursor {
  std::span<const std::size_t> crlf_line_ends;
  std::size_t line_feed = 0;
};

// Writes `symbols`, the next of the text, from `out` with a carriage return before each
// line feed that `cursor` names, moving it on, and returns the end of what it wrote:
// `out` has room for the symbols and a carriage return for each.
char* restore_carriage_returns(std::string_view symbols, LineEndCursor& cursor, char* out);

}  // namespace scribora

#endif  // SCRIBORA_APP_LINE_ENDS_H_
