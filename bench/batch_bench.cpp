// The whole batch run, in process, on a 1,000,000-byte input of prose: reading,
// the engine and the writing of the output as it is transcribed, with the console on
// /dev/null.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/settings.h"
#include "corpus.h"
#include "engine/translation.h"

namespace scribora::bench {
namespace {

constexpr std::size_t kInputBytes = 1000000;
// Most characters the batch run's output text holds.
constexpr std::size_t kOutputCapacity = 1000000;

// The bytes of `text` that a batch run hands to the engine. Prose grows in the
// transcription (the carriers and umlaut markers outnumber the contractions), so the
// run stops at the first line that no longer fits the output text; that line is
// transcribed too.
std::size_t bytes_transcribed(const std::string& text) {
  std::vector<char> working(2 * text.size() + 1);
  std::size_t read = 0;
  std::size_t output_length = 0;
  while (read < text.size() && output_length <= kOutputCapacity) {
    const std::size_t feed = text.find('\n', read);
    const std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
    const std::size_t length = end - read;
    text.copy(working.data(), length, read);
    working[length] = '\0';
    if (length > 1) {
      translation(working.data(), kDefaultLanguage);
    } else {
      short_pipeline(working.data(), kDefaultLanguage);
    }
    output_length += std::char_traits<char>::length(working.data());
    read = end;
  }
  return read;
}

// A temporary folder holding input.txt, removed with everything in it at the end.
class RunFolder {
 public:
  explicit RunFolder(const std::string& input_text) {
    char pattern[] = "/tmp/scribora-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    input_ = folder_ + "/input.txt";
    output_ = folder_ + "/output.txt";
    std::ofstream(input_, std::ios::binary) << input_text;
  }
  ~RunFolder() {
    if (folder_.empty()) return;
    std::remove(input_.c_str());
    std::remove(output_.c_str());
    rmdir(folder_.c_str());
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  bool made() const { return !folder_.empty(); }
  BatchFiles files() const { return {input_.c_str(), output_.c_str()}; }

 private:
  std::string folder_;
  std::string input_;
  std::string output_;
};

void BM_batch_run(benchmark::State& state) {
  const std::string text = prose_text(kInputBytes);
  const RunFolder folder(text);
  std::FILE* console = std::fopen("/dev/null", "w");
  if (!folder.made() || console == nullptr) {
    state.SkipWithError("cannot make the run folder or open /dev/null");
    if (console != nullptr) std::fclose(console);
    return;
  }
  for (auto _ : state) {
    if (run_batch(folder.files(), console) != 0) {
      state.SkipWithError("the batch run failed");
      break;
    }
  }
  std::fclose(console);
  const std::size_t transcribed = bytes_transcribed(text);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(transcribed));
  state.counters["input_bytes_transcribed"] = static_cast<double>(transcribed);
}
BENCHMARK(BM_batch_run)->Name("batch_run/prose_1000000")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scribora::bench
