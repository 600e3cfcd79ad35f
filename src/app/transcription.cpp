#include "app/transcription.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "app/line_ends.h"
#include "engine/translation.h"

namespace scribora {

char* LineBatch::symbols() {
  return buffer_.get() + engine::kPaddingBefore;
}

void LineBatch::reserve(std::size_t symbols) {
  // The room the engine asks for: the zero bytes before the lines, the transcription,
  // its terminator and what the passes read past it.
  const std::size_t size = padded_lines_room(symbols);
  if (buffer_size_ >= size) return;
  // Lines added one by one grow it by half at least, so each symbol is copied few times.
  const std::size_t grown = std::max(size, buffer_size_ + buffer_size_ / 2);
  auto buffer = std::make_unique_for_overwrite<char[]>(grown);
  std::memset(buffer.get(), 0, engine::kPaddingBefore);
  if (buffer_) std::memcpy(buffer.get() + engine::kPaddingBefore, this->symbols(), length_);
  buffer_ = std::move(buffer);
  buffer_size_ = grown;
}

void LineBatch::add(const SymbolText& lines) {
  reserve(length_ + lines.symbols.size());
  add_line_ends(lines);
  std::memcpy(symbols() + length_, lines.symbols.data(), lines.symbols.size());
  length_ += lines.symbols.size();
  kept_.append(lines.kept);
}

void LineBatch::add_line_ends(const SymbolText& lines) {
  const bool none = !lines.every_line_end_crlf && lines.crlf_line_ends.empty();
  if (length_ == 0) {
    every_line_end_crlf_ = lines.every_line_end_crlf;
    crlf_line_ends_.assign(lines.crlf_line_ends.begin(), lines.crlf_line_ends.end());
    return;
  }
  if (every_line_end_crlf_ && lines.every_line_end_crlf) return;
  const bool none_here = !every_line_end_crlf_ && crlf_line_ends_.empty();
  if (none_here && none) return;
  // Line ends of both kinds: each CR LF is listed, its number going on from the line
  // feeds already here.
  const auto line_feeds_before =
      static_cast<std::size_t>(std::count(symbols(), symbols() + length_, '\n'));
  if (every_line_end_crlf_) {
    every_line_end_crlf_ = false;
    for (std::size_t line_feed = 0; line_feed < line_feeds_before; ++line_feed)
      crlf_line_ends_.push_back(line_feed);
  }
  if (lines.every_line_end_crlf) {
    const auto line_feeds =
        static_cast<std::size_t>(std::count(lines.symbols.begin(), lines.symbols.end(), '\n'));
    for (std::size_t line_feed = 0; line_feed < line_feeds; ++line_feed)
      crlf_line_ends_.push_back(line_feeds_before + line_feed);
  } else {
    for (const std::size_t line_end : lines.crlf_line_ends)
      crlf_line_ends_.push_back(line_feeds_before + line_end);
  }
}

SymbolText LineBatch::transcribe() {
  reserve(length_);
  symbols()[length_] = '\0';
  const std::size_t transcribed = translate_padded_lines(symbols(), length_, language_);
  // The engine moves no kept symbol past another, so they keep their characters' order,
  // and it keeps every line feed, each the end of its line.
  transcribed_kept_.swap(kept_);
  kept_.clear();
  transcribed_crlf_line_ends_.swap(crlf_line_ends_);
  crlf_line_ends_.clear();
  const bool every_line_end_crlf = std::exchange(every_line_end_crlf_, false);
  length_ = 0;
  return SymbolText{std::string_view(symbols(), transcribed), transcribed_kept_,
                    transcribed_crlf_line_ends_, every_line_end_crlf};
}

namespace {

// The symbols encoded at a time, so that the bytes to write stay few.
constexpr std::size_t kSymbolsPerWrite = 64 * 1024;

}  // namespace

TextOutput::TextOutput(files::OutputFile& file, Encoding encoding, bool byte_order_mark)
    : file_(file),
      encoder_(encoding, kEveryLineEndCrLf),
      crlf_encoder_(encoding, true),
      plain_bytes_(encoding == Encoding::kWindows1252 && !kEveryLineEndCrLf),
      mark_pending_(byte_order_mark),
      mark_(byte_order_mark ? scribora::byte_order_mark(encoding) : std::string_view()) {}

bool TextOutput::write(const SymbolText& text) {
  if (mark_pending_) {
    mark_pending_ = false;
    if (!file_.write(mark_.data(), mark_.size())) return false;
  }
  std::size_t next_kept = 0;
  if (kEveryLineEndCrLf || (!text.every_line_end_crlf && text.crlf_line_ends.empty())) {
    return write_lines(text.symbols, text.kept, next_kept, false);
  }
  // Windows-1252 symbols with a carriage return before each line feed are the bytes to
  // write, where no character is kept.
  const bool as_bytes = text.every_line_end_crlf && plain_bytes_ && text.kept.empty();
  if (text.every_line_end_crlf && !as_bytes) {
    return write_lines(text.symbols, text.kept, next_kept, true);
  }
  // Otherwise the carriage returns go back among the symbols, a block at a time, and
  // every encoding writes them as the character they are.
  if (!with_carriage_returns_) {
    with_carriage_returns_ = std::make_unique_for_overwrite<char[]>(2 * kSymbolsPerWrite);
  }
  char* const room = with_carriage_returns_.get();
  LineEndCursor cursor{text.crlf_line_ends};
  for (std::size_t from = 0; from < text.symbols.size(); from += kSymbolsPerWrite) {
    const std::string_view piece = text.symbols.substr(from, kSymbolsPerWrite);
    const char* const end = as_bytes ? put_carriage_returns_before_line_feeds(piece, room)
                                     : restore_carriage_returns(piece, cursor, room);
    const std::string_view written(room, static_cast<std::size_t>(end - room));
    if (!(as_bytes ? file_.write(written.data(), written.size())
                   : write_lines(written, text.kept, next_kept, false))) {
      return false;
    }
  }
  return true;
}

bool TextOutput::write_lines(std::string_view symbols, std::u32string_view kept,
                             std::size_t& next_kept, bool every_line_end_crlf) {
  // Windows-1252 symbols with no kept character among them are the bytes to write.
  if (plain_bytes_ && !every_line_end_crlf && next_kept == kept.size()) {
    return file_.write(symbols.data(), symbols.size());
  }
  const Encoder& encoder = every_line_end_crlf ? crlf_encoder_ : encoder_;
  if (!bytes_)
    bytes_ = std::make_unique_for_overwrite<char[]>(kMostBytesPerSymbol * kSymbolsPerWrite);
  for (std::size_t from = 0; from < symbols.size(); from += kSymbolsPerWrite) {
    const char* const end =
        encoder.encode(symbols.substr(from, kSymbolsPerWrite), kept, next_kept, bytes_.get());
    if (!file_.write(bytes_.get(), static_cast<std::size_t>(end - bytes_.get()))) return false;
  }
  return true;
}

}  // namespace scribora
