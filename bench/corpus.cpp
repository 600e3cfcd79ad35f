#include "corpus.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace scribora::bench {
namespace {

// A line of the batch run has at most 10,000 bytes, its line feed included.
constexpr std::size_t kLongestLine = 10000;

std::string read_file(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(std::string("cannot read ") + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Every kind of symbol the passes tell apart: small and capital letters, the
// umlauts and the sharp s, the digits (which count as marks and the ch sign), the
// symbol codes an input may hold, the space, punctuation, and bytes above 127 with
// the typographic punctuation and the vowel shape codes among them.
constexpr std::string_view kRandomSymbols{
    "abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "\xE4\xF6\xFC\xC4\xD6\xDC\xDF"
    "0123456789"
    "&#$%+*"
    " "
    ".,;:!?-'\"()/"
    "\x80\x84\x92\x93\x96\xA0\xC9\xE0\xE8\xE9\xFF"};

}  // namespace

const std::vector<std::string>& prose_lines() {
  static const std::vector<std::string> lines = split_lines(read_file(SCRIBORA_BENCH_PROSE));
  return lines;
}

std::size_t total_bytes(const std::vector<std::string>& lines) {
  std::size_t bytes = 0;
  for (const std::string& line : lines)
    bytes += line.size();
  return bytes;
}

std::size_t longest(const std::vector<std::string>& lines) {
  std::size_t bytes = 0;
  for (const std::string& line : lines)
    bytes = std::max(bytes, line.size());
  return bytes;
}

std::string repeated_line(std::string_view pattern) {
  std::string line;
  line.reserve(kLongestLine);
  while (line.size() < kLongestLine - 1)
    line += pattern;
  line.resize(kLongestLine - 1);
  line += '\n';
  return line;
}

// The draw uses the generator's raw output, which the standard fixes, so every
// library gives the same line.
std::string random_symbol_line(std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::string line(kLongestLine - 1, ' ');
  for (char& symbol : line)
    symbol = kRandomSymbols[generator() % kRandomSymbols.size()];
  line += '\n';
  return line;
}

std::string prose_text(std::size_t size) {
  const std::size_t prose_bytes = total_bytes(prose_lines());
  std::string text;
  text.reserve(size + prose_bytes);
  while (text.size() < size) {
    for (const std::string& line : prose_lines())
      text += line;
  }
  text.resize(size);
  return text;
}

}  // namespace scribora::bench
