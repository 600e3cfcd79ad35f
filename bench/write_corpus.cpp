// Writes an input of the benchmarks (corpus.h) to standard output, for timing whole
// programs and engines on the same text: the distinct German prose, or with the name
// of a worst case, that line of 10,000 bytes 20 times; with --worst-cases, the names.
//
//   scribora_write_corpus [WORST_CASE | --worst-cases]
#include <cstdio>
#include <string>
#include <string_view>

#include "corpus.h"

namespace {

bool write(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  using scribora::bench::WorstCase;
  if (argc == 2 && std::string_view(argv[1]) == "--worst-cases") {
    for (const WorstCase& worst : scribora::bench::worst_cases())
      std::printf("%s\n", worst.name);
    return 0;
  }
  if (argc == 2) {
    for (const WorstCase& worst : scribora::bench::worst_cases()) {
      if (std::string_view(argv[1]) != worst.name) continue;
      std::string text;
      for (int copy = 0; copy < 20; ++copy)
        text += worst.line;
      return write(text) ? 0 : 1;
    }
    std::fprintf(stderr, "%s: no worst case named %s\n", argv[0], argv[1]);
    return 2;
  }
  if (const char* missing = scribora::bench::distinct_prose_missing()) {
    std::fprintf(stderr, "%s\n", missing);
    return 1;
  }
  return write(scribora::bench::joined(scribora::bench::distinct_prose_lines())) ? 0 : 1;
}
