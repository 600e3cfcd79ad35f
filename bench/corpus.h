// The inputs of the benchmarks: real German prose with every line once, the small
// committed prose, the worst-case lines and the text of a whole batch run.
#ifndef SCRIBORA_BENCH_CORPUS_H_
#define SCRIBORA_BENCH_CORPUS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scribora::bench {

// The lines of the prose in bench/prose.txt (Windows-1252), each with its line feed,
// as the batch run hands them to the engine.
const std::vector<std::string>& prose_lines();

// Real German prose with every line once: the distinct lines of the German fortune
// files of Debian's package fortunes-de, in Windows-1252, in the order of the files
// and of the lines in them, each with its line feed, until they hold at least
// `kDistinctProseBytes` bytes. That is below the batch run's output limit of 1,000,000
// characters even with the growth of prose in the transcription (about 5 %), so a
// whole run transcribes all of it. Empty when the package is not installed;
// `distinct_prose_missing()` then says why.
inline constexpr std::size_t kDistinctProseBytes = 930000;
const std::vector<std::string>& distinct_prose_lines();
const char* distinct_prose_missing();

// More real German prose with every line once, of another kind than the fortunes:
// the distinct lines of the German Debian Reference (debian-reference-de) and then of
// the German man pages (manpages-de, their text without the requests and escapes of
// the page layout), in Windows-1252, lines with a character Windows-1252 lacks left
// out: about 7.9 MB. Empty when the packages are not installed;
// `unseen_prose_missing()` then says why.
const std::vector<std::string>& unseen_prose_lines();
const char* unseen_prose_missing();

// `lines` joined into one text.
std::string joined(const std::vector<std::string>& lines);

// The bytes of all `lines` together.
std::size_t total_bytes(const std::vector<std::string>& lines);

// The bytes of the longest of `lines`.
std::size_t longest(const std::vector<std::string>& lines);

// The longest line the batch run accepts, 10,000 bytes: `pattern` over and over,
// cut to 9,999 bytes, and the line feed.
std::string repeated_line(std::string_view pattern);

// A line as long as `repeated_line` gives, of symbols drawn at random from every
// kind the passes tell apart; the same `seed` gives the same line.
std::string random_symbol_line(std::uint32_t seed);

// One line of 10,000 bytes, each the worst case for some rule.
struct WorstCase {
  const char* name;
  std::string line;
};
const std::vector<WorstCase>& worst_cases();

// `size` bytes of prose: the text over and over, the last line cut where the size ends.
std::string prose_text(std::size_t size);

}  // namespace scribora::bench

#endif  // SCRIBORA_BENCH_CORPUS_H_
