// A text read as lines of symbols, whatever its encoding.
#ifndef SCRIBORA_APP_TEXT_INPUT_H_
#define SCRIBORA_APP_TEXT_INPUT_H_

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/encoding.h"
#include "app/files.h"

namespace scribora {

// Symbols and the characters kept for their kKeptSymbol symbols, in their order: a
// line of the text read, with its line feed if it had one, or lines transcribed.
// The line feeds that stand for a carriage return and a line feed are all of them
// where `every_line_end_crlf` says so, and otherwise those that `crlf_line_ends` names
// by their number among the line feeds of `symbols` (the first is 0), in order.
struct SymbolText {
  std::string_view symbols;
  std::u32string_view kept;
  std::span<const std::size_t> crlf_line_ends;
  bool every_line_end_crlf = false;
};

// Reads a text from a file in large blocks, decides its encoding once from its start,
// and hands it out as lines of symbols, one or many at a time. A carriage return
// before a line feed is part of the line end, which is one line feed, and the line
// is told to have ended with both; on Windows the character Ctrl-Z ends the text, as
// the system's text mode has it.
class TextInput {
 public:
  // `forced` is the encoding to read the text in, or none to decide it from its start.
  TextInput(files::InputFile& file, std::optional<Encoding> forced);

  // Reads the start of the text and decides its encoding; false on a read failure.
  bool start();
  Encoding encoding() const { return encoding_; }
  // Whether the text began with the byte order mark of its encoding.
  bool has_byte_order_mark() const { return has_byte_order_mark_; }

  // The next line, valid until the next call; a line of more than `longest` symbols is
  // handed out in pieces of `longest`. None at the end of the text or on a read
  // failure, which failed() then tells.
  std::optional<SymbolText> next_line(std::size_t longest);

  // The next whole lines, as many as `most` symbols hold but at least one, each as
  // next_line(longest) gives it, one after the other; valid until the next call. A line
  // that `most` symbols cannot hold comes alone, in pieces of `longest` if it is longer.
  std::optional<SymbolText> next_lines(
      std::size_t most, std::size_t longest = std::numeric_limits<std::size_t>::max());

  // Gives back the room of the lines handed out last, which are no longer valid: after
  // a long line has been copied, the reader need not hold it as well.
  void drop_handed_out();

  bool failed() const { return failed_; }

 private:
  // Reads and decodes the next block; false at the end of the text or on a failure.
  bool read_block();
  void take(std::string_view bytes);
  // How many symbols from `symbols_from_` the next line takes, at most `longest`, its
  // line feed included; 0 at the end of the text or on a read failure.
  std::size_t whole_line_end(std::size_t longest);
  // Hands out the first `length` of the `taken` symbols from `symbols_from_`, with
  // their kept characters and line ends, and moves past all `taken`.
  SymbolText hand_out(std::size_t taken, std::size_t length, bool every_line_end_crlf);
  // The kept characters among `symbols`, which lie in the buffer from `symbols_from_`.
  std::size_t kept_count(std::string_view symbols) const;

  files::InputFile& file_;
  std::optional<Encoding> forced_;
  Encoding encoding_ = Encoding::kWindows1252;
  bool has_byte_order_mark_ = false;
  Decoder decoder_{Encoding::kWindows1252};
  std::string block_;
  std::string symbols_;
  std::u32string kept_;
  std::vector<std::size_t> crlf_line_ends_;  // of the lines handed out last
  std::size_t symbols_from_ = 0;             // the first symbol not handed out yet
  std::size_t kept_from_ = 0;                // the first kept character not handed out yet
  bool at_end_ = false;
  bool failed_ = false;
};

}  // namespace scribora

#endif  // SCRIBORA_APP_TEXT_INPUT_H_
