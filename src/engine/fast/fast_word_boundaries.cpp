// The fused step of the word boundaries.
#include <array>
#include <cstddef>
#include <iterator>

#include "engine/fast/avx2_build.h"
#include "engine/fast/candidates.h"
#include "engine/fast/fast_steps.h"
#include "engine/fast/positions.h"
#include "engine/language.h"
#include "engine/rules/contraction_rules.h"
#include "engine/rules/word_boundary_rules.h"
#include "engine/text/padded_line.h"
#include "engine/text/symbols.h"

namespace scribora::engine {
namespace {

// The r-space and the alternative and-sign in one scan: each reads only what follows
// its own symbol, and neither writes what the other reads.
static_assert(!kAndSignJoiners.contains(kRSpace) && !kAndSignLiquids.contains(kRSpace) &&
              !kMarks.contains(kRSpace) && !kVowels.contains(kRSpace) &&
              kAlternativeAndSign != kSpaceBeforeR && kAlternativeAndSign != kLetterAfterRSpace);

struct SpacesBeforeROrAndSigns {
  static constexpr Reach kReach{0, 1};
  static unsigned marks(const char* at) {
    return SpacesBeforeR::marks(at) | equal(load(at), every_byte(kAndSign));
  }
};

// The alternative and-sign by the classes of the three symbols after the and-sign: each
// set its rules name is a bit of the class, and a table by the three classes tells
// whether a rule matches, so a visit looks up three symbols and one answer.
// Sets are told apart by their members, since comparing addresses is no constant
// expression in every build.
constexpr bool same_set(const SymbolSet& a, const SymbolSet& b) {
  return a.members() == b.members();
}

struct RuleSets {
  const SymbolSet* sets[4];
  std::size_t count;
};
constexpr RuleSets kRuleSets = [] {
  RuleSets distinct{};
  for (const Pattern& rule : kAlternativeAndSignRules) {
    for (std::size_t k = 0; k < 3; ++k) {
      const SymbolSet* set = rule.sets[k];
      bool named = !rule.tests(k);
      for (std::size_t i = 0; i < distinct.count; ++i)
        named = named || same_set(*distinct.sets[i], *set);
      if (!named) distinct.sets[distinct.count++] = set;
    }
  }
  return distinct;
}();

constexpr unsigned class_bit(const SymbolSet* set) {
  for (std::size_t i = 0; i < kRuleSets.count; ++i) {
    if (same_set(*kRuleSets.sets[i], *set)) return 1u << i;
  }
  return 0;
}

constexpr std::array<unsigned char, 256> kClassOf = [] {
  std::array<unsigned char, 256> classes{};
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t i = 0; i < kRuleSets.count; ++i) {
      if (kRuleSets.sets[i]->contains(static_cast<char>(byte)))
        classes[static_cast<std::size_t>(byte)] |= static_cast<unsigned char>(1u << i);
    }
  }
  return classes;
}();

// The class bit of the set of each rule at each distance, 0 where it tests none.
constexpr auto kRuleBits = [] {
  std::array<std::array<unsigned, 3>, std::size(kAlternativeAndSignRules)> bits{};
  for (std::size_t rule = 0; rule < bits.size(); ++rule) {
    for (std::size_t k = 0; k < 3; ++k)
      bits[rule][k] = class_bit(kAlternativeAndSignRules[rule].sets[k]);
  }
  return bits;
}();

constexpr std::size_t kClasses = 16;
constexpr std::array<bool, kClasses* kClasses* kClasses> kTakesAlternative = [] {
  std::array<bool, kClasses * kClasses * kClasses> takes{};
  for (std::size_t index = 0; index < takes.size(); ++index) {
    const unsigned classes[3] = {static_cast<unsigned>(index / (kClasses * kClasses)),
                                 static_cast<unsigned>(index / kClasses % kClasses),
                                 static_cast<unsigned>(index % kClasses)};
    for (const auto& rule_bits : kRuleBits) {
      bool matches = true;
      for (std::size_t k = 0; k < 3; ++k) {
        const unsigned bit = rule_bits[k];
        matches = matches && (classes[k] & bit) == bit;
      }
      takes[index] = takes[index] || matches;
    }
  }
  return takes;
}();

// The classes fit the table, and every rule tests the symbols from the nearest on with
// no gap, so that, since the terminator is in no set, no rule matches what lies past
// it: the three symbols are read with no test of the end.
static_assert(kRuleSets.count <= 4 && !kClassOf[static_cast<unsigned char>(kNone)]);
static_assert([] {
  for (const Pattern& rule : kAlternativeAndSignRules) {
    if (!rule.tests(0)) return false;
    for (std::size_t k = 1; k < 3; ++k) {
      if (rule.tests(k) && !rule.tests(k - 1)) return false;
    }
  }
  return true;
}());
// The three symbols after the last symbol of the string lie in its padding.
static_assert(3 <= kPadding);

bool takes_alternative(const char* working, std::size_t position) {
  const auto class_at = [&](std::size_t distance) {
    return std::size_t{kClassOf[static_cast<unsigned char>(working[position + distance])]};
  };
  return kTakesAlternative[(class_at(1) * kClasses + class_at(2)) * kClasses + class_at(3)];
}

}  // namespace

// The symbol after a space is read with no test of the end, since the terminator is no
// 'r'; each visit writes its symbol, whatever it becomes.
std::size_t adjust_word_boundaries(char* working, std::size_t length, Language) {
  for_each_candidate<SpacesBeforeROrAndSigns::kReach>(
      working, length, SpacesBeforeROrAndSigns::marks, [&](std::size_t position) {
        const char symbol = working[position];
        const bool r_space = symbol == kSpaceBeforeR && working[position + 1] == kLetterAfterRSpace;
        const bool alternative = symbol == kAndSign && takes_alternative(working, position);
        working[position] = r_space ? kRSpace : alternative ? kAlternativeAndSign : symbol;
      });
  return length;
}

#if SCRIBORA_AVX2_BUILD
template std::size_t with_avx2<adjust_word_boundaries>(char*, std::size_t, Language);
#endif

}  // namespace scribora::engine
