// The passes that change the length build each result in one scan. These tests hold
// them against the rules applied one change at a time: scan the string as it now
// stands, insert or remove one symbol, go on where the rule says.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/language.h"
#include "engine/translation.h"
#include "test_support.h"

namespace scribora::testing {
namespace {

bool in(const std::string& set, char symbol) {
  return set.find(symbol) != std::string::npos;
}

const std::string kVowels = "aeiou";

// Each row of the two tables pairs a letter with the small letter written after the 'M', so a
// capital and its small form give the same result: \xC4 and \xE4 both become 'M' and \xE4.
std::string stepwise_uml_r(std::string s) {
  const std::string letters = "\xE4\xF6\xFC\xC4\xD6\xDC";
  const std::string smalls = "\xE4\xF6\xFC\xE4\xF6\xFC";
  std::size_t p = 0;
  while (p < s.size()) {
    const std::size_t row = letters.find(s[p]);
    if (row == std::string::npos) {
      p += 1;
      continue;
    }
    s[p] = 'M';
    s.insert(p + 1, 1, smalls[row]);
    // Steps over the small letter just inserted. It is in the table itself, so a step of one would
    // expand it again without end.
    p += 2;
  }
  return s;
}

std::string stepwise_contraction(std::string s, const std::string& group, char sign) {
  // The sum on the left keeps the bound from wrapping when the string is shorter than the group.
  // With "und", "sundund" becomes "s&und" at 1 and "s&&" at 2.
  for (std::size_t p = 0; p + group.size() <= s.size(); ++p) {
    if (s.compare(p, group.size(), group) != 0) continue;
    s[p] = sign;
    s.erase(p + 1, group.size() - 1);
  }
  return s;
}

std::string stepwise_vowel_first_letter(std::string s) {
  const std::string word_start =
      "abcdefghijklmnopqrstuvwxyz1234567890AEIOUSCHBNMYGQZ\xE9\xE0\xE4\xF6\xFC%+&$";
  // The first symbol has no predecessor to test, so it is handled before the loop.
  if (!s.empty() && in(kVowels, s[0])) s.insert(0, 1, 'Y');
  for (std::size_t p = 1; p < s.size(); ++p) {
    // After an insertion the vowel stands at p + 1 with 'Y' before it. 'Y' is in the set, so the
    // next round leaves that vowel alone: " a" becomes " Ya" and stays so.
    if (!in(word_start, s[p - 1]) && in(kVowels, s[p])) s.insert(p, 1, 'Y');
  }
  return s;
}

std::string stepwise_dv(std::string s) {
  const std::string inner = "aeiouf&\xE4\xF6\xFC";
  // Each vowel is also tested as the left neighbour of the next, so "aei" becomes "aBei", then
  // "aBeBi".
  for (std::size_t p = 0; p + 1 < s.size(); ++p) {
    if (in(inner, s[p]) && in(kVowels, s[p + 1])) s.insert(p + 1, 1, 'B');
  }
  // These scans work on the result of the first one, a full scan for each mark. The 'B' goes
  // behind the mark: "f1a" becomes "f1Ba".
  for (char mark : {'1', 'Q'}) {
    for (std::size_t p = 0; p + 2 < s.size(); ++p) {
      if (in("f&", s[p]) && s[p + 1] == mark && in(kVowels, s[p + 2])) s.insert(p + 2, 1, 'B');
    }
  }
  return s;
}

// Strings dense in what these passes look for.
std::string random_working_string(std::mt19937& random) {
  // Repeated symbols are drawn more often. The literal is split after \xDC because the 'B' would
  // otherwise be read as another hex digit of the escape.
  static const std::string alphabet =
      "aeiouaeiouffff&&&11QQundschcha \n.\xE4\xF6\xFC\xC4\xD6\xDC"
      "BYMxz0";
  std::uniform_int_distribution<std::size_t> symbol(0, alphabet.size() - 1);
  // Both ends are included, so empty strings are drawn too.
  std::uniform_int_distribution<int> size(0, 24);
  std::string s;
  for (int n = size(random); n > 0; --n)
    s += alphabet[symbol(random)];
  return s;
}

struct StepwiseCase {
  const char* name;
  Pass pass;
  // Takes the string alone, so the functions below fix the group and the sign for each
  // contraction.
  std::string (*stepwise)(std::string);
  Language language;
};

std::string stepwise_und(std::string s) {
  return stepwise_contraction(std::move(s), "und", '&');
}
std::string stepwise_and(std::string s) {
  return stepwise_contraction(std::move(s), "and", '&');
}
std::string stepwise_sch(std::string s) {
  return stepwise_contraction(std::move(s), "sch", 'C');
}
std::string stepwise_ch(std::string s) {
  return stepwise_contraction(std::move(s), "ch", '0');
}

TEST(Stepwise, OneScanGivesWhatSingleChangesGive) {
  const StepwiseCase kPasses[] = {
      {"uml_r", uml_r, stepwise_uml_r, G},
      {"und_and_to_sign", und_and_to_sign, stepwise_und, G},
      {"und_and_to_sign", und_and_to_sign, stepwise_and, E},
      {"sch_to_C", sch_to_C, stepwise_sch, G},
      {"ch_to_0", ch_to_0, stepwise_ch, G},
      {"vowel_first_letter", vowel_first_letter, stepwise_vowel_first_letter, G},
      {"dv", dv, stepwise_dv, G},
  };
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 random(20261218);
  for (int i = 0; i < 20000; ++i) {
    const std::string input = random_working_string(random);
    // Every pass starts from the same raw input, not from the result of the pass before.
    for (const StepwiseCase& pass : kPasses) {
      EXPECT_TRUE(
          same_bytes(input, run_pass(pass.pass, input, pass.language), pass.stepwise(input)))
          << pass.name << " in " << language_name(pass.language);
    }
  }
}

}  // namespace
}  // namespace scribora::testing
