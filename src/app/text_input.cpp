#include "app/text_input.h"

#include <algorithm>
#include <cstring>

namespace scribora {
namespace {

// Large blocks keep the system calls few; a line may still span any number of them.
constexpr std::size_t kBlockSize = 256 * 1024;

#ifdef _WIN32
constexpr bool kCtrlZEndsTheText = true;
#else
constexpr bool kCtrlZEndsTheText = false;
#endif
constexpr char kCtrlZ = '\x1A';

}  // namespace

TextInput::TextInput(files::InputFile& file, std::optional<Encoding> forced)
    : file_(file), forced_(forced) {}

bool TextInput::start() {
  // A pipe may deliver the window that decides the encoding in several reads.
  block_.resize(kDetectionWindow);
  std::size_t filled = 0;
  while (filled < kDetectionWindow) {
    const long long got = file_.read(block_.data() + filled, kDetectionWindow - filled);
    if (got < 0) {
      failed_ = at_end_ = true;
      return false;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  const std::string_view start(block_.data(), filled);
  std::size_t mark_length = 0;
  if (forced_) {
    encoding_ = *forced_;
    const std::string_view mark = byte_order_mark(encoding_);
    if (!mark.empty() && start.starts_with(mark)) mark_length = mark.size();
  } else {
    const DetectedEncoding detected = detect_encoding(start);
    encoding_ = detected.encoding;
    mark_length = detected.bom_length;
  }
  has_byte_order_mark_ = mark_length > 0;
  decoder_ = Decoder(encoding_);
  take(start.substr(mark_length));
  return true;
}

void TextInput::take(std::string_view bytes) {
  const std::size_t decoded_from = symbols_.size();
  decoder_.decode(bytes, symbols_, kept_);
  if (!kCtrlZEndsTheText) return;
  const std::size_t end = symbols_.find(kCtrlZ, decoded_from);
  if (end == std::string::npos) return;
  symbols_.resize(end);
  kept_.resize(kept_from_ + kept_count(std::string_view(symbols_).substr(symbols_from_)));
  at_end_ = true;
}

bool TextInput::read_block() {
  if (at_end_) return false;
  // What was handed out is dropped, so the buffer holds little more than a line and a block.
  symbols_.erase(0, symbols_from_);
  kept_.erase(0, kept_from_);
  symbols_from_ = kept_from_ = 0;

  block_.resize(kBlockSize);
  const long long got = file_.read(block_.data(), kBlockSize);
  if (got < 0) {
    failed_ = at_end_ = true;
    return false;
  }
  if (got == 0) {
    at_end_ = true;
    decoder_.finish(symbols_, kept_);
    return true;
  }
  take(std::string_view(block_.data(), static_cast<std::size_t>(got)));
  return true;
}

std::size_t TextInput::kept_count(std::string_view symbols) const {
  // Most texts keep no character at all, and then no symbol needs to be looked at.
  if (kept_from_ == kept_.size()) return 0;
  std::size_t count = 0;
  for (const char *at = symbols.data(), *end = at + symbols.size();
       (at = static_cast<const char*>(
            std::memchr(at, kKeptSymbol, static_cast<std::size_t>(end - at)))) != nullptr;
       ++at) {
    ++count;
  }
  return count;
}

std::optional<SymbolText> TextInput::next_line(std::size_t longest) {
  const void* line_feed = nullptr;
  std::size_t window = 0;
  for (;;) {
    const std::size_t available = symbols_.size() - symbols_from_;
    window = std::min(available, longest);
    line_feed = std::memchr(symbols_.data() + symbols_from_, '\n', window);
    if (line_feed != nullptr || available >= longest) break;
    if (!read_block()) {
      if (failed_ || symbols_.size() == symbols_from_) return std::nullopt;
      window = symbols_.size() - symbols_from_;
      break;
    }
  }

  char* const line = symbols_.data() + symbols_from_;
  const std::size_t taken =
      line_feed != nullptr ? static_cast<const char*>(line_feed) - line + 1 : window;
  std::size_t length = taken;
  if (line_feed != nullptr && length >= 2 && line[length - 2] == '\r') {
    line[length - 2] = '\n';
    --length;
  }
  if (const void* zero = std::memchr(line, '\0', length)) {
    length = static_cast<std::size_t>(static_cast<const char*>(zero) - line);
  }

  const std::string_view symbols(line, length);
  const std::size_t kept_in_line = kept_count(symbols);
  const std::u32string_view kept = std::u32string_view(kept_).substr(kept_from_, kept_in_line);
  // The kept characters after a zero byte are dropped with their symbols.
  kept_from_ += kept_count(std::string_view(line, taken));
  symbols_from_ += taken;
  return SymbolText{symbols, kept};
}

}  // namespace scribora
