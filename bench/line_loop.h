// The timed loop that the line benchmarks share.
#ifndef SCRIBORA_BENCH_LINE_LOOP_H_
#define SCRIBORA_BENCH_LINE_LOOP_H_

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace scribora::bench {

// Runs `pass` on every one of `inputs` in each iteration, each copied with its
// terminator into one working buffer of `room` bytes, and reports `input_bytes`
// per iteration: the bytes of the lines as read, so that every figure is in bytes
// of input per second. The copy is a memcpy, cheap next to any pass and the same
// in every benchmark.
template <class Pass>
void run_lines(benchmark::State& state, const std::vector<std::string>& inputs, std::size_t room,
               std::size_t input_bytes, Pass pass) {
  std::vector<char> working(room);
  for (auto _ : state) {
    for (const std::string& input : inputs) {
      std::memcpy(working.data(), input.c_str(), input.size() + 1);
      pass(working.data());
      benchmark::DoNotOptimize(working.data());
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input_bytes));
}

}  // namespace scribora::bench

#endif  // SCRIBORA_BENCH_LINE_LOOP_H_
