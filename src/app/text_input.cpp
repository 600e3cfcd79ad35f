#include "app/text_input.h"

#include <algorithm>
#include <cstring>

#include "app/encoding/kept_blocks.h"
#include "app/line_ends.h"

namespace scribora {
namespace {

// Blocks of 64 KiB keep the system calls few and the buffers small enough to stay in
// the processor's caches and in the heap's reused memory: with blocks of 256 KiB the
// whole program took a tenth longer on prose. A line may still span any number of them.
constexpr std::size_t kBlockSize = 64 * 1024;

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
  // Reads until `size` bytes are held or the text ends; false on a read failure. A pipe
  // may deliver them in many reads.
  std::size_t filled = 0;
  const auto fill = [&](std::size_t size) {
    if (block_.size() < size) block_.resize(size);
    while (filled < size && !at_end_) {
      const long long got = file_.read(block_.data() + filled, size - filled);
      if (got < 0) {
        failed_ = at_end_ = true;
        return false;
      }
      if (got == 0) at_end_ = true;
      filled += static_cast<std::size_t>(got);
    }
    return true;
  };
  if (!fill(kDetectionWindow)) return false;
  if (!forced_) {
    // The window that decides begins at the first byte that is not ASCII, so the ASCII
    // head before it is held until that byte comes, the end of the text or the most
    // the head may hold.
    std::size_t searched = 0;
    for (;;) {
      const std::size_t first = first_not_ascii(std::string_view(block_.data(), filled), searched);
      if (first != std::string_view::npos) {
        if (!fill(first + kDetectionWindow)) return false;
        break;
      }
      if (at_end_ || filled >= kLongestAsciiHead) break;
      searched = filled;
      if (!fill(std::min(filled + kBlockSize, kLongestAsciiHead))) return false;
    }
  }
  // The end of the text, if it came, is met again by the next read, which then finishes
  // the decoding.
  at_end_ = false;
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
  // A long head needs its room no more.
  if (block_.capacity() > kBlockSize) std::string().swap(block_);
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

void TextInput::drop_handed_out() {
  // The room of a long line goes back to the system, when little of the text follows it
  // here: that of a few blocks every text needs, and a long ASCII head is held anyway.
  constexpr std::size_t kLongLine = 4 * kBlockSize;
  if (symbols_from_ <= kLongLine || symbols_.size() - symbols_from_ > kLongLine) return;
  symbols_.erase(0, symbols_from_);
  kept_.erase(0, kept_from_);
  symbols_from_ = kept_from_ = 0;
  symbols_.shrink_to_fit();
  kept_.shrink_to_fit();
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
  return characters::count_kept_symbols(symbols.data(), symbols.size());
}

std::size_t TextInput::whole_line_end(std::size_t longest) {
  // What was searched stays searched when a block is read, so a long line costs one
  // search of its symbols, not one for each block it spans.
  std::size_t searched = 0;
  for (;;) {
    const std::size_t available = symbols_.size() - symbols_from_;
    const std::size_t window = std::min(available, longest);
    const char* const start = symbols_.data() + symbols_from_;
    if (const void* line_feed = std::memchr(start + searched, '\n', window - searched)) {
      return static_cast<std::size_t>(static_cast<const char*>(line_feed) - start) + 1;
    }
    if (available >= longest) return longest;
    searched = window;
    if (!read_block()) return failed_ ? 0 : symbols_.size() - symbols_from_;
  }
}

SymbolText TextInput::hand_out(std::size_t taken, std::size_t length, bool every_line_end_crlf) {
  const std::string_view symbols(symbols_.data() + symbols_from_, length);
  const std::size_t kept_in_symbols = kept_count(symbols);
  const std::u32string_view kept = std::u32string_view(kept_).substr(kept_from_, kept_in_symbols);
  kept_from_ += kept_in_symbols;
  symbols_from_ += taken;
  return SymbolText{symbols, kept, crlf_line_ends_, every_line_end_crlf};
}

std::optional<SymbolText> TextInput::next_line(std::size_t longest) {
  const std::size_t taken = whole_line_end(longest);
  if (taken == 0) return std::nullopt;
  char* const line = symbols_.data() + symbols_from_;
  crlf_line_ends_.clear();
  // A piece of a long line may end in a carriage return whose line feed comes with
  // the next piece: the line end is then not whole, and the carriage return stays.
  const bool crlf = taken >= 2 && line[taken - 1] == '\n' && line[taken - 2] == '\r';
  if (crlf) line[taken - 2] = '\n';
  return hand_out(taken, taken - static_cast<std::size_t>(crlf), crlf);
}

std::optional<SymbolText> TextInput::next_lines(std::size_t most, std::size_t longest) {
  if (whole_line_end(most) == 0) return std::nullopt;
  const std::size_t available = symbols_.size() - symbols_from_;
  char* const lines = symbols_.data() + symbols_from_;
  // Whole lines only, unless the text ends without a line feed.
  std::size_t taken = std::min(available, most);
  if (!at_end_ || taken < available) {
    const std::size_t last_line_feed = std::string_view(lines, taken).rfind('\n');
    if (last_line_feed == std::string_view::npos) {
      return next_line(longest);
    }
    taken = last_line_feed + 1;
  }
  crlf_line_ends_.clear();
  const CarriageReturnsRemoved left = remove_carriage_returns(lines, taken, crlf_line_ends_);
  return hand_out(taken, left.length, left.every_line_end_crlf);
}

}  // namespace scribora
