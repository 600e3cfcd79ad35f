// Runs the checks of fuzz_translation over every file of the seed corpus, without
// libFuzzer, so that an ordinary build keeps the corpus passing.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "line_checks.h"

namespace {

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIRECTORY\n", argv[0]);
    return 2;
  }
  std::error_code error;
  std::filesystem::directory_iterator corpus(argv[1], error);
  if (error) {
    std::fprintf(stderr, "cannot read %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  int replayed = 0;
  for (const auto& entry : corpus) {
    if (!entry.is_regular_file()) continue;
    const std::vector<std::uint8_t> bytes = read_bytes(entry.path());
    std::fprintf(stderr, "%s\n", entry.path().filename().c_str());
    scribora::checks::check_line(bytes.data(), bytes.size());
    ++replayed;
  }
  // An empty or missing corpus must not pass for a clean one.
  if (replayed == 0) {
    std::fprintf(stderr, "no corpus files in %s\n", argv[1]);
    return 1;
  }
  std::printf("%d corpus file(s) keep every line check\n", replayed);
  return 0;
}
