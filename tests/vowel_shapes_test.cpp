// The shapes of the vowel signs.
#include <gtest/gtest.h>

#include <string>

#include "engine/translation.h"
#include "test_support.h"

namespace scribora::testing {
namespace {

// The five vowel passes, in their order, on a working string.
std::string shape_vowels(std::string working, Language language) {
  for (Pass pass : {design_va, design_ve, design_vi, design_vo, design_vu}) {
    working = run_pass(pass, working, language);
  }
  return working;
}

// The working strings when the vowel passes start, and after them.
TEST(VowelShapes, DocumentedWorkingStrings) {
  constexpr Case kCases[] = {
      {"tag", "täg"},         {"name", "nàmE"},
      {"0aBos", "0ABos"},     {"was3er", "wäs3ér"},
      {"zim1er", "z%m1Er"},   {"son4e", "s+n4é"},
      {"mut6er", "mUt6Er"},   {"hal5o", "hAl5o"},
      {"bal5", "bal5"},       {"flus3", "flus3"},
      {"las3o", "las3+"},     {"kan9o", "kan9o"},
      {"m9aBa", "m9ABa"},     {"h9oBeBit", "h9OBeBit"},
      {"bQo", "bQO"},         {"Yab1u0ung", "Yab1U0üng"},
      {"glas", "glàs"},       {"blat6", "blat6"},
      {"r&laBuf", "r&làBuf"}, {"pad1ler", "pAd1lér"},
      {"dQale", "dQAlé"},
  };
  EXPECT_ROWS("vowel shapes", kCases, shape_vowels);
}

// The shape of a, e, i, o, u after a base symbol; "" where the vowel stays plain.
struct BaseRow {
  const char* base;
  const char* shapes[5];
};

constexpr BaseRow kShapesByBase[] = {
    {"0", {"A", "E", "I", "ö", "ü"}},
    {"b", {"", "", "", "O", "U"}},
    {"c", {"A", "E", "", "O", "U"}},
    {"d", {"A", "E", "I", "ö", "ü"}},
    {"h", {"A", "", "", "O", "U"}},
    {"j", {"ä", "E", "", "ö", "ü"}},
    {"k", {"", "", "", "", "U"}},
    {"m", {"A", "E", "I", "O", "U"}},
    {"n", {"à", "é", "%", "+", ""}},
    {"p", {"A", "E", "I", "ö", "ü"}},
    {"s", {"à", "é", "%", "+", ""}},
    {"t", {"ä", "E", "I", "ö", "ü"}},
    {"v", {"ä", "E", "I", "ö", "ü"}},
    {"w", {"ä", "E", "I", "ö", "ü"}},
    {"x", {"à", "é", "%", "", ""}},
    {"y", {"à", "é", "%", "", ""}},
    {"z", {"", "é", "%", "", ""}},
    {"G", {"", "", "", "O", "U"}},
    {"H", {"A", "E", "I", "O", "U"}},
    // Every other base symbol gives no shape.
    {"f", {"", "", "", "", ""}},
    {"g", {"", "", "", "", ""}},
    {"l", {"", "", "", "", ""}},
    {"q", {"", "", "", "", ""}},
    {"r", {"", "", "", "", ""}},
    {"$", {"", "", "", "", ""}},
    {"&", {"", "", "", "", ""}},
    {"C", {"", "", "", "", ""}},
    {"Y", {"", "", "", "", ""}},
    {"B", {"", "", "", "", ""}},
    {"N", {"", "", "", "", ""}},
    {"Mä", {"", "", "", "", ""}},
    {" ", {"", "", "", "", ""}},
    {".", {"", "", "", "", ""}},
    {"1", {"", "", "", "", ""}},
    {"Q", {"", "", "", "", ""}},
};

constexpr char kPlainVowels[] = "aeiou";

// `base` then `between` then each vowel, shaped, must give the row's shape.
void expect_shapes_by_base(const char* between) {
  for (const BaseRow& row : kShapesByBase) {
    for (int vowel = 0; vowel < 5; ++vowel) {
      const std::string prefix = cp1252(row.base) + between;
      std::string shape = cp1252(row.shapes[vowel]);
      // After a mark whose consonant is 'n', the o stays plain.
      if (*between != '\0' && std::string(row.base) == "n" && kPlainVowels[vowel] == 'o')
        shape = "";
      const std::string input = prefix + kPlainVowels[vowel];
      const std::string want =
          prefix + (shape.empty() ? std::string(1, kPlainVowels[vowel]) : shape);
      EXPECT_TRUE(same_bytes(input, shape_vowels(input, Language::kGerman), want));
    }
  }
}

TEST(VowelShapes, ByTheSymbolBefore) {
  expect_shapes_by_base("");
}

// A mark stands right after the consonant it belongs to, so the consonant decides.
TEST(VowelShapes, ByTheConsonantBeforeAMark) {
  for (const char* mark : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "Q", "Z"}) {
    SCOPED_TRACE(mark);
    expect_shapes_by_base(mark);
  }
}

// After 'l' the a and e look back for the l-rule set, past a doubling mark, or past a
// repeat mark and the symbol after it; i, o and u have no l-rules.
TEST(VowelShapes, AAndEAfterL) {
  constexpr Case kCases[] = {
      {"wla", "wlà"},     {"dle", "dlé"},   {"gla", "glà"},     {"Gle", "Glé"},
      {"jla", "jlà"},     {"kle", "klé"},   {"vla", "vlà"},     {"Ble", "Blé"},
      {"&la", "&là"},     {"#le", "#lé"},   {"bla", "bla"},     {"sle", "sle"},
      {"d1la", "d1là"},   {"&2le", "&2lé"}, {"d1xla", "d1xla"}, {"dQxla", "dQxlà"},
      {"&7Ale", "&7Alé"}, {"dQla", "dQla"}, {"wli", "wli"},     {"wlo", "wlo"},
      {"wlu", "wlu"},     {"la", "la"},     {"1a", "1a"},       {"l", "l"},
  };
  EXPECT_ROWS("vowel shapes", kCases, shape_vowels);
}

// Umlaut bytes and typed shape codes are no plain vowels.
TEST(VowelShapes, LeaveWhatIsNoPlainVowel) {
  constexpr Case kCases[] = {
      {"zMüGel", "zMüGel"},
      {"cAfé", "cAfé"},
      {"tà", "tà"},
      {"mAEIOU", "mAEIOU"},
  };
  EXPECT_ROWS("vowel shapes", kCases, shape_vowels);
}

}  // namespace
}  // namespace scribora::testing
