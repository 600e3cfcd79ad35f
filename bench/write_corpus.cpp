// Writes the distinct German prose of the benchmarks (corpus.h) to standard output,
// for timing whole programs on the same text.
#include <cstdio>

#include "corpus.h"

int main() {
  if (const char* missing = scribora::bench::distinct_prose_missing()) {
    std::fprintf(stderr, "%s\n", missing);
    return 1;
  }
  const std::string text = scribora::bench::joined(scribora::bench::distinct_prose_lines());
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
