// Writes an input of the benchmarks (corpus.h) to standard output, for timing whole
// programs and engines on the same text: the distinct German prose of the fortunes,
// or with --unseen that of the man pages and the Debian Reference; with --bytes=N the
// prose over and over, in whole lines, until it holds at least N bytes. With the name
// of a worst case, that line of 10,000 bytes 20 times; with --worst-cases, the names.
//
//   scribora_write_corpus [--unseen] [--bytes=N] | WORST_CASE | --worst-cases
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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
  bool unseen = false;
  std::size_t bytes = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--unseen") {
      unseen = true;
    } else if (argument.starts_with("--bytes=")) {
      bytes = std::strtoull(argv[i] + 8, nullptr, 10);
    } else if (argc == 2) {
      for (const WorstCase& worst : scribora::bench::worst_cases()) {
        if (argument != worst.name) continue;
        std::string text;
        for (int copy = 0; copy < 20; ++copy)
          text += worst.line;
        return write(text) ? 0 : 1;
      }
      std::fprintf(stderr, "%s: no worst case named %s\n", argv[0], argv[1]);
      return 2;
    } else {
      std::fprintf(stderr, "usage: %s [--unseen] [--bytes=N] | WORST_CASE | --worst-cases\n",
                   argv[0]);
      return 2;
    }
  }
  const char* missing =
      unseen ? scribora::bench::unseen_prose_missing() : scribora::bench::distinct_prose_missing();
  if (missing != nullptr) {
    std::fprintf(stderr, "%s\n", missing);
    return 1;
  }
  const std::vector<std::string>& lines =
      unseen ? scribora::bench::unseen_prose_lines() : scribora::bench::distinct_prose_lines();
  const std::string prose = scribora::bench::joined(lines);
  if (!write(prose)) return 1;
  // Past the prose, its lines again, one by one, until the text holds `bytes` bytes.
  std::size_t written = prose.size();
  std::string more;
  for (std::size_t line = 0; written + more.size() < bytes; line = (line + 1) % lines.size())
    more += lines[line];
  return write(more) ? 0 : 1;
}
