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
  if (!lines.crlf_line_ends.empty()) {
    // Their numbers go on from the line feeds already here, which are counted only
    // when there are some.
    const auto line_feeds_before =
        length_ == 0 ? 0
                     : static_cast<std::size_t>(std::count(symbols(), symbols() + length_, '\n'));
    for (const std::size_t line_end : lines.crlf_line_ends) {
      crlf_line_ends_.push_back(line_feeds_before + line_end);
    }
  }
  std::memcpy(symbols() + length_, lines.symbols.data(), lines.symbols.size());
  length_ += lines.symbols.size();
  kept_.append(lines.kept);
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
  length_ = 0;
  return SymbolText{std::string_view(symbols(), transcribed), transcribed_kept_,
                    transcribed_crlf_line_ends_};
}

namespace {

// The symbols encoded at a time, so that the bytes to write stay few.
constexpr std::size_t kSymbolsPerWrite = 64 * 1024;

}  // namespace

TextOutput::TextOutput(files::OutputFile& file, Encoding encoding, bool byte_order_mark)
    : file_(file),
      encoder_(encoding, kEveryLineEndCrLf),
      plain_bytes_(encoding == Encoding::kWindows1252 && !kEveryLineEndCrLf),
      mark_pending_(byte_order_mark),
      mark_(byte_order_mark ? scribora::byte_order_mark(encoding) : std::string_view()) {}

bool TextOutput::write(const SymbolText& text) {
  if (mark_pending_) {
    mark_pending_ = false;
    if (!file_.write(mark_.data(), mark_.size())) return false;
  }
  std::size_t next_kept = 0;
  if (kEveryLineEndCrLf || text.crlf_line_ends.empty()) {
    return write_lines(text.symbols, text.kept, next_kept);
  }
  // The carriage returns go back among the symbols, a block at a time, and every
  // encoding writes them as the character they are.
  if (with_carriage_returns_.empty()) with_carriage_returns_.resize(2 * kSymbolsPerWrite);
  LineEndCursor cursor{text.crlf_line_ends};
  for (std::size_t from = 0; from < text.symbols.size(); from += kSymbolsPerWrite) {
    const char* const end = restore_carriage_returns(text.symbols.substr(from, kSymbolsPerWrite),
                                                     cursor, with_carriage_returns_.data());
    const auto length = static_cast<std::size_t>(end - with_carriage_returns_.data());
    if (!write_lines(std::string_view(with_carriage_returns_.data(), length), text.kept,
                     next_kept)) {
      return false;
    }
  }
  return true;
}

bool TextOutput::write_lines(std::string_view symbols, std::u32string_view kept,
                             std::size_t& next_kept) {
  // Windows-1252 symbols with no kept character among them are the bytes to write.
  if (plain_bytes_ && next_kept == kept.size()) {
    return file_.write(symbols.data(), symbols.size());
  }
  if (!bytes_)
    bytes_ = std::make_unique_for_overwrite<char[]>(kMostBytesPerSymbol * kSymbolsPerWrite);
  for (std::size_t from = 0; from < symbols.size(); from += kSymbolsPerWrite) {
    const char* const end =
        encoder_.encode(symbols.substr(from, kSymbolsPerWrite), kept, next_kept, bytes_.get());
    if (!file_.write(bytes_.get(), static_cast<std::size_t>(end - bytes_.get()))) return false;
  }
  return true;
}

}  // namespace scribora
