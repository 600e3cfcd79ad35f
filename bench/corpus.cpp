#include "corpus.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <unordered_set>

#include "app/batch_run.h"

namespace scribora::bench {
namespace {

// The longest line the batch run accepts, its line feed included.
constexpr std::size_t kLongestLine = kPerLineLimit;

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

// Where fortunes-de puts its German fortune files, each a list of texts between lines
// of a single '%'.
constexpr const char* kFortuneFolder = "/usr/share/games/fortunes/de";

// The Windows-1252 byte of a code point, or none.
bool to_cp1252(std::uint32_t code_point, char& byte) {
  struct Special {
    std::uint32_t code_point;
    unsigned char byte;
  };
  static constexpr Special kSpecials[] = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
      {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
      {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
      {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
      {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
      {0x017E, 0x9E}, {0x0178, 0x9F},
  };
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point < 0x100)) {
    byte = static_cast<char>(code_point);
    return true;
  }
  for (const Special& special : kSpecials) {
    if (special.code_point == code_point) {
      byte = static_cast<char>(special.byte);
      return true;
    }
  }
  return false;
}

// The UTF-8 `line` in Windows-1252; false when it holds a character that has no byte
// there, or a zero byte, or is no valid UTF-8.
bool line_in_cp1252(const std::string& line, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    if (lead >= 0x80 && lead < 0xC2) return false;
    if (i + extra >= line.size()) return false;
    std::uint32_t code_point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(line[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    char byte;
    if (code_point == 0 || !to_cp1252(code_point, byte)) return false;
    bytes += byte;
    i += 1 + extra;
  }
  return true;
}

struct DistinctProse {
  std::vector<std::string> lines;
  const char* missing = nullptr;
};

DistinctProse read_distinct_prose() {
  DistinctProse prose;
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kFortuneFolder, error)) {
    const std::filesystem::path& path = entry.path();
    // The .dat indexes and the .u8 links to the same files are left out, and so are
    // the pictures of asciiart, which are no prose.
    if (entry.is_symlink() || path.has_extension() || path.filename() == "asciiart") continue;
    files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  std::unordered_set<std::string> seen;
  std::size_t bytes = 0;
  std::string converted;
  for (const std::filesystem::path& path : files) {
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (bytes < kDistinctProseBytes && std::getline(file, line)) {
      if (line == "%" || !line_in_cp1252(line, converted)) continue;
      converted += '\n';
      if (!seen.insert(converted).second) continue;
      bytes += converted.size();
      prose.lines.push_back(converted);
    }
  }
  if (bytes < kDistinctProseBytes) {
    prose.lines.clear();
    prose.missing = "too little German prose: install Debian's package fortunes-de";
  }
  return prose;
}

// The German man pages of manpages-de (roff, compressed) and the text of the German
// Debian Reference of debian-reference-de (compressed).
constexpr const char* kManPageFolder = "/usr/share/man/de";
constexpr const char* kReferenceText = "/usr/share/debian-reference/debian-reference.de.txt.gz";

// The lines of a compressed file, empty when it cannot be read.
std::vector<std::string> compressed_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  const gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return lines;
  std::string text;
  char buffer[1 << 16];
  int got;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  gzclose(file);
  for (std::string& line : split_lines(text)) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// The text of a line of a man page as a reader sees it: requests and comments (lines
// that begin with '.' or '\'') are none, font changes and other escapes are dropped,
// and "\-", "\e" and "\(xx" give the sign they stand for or nothing.
bool man_page_text(const std::string& line, std::string& text) {
  text.clear();
  if (line.starts_with('.') || line.starts_with('\'')) return false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      text += line[i];
      continue;
    }
    const char escape = line[++i];
    if (escape == '-') {
      text += '-';
    } else if (escape == 'e') {
      text += '\\';
    } else if (escape == 'f' || escape == '*') {
      // \fB, \f(CW, \f[...], \*x, \*(xx
      if (i + 1 < line.size() && line[i + 1] == '(') {
        i += 3;
      } else if (i + 1 < line.size() && line[i + 1] == '[') {
        i = std::min(line.find(']', i), line.size() - 1);
      } else {
        ++i;
      }
    } else if (escape == '(') {
      i += 2;
    } else if (escape == '[') {
      i = std::min(line.find(']', i), line.size() - 1);
    } else if (escape == ' ' || escape == '~') {
      text += ' ';
    }
    // Every other escape (\&, \%, \/, \,, \c) stands for nothing a reader sees.
  }
  return true;
}

DistinctProse read_unseen_prose() {
  DistinctProse prose;
  std::vector<std::filesystem::path> man_pages;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kManPageFolder, error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".gz") {
      man_pages.push_back(entry.path());
    }
  }
  std::sort(man_pages.begin(), man_pages.end());
  std::unordered_set<std::string> seen;
  std::size_t bytes = 0;
  std::string text;
  std::string converted;
  const auto take = [&](const std::string& line) {
    if (!line_in_cp1252(line, converted)) return;
    converted += '\n';
    if (!seen.insert(converted).second) return;
    bytes += converted.size();
    prose.lines.push_back(converted);
  };
  for (const std::string& line : compressed_lines(kReferenceText))
    take(line);
  const std::size_t reference_bytes = bytes;
  for (const std::filesystem::path& path : man_pages) {
    for (const std::string& line : compressed_lines(path)) {
      if (man_page_text(line, text)) take(text);
    }
  }
  if (reference_bytes < kDistinctProseBytes / 2 || bytes - reference_bytes < kDistinctProseBytes) {
    prose.lines.clear();
    prose.missing =
        "too little unseen German prose: install Debian's packages manpages-de and "
        "debian-reference-de";
  }
  return prose;
}

