#include "app/transcription.h"

#include <algorithm>
#include <cstring>

#include "engine/translation.h"

namespace scribora {

void LineBatch::reserve(std::size_t symbols) {
  // The room the engine asks for: the transcription and its terminator.
  const std::size_t size = translate_lines_room(symbols);
  if (buffer_.size() < size) buffer_.resize(size);
}

void LineBatch::add(const SymbolText& lines) {
  reserve(length_ + lines.symbols.size());
  std::memcpy(symbols() + length_, lines.symbols.data(), lines.symbols.size());
  length_ += lines.symbols.size();
  kept_.append(lines.kept);
}

SymbolText LineBatch::transcribe() {
  reserve(length_);
  symbols()[length_] = '\0';
  const std::size_t transcribed = translate_lines(symbols(), length_, language_);
  // The engine moves no kept symbol past another, so they keep their characters' order.
  transcribed_kept_.swap(kept_);
  kept_.clear();
  length_ = 0;
  return SymbolText{std::string_view(symbols(), transcribed), transcribed_kept_};
}

namespace {

// The symbols encoded at a time, so that the bytes to write stay few.
constexpr std::size_t kSymbolsPerWrite = 64 * 1024;

}  // namespace

TextOutput::TextOutput(files::OutputFile& file, Encoding encoding, bool byte_order_mark)
    : file_(file),
      encoder_(encoding, kCrLfLineEnds),
      plain_bytes_(encoding == Encoding::kWindows1252 && !kCrLfLineEnds),
      mark_pending_(byte_order_mark),
      mark_(byte_order_mark ? scribora::byte_order_mark(encoding) : std::string_view()) {}

bool TextOutput::write(const SymbolText& text) {
  if (mark_pending_) {
    mark_pending_ = false;
    if (!file_.write(mark_.data(), mark_.size())) return false;
  }
  if (plain_bytes_) return file_.write(text.symbols.data(), text.symbols.size());
  // The room for the bytes is taken once, at its largest, and never cleared again.
  if (bytes_.empty()) bytes_.resize(kMostBytesPerSymbol * kSymbolsPerWrite);
  std::size_t next_kept = 0;
  for (std::size_t from = 0; from < text.symbols.size(); from += kSymbolsPerWrite) {
    const char* const end = encoder_.encode(text.symbols.substr(from, kSymbolsPerWrite), text.kept,
                                            next_kept, bytes_.data());
    if (!file_.write(bytes_.data(), static_cast<std::size_t>(end - bytes_.data()))) return false;
  }
  return true;
}

}  // namespace scribora
