// The working string in a buffer of the engine's own, laid out so that a pass can
// read sixteen symbols at a time without minding where the string ends.
#ifndef SCRIBORA_ENGINE_TEXT_PADDED_LINE_H_
#define SCRIBORA_ENGINE_TEXT_PADDED_LINE_H_

#include <cstddef>
#include <cstring>
#include <memory>

namespace scribora::engine {

// What a pass may read before the start of the working string: as far back as a rule
// looks from the first symbol.
inline constexpr std::size_t kPaddingBefore = 4;

// What a pass may read past the terminator of the working string: a block of 64
// positions and what the tests of its last sixteen read after them.
inline constexpr std::size_t kPadding = 96;

// In a sanitizer build (SCRIBORA_EXACT_BUFFERS) every buffer of the engine is taken from
// the heap at exactly the size it promises, so that a read or write past it is reported;
// otherwise short lines use a buffer on the stack and need no allocation.
#ifdef SCRIBORA_EXACT_BUFFERS
inline constexpr bool kExactBuffers = true;
#else
inline constexpr bool kExactBuffers = false;
#endif

// A copy of the working string with `kPaddingBefore` zero bytes before it, and after
// it room for twice its length, the terminator and `kPadding` bytes, all zero at the
// start. The symbols before the start thus read as the zero byte, and reads past the
// end stay inside the buffer whatever the passes make of the string.
class PaddedLine {
 public:
  explicit PaddedLine(const char* working) : length_(std::strlen(working)) {
    const std::size_t size = kPaddingBefore + 2 * length_ + 1 + kPadding;
    char* buffer = local_;
    if (kExactBuffers || size > sizeof local_) {
      heap_.reset(new char[size]);
      buffer = heap_.get();
    }
    // The line is copied once, and only the bytes around it are cleared.
    symbols_ = buffer + kPaddingBefore;
    std::memset(buffer, 0, kPaddingBefore);
    std::memcpy(symbols_, working, length_);
    std::memset(symbols_ + length_, 0, size - kPaddingBefore - length_);
  }

  PaddedLine(const PaddedLine&) = delete;
  PaddedLine& operator=(const PaddedLine&) = delete;

  char* symbols() { return symbols_; }
  std::size_t length() const { return length_; }

  // Writes the first `length` symbols and the terminator to `working`.
  void write_back(char* working, std::size_t length) const {
    std::memcpy(working, symbols_, length);
    working[length] = '\0';
  }

 private:
  // Lines of prose fit without an allocation.
  static constexpr std::size_t kLocalLength = 4096;

  std::size_t length_;
  char* symbols_ = nullptr;
  std::unique_ptr<char[]> heap_;
  char local_[kPaddingBefore + 2 * kLocalLength + 1 + kPadding];
};

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_TEXT_PADDED_LINE_H_