const DistinctProse& unseen_prose() {
  static const DistinctProse prose = read_unseen_prose();
  return prose;
}

const DistinctProse& distinct_prose() {
  static const DistinctProse prose = read_distinct_prose();
  return prose;
}

}  // namespace

const std::vector<std::string>& distinct_prose_lines() {
  return distinct_prose().lines;
}

const char* distinct_prose_missing() {
  return distinct_prose().missing;
}

const std::vector<std::string>& unseen_prose_lines() {
  return unseen_prose().lines;
}

const char* unseen_prose_missing() {
  return unseen_prose().missing;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  text.reserve(total_bytes(lines));
  for (const std::string& line : lines)
    text += line;
  return text;
}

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

const std::vector<WorstCase>& worst_cases() {
  static const std::vector<WorstCase> cases = {
      {"all_a", repeated_line("a")},            // an inner carrier before every a after the first
      {"all_ae", repeated_line("\xE4")},        // every umlaut doubles into marker and byte
      {"und", repeated_line("und")},            // an and-sign for every three bytes
      {"sch", repeated_line("sch")},            // a sch sign for every three bytes
      {"ch", repeated_line("ch")},              // a ch sign for every two bytes
      {"vowels", repeated_line("a e i o u ")},  // an initial carrier and a shape per vowel
      {"ss", repeated_line("ss")},              // a doubling mark for every pair
      {"bnbxn", repeated_line("bnbxn")},        // a chained repeat group for every five bytes
      {"lel", repeated_line("wlelale")},        // the l-rules of the a and e at every vowel
      {"random", random_symbol_line(20261218)},
      // The costliest pattern of each cost that bench/worst-search found on the engine
      // of commit 4363a90, by instructions, the costliest first.
      {"vowel_sharp_s", repeated_line("i\xDF")},         // a repeat of the sharp s, carriers
      {"vowel_sharp_s_vowel", repeated_line("o\xDFu")},  // an inner carrier before every o
      {"sharp_s_mark", repeated_line("$\xDF\x37")},      // a repeat of the sharp s in every three
      {"and_vowels", repeated_line("&uE")},  // two inner carriers, the alternative and-sign
      {"and_signs", repeated_line("&")},     // a doubling mark at every other and-sign
      {"g_vowel", repeated_line("gu")},      // a repeat of the g, a carrier, the alternative g
      {"and_sharp_s_vowel", repeated_line("&\xDFo")},  // a vowel after the sharp s
      {"mark_pair", repeated_line("9gg")},             // a repeat of the g after a digit
      {"vowel_shape_code", repeated_line("I\xE0")},    // a vowel before a shape code
      {"consonant_sharp_s", repeated_line("L\xDF")},   // chained repeats of the l and the sharp s
      // And those it found on this engine, made fast on the ones above, the costliest first
      // (two of its ten, sharp_s_mark and and_signs, are above).
      {"vowel_umlaut_l", repeated_line("e\xDCl")},     // an umlaut marker for every three bytes
      {"and_signs_mark", repeated_line("&&\x39")},     // a chain of repeats of the and-sign
      {"and_g", repeated_line("&G")},                  // repeats of the g after and-signs
      {"g_sharp_s", repeated_line("G\xDF")},           // chained repeats of the g and the sharp s
      {"mark_g_pair", repeated_line("8Gg")},           // a repeat of the g after a digit
      {"vowel_umlaut_g", repeated_line("a\xD6g")},     // an umlaut marker and the alternative g
      {"and_ch", repeated_line("&cH")},                // the ch sign and repeats of the and-sign
      {"mark_vowel_umlaut", repeated_line("1i\xD6")},  // an umlaut marker after a digit and a vowel
      // And those it found on this engine once the marks' windows lost the mark and the
      // moved symbol of each group that were new, the costliest first.
      {"consonant_umlaut_s", repeated_line("S\xF6s")},  // a pair around an umlaut marker
      {"pair_umlaut", repeated_line("gg\xDC")},         // a doubled g before an umlaut
      {"vowels_l", repeated_line("AiL")},               // the l-rule of the i at every vowel
      {"mark_umlaut_z", repeated_line("1\xE4Z")},       // an umlaut marker after a digit
      {"g_run", repeated_line("Gg")},                   // a run of g, doubled in pairs
      // And those it found on this engine once the umlaut markers, the l-rules and the
      // umlaut letters of sixteen symbols were made fast on the ones above, that were new.
      {"vowel_ch", repeated_line("ach")},  // a ch sign for every three bytes, and its repeats
      {"and_mark", repeated_line("&1")},   // an and-sign before every mark
      {"and_vowel", repeated_line("&e")},  // an inner carrier and the alternative and-sign
      // And those it found (seed 1) once the carriers' whole blocks and the replaced signs
      // were made fast on the vowels and the sharp s, that were new, the costliest first.
      {"repeat_umlaut", repeated_line("seS\xDC")},  // a repeat of the s before an umlaut marker
      {"umlaut_pair", repeated_line("a\xD6gg")},    // an umlaut marker before a doubled g
      {"consonant_vowel_umlaut", repeated_line("SOc\xF6s")},  // a repeat of the s around an umlaut
      {"umlaut_vowel_l", repeated_line("\xDCilA")},  // a carrier and an l-rule after an umlaut
  };
  return cases;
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
