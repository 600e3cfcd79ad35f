// Searches for the lines that cost the engine the most per byte: every repeating
// pattern of one to three symbols over the symbols the rules name, and random patterns
// of four to eight, each as a line of 9,999 bytes and its line feed, timed through
// `translate_lines` against the distinct prose in batches. A first sieve times every
// pattern a few times; the slowest are then timed again, round by round in turn with
// the prose. Prints the slowest, the costliest first, as the cost per byte against the
// prose, the pattern in hexadecimal and as text (bytes outside printable ASCII as \xNN).
//
//   scribora_worst_search [KEPT [RANDOM_PATTERNS [SEED [german|english]]]]
//   scribora_worst_search --alphabet
//   scribora_worst_search --text HEX
//
// KEPT defaults to 60, RANDOM_PATTERNS to 4,000, SEED to 20261219. --alphabet prints
// the symbols the patterns are made of; --text writes the line of the pattern HEX 20
// times to standard output, for timing it by other means (bench/worst-search).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "batches.h"
#include "corpus.h"
#include "engine/rules/carrier_rules.h"
#include "engine/rules/consonant_rules.h"
#include "engine/rules/contraction_rules.h"
#include "engine/rules/mark_rules.h"
#include "engine/rules/normalisation_rules.h"
#include "engine/rules/vowel_rules.h"
#include "engine/rules/word_boundary_rules.h"
#include "engine/text/symbols.h"
#include "engine/translation.h"

namespace scribora::bench {
namespace {

using namespace scribora::engine;

// The symbols the rules name: every member of their sets, every byte their maps and
// form tables change or write and every letter of their groups, with the space (a
// group breaker) for the symbols that no rule names but to end a word. The line feed
// ends the line, so it is left out.
std::string named_symbols() {
  std::array<bool, 256> named{};
  const auto name = [&](char symbol) { named[static_cast<unsigned char>(symbol)] = true; };
  const auto name_all = [&](std::string_view symbols) {
    for (const char symbol : symbols)
      name(symbol);
  };
  for (const SymbolSet* set :
       {&kWordStart, &kInnerCarrierBefore, &kGenericMarks, &kCarrierThroughMark, &kVowels,
        &kDoublingMarks, &kRepeatMarks, &kMarks, &kConsonants, &kGroupBreakers, &kLRuleSet,
        &kAndSignJoiners, &kAndSignLiquids}) {
    name_all(set->members());
  }
  for (const ByteMap* map : {&kSmallLetters, &kSpecialSigns, &kPlainVowelOfUmlaut}) {
    for (int byte = 1; byte < 256; ++byte) {
      const char symbol = static_cast<char>(byte);
      if ((*map)[symbol] == symbol) continue;
      name(symbol);
      name((*map)[symbol]);
    }
  }
  for (const FormTable* table : {&kGForms, &kSchForms, &kDoublingForms, &kRepeatForms, &kAForms,
                                 &kEForms, &kIForms, &kOForms, &kOFormsAfterMark, &kUForms}) {
    for (int byte = 1; byte < 256; ++byte) {
      const char symbol = static_cast<char>(byte);
      if ((*table)[symbol] == kNone) continue;
      name(symbol);
      name((*table)[symbol]);
    }
  }
  for (const UmlautRow& row : kUmlauts) {
    name(row.letter);
    name(row.small);
  }
  for (const AlternativeUmlautPair& pair : kAlternativeUmlautPairs) {
    name(pair.second);
    name(pair.third);
  }
  for (const Language language : {Language::kGerman, Language::kEnglish}) {
    for (const Contraction& contraction : contractions_of(language)) {
      name_all(contraction.group);
      name(contraction.sign);
    }
  }
  for (const char symbol : {kInitialCarrier, kInnerCarrier, kDoublingMark, kRepeatMark,
                            kUmlautMarker, kAlternativeUmlautMarker}) {
    name(symbol);
  }
  named['\n'] = false;
  named[0] = false;
  std::string symbols;
  for (int byte = 1; byte < 256; ++byte) {
    if (named[byte]) symbols += static_cast<char>(byte);
  }
  return symbols;
}

// Whether `pattern` is the first of its rotations, and no shorter pattern repeated:
// the others give the same line, moved by a symbol or two.
bool first_of_its_rotations(std::string_view pattern) {
  for (std::size_t shift = 1; shift < pattern.size(); ++shift) {
    const std::string rotated =
        std::string(pattern.substr(shift)) + std::string(pattern.substr(0, shift));
    if (rotated <= pattern) return false;
  }
  return true;
}

std::vector<std::string> patterns_to_try(const std::string& alphabet, std::size_t random_patterns,
                                         std::uint32_t seed) {
  std::vector<std::string> patterns;
  std::string pattern;
  const auto extend = [&](auto& self, std::size_t length) -> void {
    if (pattern.size() == length) {
      if (first_of_its_rotations(pattern)) patterns.push_back(pattern);
      return;
    }
    for (const char symbol : alphabet) {
      pattern.push_back(symbol);
      self(self, length);
      pattern.pop_back();
    }
  };
  for (std::size_t length = 1; length <= 3; ++length)
    extend(extend, length);
  // The generator's raw output, which the standard fixes, so every library draws the same.
  std::mt19937 generator(seed);
  for (std::size_t drawn = 0; drawn < random_patterns; ++drawn) {
    std::string random(4 + generator() % 5, ' ');
    for (char& symbol : random)
      symbol = alphabet[generator() % alphabet.size()];
    patterns.push_back(random);
  }
  return patterns;
}

// The seconds `translate_lines` takes for `text` in batches, in `buffer`.
double seconds_for(const std::vector<std::string_view>& batches, std::vector<char>& buffer,
                   Language language) {
  double seconds = 0;
  for (const std::string_view batch : batches) {
    std::memcpy(buffer.data(), batch.data(), batch.size());
    const auto start = std::chrono::steady_clock::now();
    const std::size_t length = translate_lines(buffer.data(), batch.size(), language);
    const auto end = std::chrono::steady_clock::now();
    if (length == 0) std::exit(1);
    seconds += std::chrono::duration<double>(end - start).count();
  }
  return seconds;
}

// The fastest of `rounds` rounds, in seconds a byte.
double seconds_a_byte(std::string_view text, int rounds, std::vector<char>& buffer,
                      Language language) {
  const std::vector<std::string_view> batches = batches_of(text);
  double fastest = 1e9;
  for (int round = 0; round < rounds; ++round)
    fastest = std::min(fastest, seconds_for(batches, buffer, language));
  return fastest / static_cast<double>(text.size());
}

std::string hex_of(std::string_view pattern) {
  std::string hex;
  for (const char symbol : pattern) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(symbol));
    hex += digits;
  }
  return hex;
}

