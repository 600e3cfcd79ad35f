// The part of the platform layer that is the same everywhere: the standard
// library's monotonic clock.
#include "app/console.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace scribora::console {

std::int64_t milliseconds() {
  const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count();
}

}  // namespace scribora::console
