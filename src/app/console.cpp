// The parts of the platform layer that are the same everywhere: the standard
// library's monotonic clock, and text files opened in the C library's text mode
// (which converts line ends where the platform has them as two bytes).
#include "app/console.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace scribora::console {

std::int64_t milliseconds() {
  const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count();
}

std::FILE* open_text(const char* name, const char* mode) {
  return std::fopen(name, mode);
}

}  // namespace scribora::console
