// What the console run and the filter share: lines gathered for one call of the
// engine, and the transcription written out in the encoding of the text read.
#ifndef SCRIBORA_APP_TRANSCRIPTION_H_
#define SCRIBORA_APP_TRANSCRIPTION_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/encoding.h"
#include "app/files.h"
#include "app/text_input.h"
#include "engine/language.h"

namespace scribora {

// The symbols handed to the engine at once, at most, unless one line is longer.
inline constexpr std::size_t kBatchSymbols = 64 * 1024;

// Lines handed to the engine together, which transcribes them faster than one by one
// and gives for each what it gives for the line on its own.
class LineBatch {
 public:
  explicit LineBatch(Language language) : language_(language) {}

  // Takes the room for `symbols` symbols now, so that a run fails early, not midway,
  // when memory is short.
  void reserve(std::size_t symbols);

  // Adds whole lines, each ending in a line feed but perhaps the last, which then has
  // to be the last of the batch.
  void add(const SymbolText& lines);

  // The symbols gathered.
  std::size_t length() const { return length_; }

  // Transcribes the lines gathered and empties the batch; the result is valid until
  // the next call of add().
  SymbolText transcribe();

 private:
  char* symbols();
  // Adds the line ends of `lines`, which go after the symbols held.
  void add_line_ends(const SymbolText& lines);

  Language language_;
  // Laid out for the engine to transcribe in, and never cleared: only the bytes
  // written are taken from the system, so a long line costs what it fills.
  std::unique_ptr<char[]> buffer_;
  std::size_t buffer_size_ = 0;
  std::size_t length_ = 0;
  std::u32string kept_;
  std::vector<std::size_t> crlf_line_ends_;
  bool every_line_end_crlf_ = false;
  std::u32string transcribed_kept_;
  std::vector<std::size_t> transcribed_crlf_line_ends_;
};

// On Windows every line end is written as a carriage return and a line feed, as the
// system's text files have them; elsewhere each line keeps the line end it had.
#ifdef _WIN32
inline constexpr bool kEveryLineEndCrLf = true;
#else
inline constexpr bool kEveryLineEndCrLf = false;
#endif

// The transcription written to an output file in one encoding, with the byte order
// mark first when the text read had one.
class TextOutput {
 public:
  TextOutput(files::OutputFile& file, Encoding encoding, bool byte_order_mark);

  // Writes `text`; false on failure, which the file's error() tells.
  bool write(const SymbolText& text);

 private:
  // Writes `symbols`, taking their kept characters from `kept` at `next_kept`, each line
  // feed as CR LF where `every_line_end_crlf` says so (and always on Windows).
  bool write_lines(std::string_view symbols, std::u32string_view kept, std::size_t& next_kept,
                   bool every_line_end_crlf);

  files::OutputFile& file_;
  Encoder encoder_;
  Encoder crlf_encoder_;  // for lines that all ended in CR LF
  bool plain_bytes_;
  bool mark_pending_;
  std::string_view mark_;
  // Taken when first needed, at its largest, and never cleared: only the pages written
  // are taken from the system.
  std::unique_ptr<char[]> bytes_;
  std::unique_ptr<char[]> with_carriage_returns_;  // room for two bytes a symbol
};

}  // namespace scribora

#endif  // SCRIBORA_APP_TRANSCRIPTION_H_
