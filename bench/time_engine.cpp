// Times `translate_lines` on a whole file in two ways, round by round in turn: in
// batches of whole lines as the console run and the filter hand a text to the engine
// (bench/batches.h), and in one call for the whole file. Each round works on a fresh
// copy in a buffer of the room the call asks for. Prints the fastest and the median
// round of each in MB/s (10^6 bytes of the file a second). Run one build's timer after
// another's, round by round, to compare two engines in the same minutes on a machine
// whose speed comes in spells.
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

#include "batches.h"
#include "engine/translation.h"

namespace {

// The seconds one call of `translate_lines` for each of `batches` takes, in `buffer`.
double seconds_for(const std::vector<std::string_view>& batches, std::vector<char>& buffer,
                   scribora::Language language) {
  double seconds = 0;
  for (const std::string_view batch : batches) {
    std::memcpy(buffer.data(), batch.data(), batch.size());
    const auto start = std::chrono::steady_clock::now();
    const std::size_t length = scribora::translate_lines(buffer.data(), batch.size(), language);
    const auto end = std::chrono::steady_clock::now();
    if (length == 0) std::exit(1);
    seconds += std::chrono::duration<double>(end - start).count();
  }
  return seconds;
}

}  // namespace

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

  struct Way {
    const char* name;
    std::vector<std::string_view> batches;
    std::vector<double> seconds;
  };
  Way ways[] = {{"in batches", scribora::bench::batches_of(text), {}}, {"in one call", {text}, {}}};
  std::vector<char> buffer(scribora::translate_lines_room(text.size()));
  for (int round = 0; round < rounds; ++round) {
    for (Way& way : ways)
      way.seconds.push_back(seconds_for(way.batches, buffer, language));
  }
  const double megabytes = static_cast<double>(text.size()) / 1e6;
  for (Way& way : ways) {
    std::sort(way.seconds.begin(), way.seconds.end());
    std::printf("%s %s: fastest %.1f MB/s, median %.1f MB/s (%d rounds)\n", argv[1], way.name,
                megabytes / way.seconds.front(), megabytes / way.seconds[way.seconds.size() / 2],
                rounds);
  }
  return 0;
}