std::string pattern_of(std::string_view hex) {
  std::string pattern;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    pattern += static_cast<char>(std::strtoul(std::string(hex.substr(i, 2)).c_str(), nullptr, 16));
  return pattern;
}

std::string readable(std::string_view pattern) {
  std::string text;
  for (const char symbol : pattern) {
    const auto byte = static_cast<unsigned char>(symbol);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += symbol;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return text;
}

struct Cost {
  std::string pattern;
  double seconds_a_byte;
};

int search(std::size_t kept, std::size_t random_patterns, std::uint32_t seed, Language language) {
  if (const char* missing = distinct_prose_missing()) {
    std::fprintf(stderr, "%s\n", missing);
    return 1;
  }
  const std::string prose = joined(distinct_prose_lines());
  std::vector<char> buffer(translate_lines_room(std::max(prose.size(), kBatchSymbols)));
  const std::string alphabet = named_symbols();
  std::vector<Cost> costs;
  for (std::string& pattern : patterns_to_try(alphabet, random_patterns, seed)) {
    const std::string line = repeated_line(pattern);
    costs.push_back({std::move(pattern), seconds_a_byte(line, 3, buffer, language)});
  }
  std::fprintf(stderr, "%zu patterns over %zu symbols sieved\n", costs.size(), alphabet.size());
  const auto costlier = [](const Cost& a, const Cost& b) {
    return a.seconds_a_byte > b.seconds_a_byte;
  };
  // The sieve keeps ten times as many as are asked for, to be timed again.
  const std::size_t sieved = std::min(costs.size(), 10 * kept);
  std::partial_sort(costs.begin(), costs.begin() + static_cast<std::ptrdiff_t>(sieved), costs.end(),
                    costlier);
  costs.resize(sieved);
  double prose_cost = 1e9;
  for (int round = 0; round < 10; ++round) {
    prose_cost = std::min(prose_cost, seconds_a_byte(prose, 1, buffer, language));
    for (Cost& cost : costs) {
      cost.seconds_a_byte = std::min(
          cost.seconds_a_byte, seconds_a_byte(repeated_line(cost.pattern), 3, buffer, language));
    }
  }
  std::sort(costs.begin(), costs.end(), costlier);
  costs.resize(std::min(costs.size(), kept));
  std::printf("# cost against prose (%.2f ns a byte), pattern in hexadecimal, pattern\n",
              prose_cost * 1e9);
  for (const Cost& cost : costs) {
    std::printf("%.3f\t%s\t%s\n", cost.seconds_a_byte / prose_cost, hex_of(cost.pattern).c_str(),
                readable(cost.pattern).c_str());
  }
  return 0;
}

}  // namespace
}  // namespace scribora::bench

int main(int argc, char** argv) {
  using namespace scribora::bench;
  if (argc == 2 && std::string_view(argv[1]) == "--alphabet") {
    std::printf("%s\n", readable(named_symbols()).c_str());
    return 0;
  }
  if (argc == 3 && std::string_view(argv[1]) == "--text") {
    const std::string line = repeated_line(pattern_of(argv[2]));
    for (int copy = 0; copy < 20; ++copy)
      std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
  }
  if (argc > 5 || (argc > 1 && argv[1][0] == '-')) {
    std::fprintf(stderr,
                 "usage: %s [KEPT [RANDOM_PATTERNS [SEED [german|english]]]]\n"
                 "       %s --alphabet | --text HEX\n",
                 argv[0], argv[0]);
    return 2;
  }
  const std::size_t kept = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 60;
  const std::size_t random_patterns = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 4000;
  const auto seed =
      static_cast<std::uint32_t>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 20261219);
  const scribora::Language language = argc > 4 && std::string_view(argv[4]) == "english"
                                          ? scribora::Language::kEnglish
                                          : scribora::Language::kGerman;
  return search(kept, random_patterns, seed, language);
}
