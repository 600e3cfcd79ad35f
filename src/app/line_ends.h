// The line ends of a text: a carriage return before a line feed taken out of the
// symbols the engine sees, and put back when they are written.
#ifndef SCRIBORA_APP_LINE_ENDS_H_
#define SCRIBORA_APP_LINE_ENDS_H_

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "app/encoding/blocks.h"

namespace scribora {

// The symbols left by remove_carriage_returns(), and whether every line feed among
// them had a carriage return before it: a text saved with CR LF then needs no list.
struct CarriageReturnsRemoved {
  std::size_t length;
  bool every_line_end_crlf;
};

// Takes out each carriage return before a line feed among the `length` symbols at
// `symbols`, moving the rest down. A carriage return not followed by a line feed stays.
// Unless every line feed had one, appends to `crlf_line_ends` the number of each line
// feed that had one, counted among the line feeds of the symbols from 0. `path` is how
// it goes over the symbols: one at a time (the rule as it reads), a line at a time
// (kWords, and kVector where some line ends are listed: sixteen at a time), or with
// CodecPath::kShuffles, for a processor with AVX2 and BMI2, 32 at a time.
CarriageReturnsRemoved remove_carriage_returns(char* symbols, std::size_t length,
                                               std::vector<std::size_t>& crlf_line_ends,
                                               CodecPath path = fastest_codec_path_here());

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

// Writes `symbols` from `out` with a carriage return before every line feed and returns
// the end of what it wrote: `out` has room for two bytes for each symbol.
char* put_carriage_returns_before_line_feeds(std::string_view symbols, char* out,
                                             CodecPath path = fastest_codec_path_here());

}  // namespace scribora

#endif  // SCRIBORA_APP_LINE_ENDS_H_
