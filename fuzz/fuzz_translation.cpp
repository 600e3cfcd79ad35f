// Feeds arbitrary bytes to the engine as one line and checks what every transcribed
// line must keep. Built with AddressSanitizer, so a pass that writes past the growth
// bound overruns the line's buffer and stops the run.
#include <cstddef>
#include <cstdint>

#include "line_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scribora::checks::check_line(data, size);
  return 0;
}
