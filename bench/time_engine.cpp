// Times `translate_lines` on a whole file, each round on a fresh copy in a buffer of
// the room it asks for, and prints the fastest and the median round in MB/s (10^6
// bytes of the file a second). Run one build's timer after another's, round by round,
// to compare two engines in the same minutes on a machine whose speed comes in spells.
//
//   scribora_time_engine FILE [ROUNDS] [german|english]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/translation.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s FILE [ROUNDS] [german|english]\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (!file || text.empty()) {
    std::fprintf(stderr, "%s: cannot read %s, or it is empty\n", argv[0], argv[1]);
    return 1;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const scribora::Language language = argc > 3 && std::string_view(argv[3]) == "english"
                                          ? scribora::Language::kEnglish
                                          : scribora::Language::kGerman;

  std::vector<char> buffer(scribora::translate_lines_room(text.size()));
  std::vector<double> seconds;
  for (int round = 0; round < rounds; ++round) {
    std::memcpy(buffer.data(), text.data(), text.size());
    const auto start = std::chrono::steady_clock::now();
    const std::size_t length = scribora::translate_lines(buffer.data(), text.size(), language);
    const auto end = std::chrono::steady_clock::now();
    if (length == 0) return 1;
    seconds.push_back(std::chrono::duration<double>(end - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  const double megabytes = static_cast<double>(text.size()) / 1e6;
  std::printf("%s: fastest %.1f MB/s, median %.1f MB/s (%d rounds)\n", argv[1],
              megabytes / seconds.front(), megabytes / seconds[seconds.size() / 2], rounds);
  return 0;
}
