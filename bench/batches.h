// A text cut as the console run and the filter cut it for the engine.
#ifndef SCRIBORA_BENCH_BATCHES_H_
#define SCRIBORA_BENCH_BATCHES_H_

#include <string_view>
#include <vector>

#include "app/transcription.h"

namespace scribora::bench {

// The batches of whole lines of `text`: as many lines as `kBatchSymbols` symbols hold,
// or one longer line alone.
inline std::vector<std::string_view> batches_of(std::string_view text) {
  std::vector<std::string_view> batches;
  while (!text.empty()) {
    std::size_t end = text.size();
    if (end > kBatchSymbols) {
      const std::size_t last_feed = text.rfind('\n', kBatchSymbols - 1);
      const std::size_t first_feed = text.find('\n');
      end = last_feed != std::string_view::npos    ? last_feed + 1
            : first_feed != std::string_view::npos ? first_feed + 1
                                                   : text.size();
    }
    batches.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return batches;
}

}  // namespace scribora::bench

#endif  // SCRIBORA_BENCH_BATCHES_H_
