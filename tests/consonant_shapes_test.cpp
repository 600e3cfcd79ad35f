// The alternative g and sch sign, the forms of the marks, the alternative umlaut.
#include <gtest/gtest.h>

#include <string>

#include "engine/translation.h"
#include "test_support.h"

namespace scribora::testing {
namespace {

// A mark and the symbol before it, and the form the mark takes there.
struct FormCase {
  const char* before;
  char form;
};

// `pass` on each row's symbol followed by `mark` must give the symbol and the row's form.
template <std::size_t kRows>
void expect_forms(Pass pass, char mark, const FormCase (&cases)[kRows]) {
  for (const FormCase& row : cases) {
    const std::string input = std::string(row.before) + mark;
    const std::string want = std::string(row.before) + row.form;
    EXPECT_TRUE(same_bytes(input, run_pass(pass, input, Language::kGerman), want));
  }
}

TEST(DesignGG, AlternativeGBeforeTheGenericMarksAndPlainVowels) {
  constexpr Case kCases[] = {
      {"g1", "G1"}, {"gQ", "GQ"}, {"ga", "Ga"}, {"ge", "Ge"},   {"gi", "Gi"},
      {"go", "Go"}, {"gu", "Gu"}, {"g", "g"},   {"g\n", "g\n"}, {"gMä", "gMä"},
      {"g2", "g2"}, {"gA", "gA"}, {"gg", "gg"}, {"agb", "agb"},
  };
  EXPECT_ROWS("design_g_G", kCases, pass_alone(design_g_G));
}

TEST(DesignSch, AlternativeSchSignBeforeBHPZR) {
  constexpr Case kCases[] = {
      {"Cb", "Hb"}, {"Ch", "Hh"}, {"Cp", "Hp"}, {"Cz", "Hz"}, {"Cr", "Hr"},
      {"Ca", "Ca"}, {"C1", "C1"}, {"CQ", "CQ"}, {"C", "C"},   {"rC", "rC"},
  };
  EXPECT_ROWS("design_sch", kCases, pass_alone(design_sch));
}

TEST(DesignDb, DoublingFormByTheConsonantBeforeTheMark) {
  constexpr FormCase kCases[] = {
      {"f", '2'}, {"&", '2'}, {"G", '3'}, {"k", '3'}, {"s", '3'}, {"j", '4'},
      {"n", '4'}, {"q", '4'}, {"x", '4'}, {"y", '4'}, {"z", '4'}, {"S", '4'},
      {"C", '4'}, {"l", '5'}, {"r", '5'}, {"t", '6'}, {"b", '1'}, {"c", '1'},
      {"d", '1'}, {"h", '1'}, {"m", '1'}, {"p", '1'}, {"v", '1'}, {"w", '1'},
      {"0", '1'}, {"$", '1'}, {"a", '1'}, {"g", '1'}, {"1", '1'}, {"", '1'},
  };
  expect_forms(design_db, '1', kCases);
}

TEST(DesignWh, RepeatFormByTheConsonantBeforeTheMark) {
  constexpr FormCase kCases[] = {
      {"t", '7'},
      {"l", '8'},
      {"r", '8'},
      {"h", '9'},
      {"f", '9'},
      {"k", '9'},
      {"m", '9'},
      {"n", '9'},
      {"s", '9'},
      {"x", '9'},
      {"0", '9'},
      {"C", '9'},
      {"&", '9'},
      {"z", 'Z'},
      {"b", 'Q'},
      {"c", 'Q'},
      {"d", 'Q'},
      {"j", 'Q'},
      {"p", 'Q'},
      {"q", 'Q'},
      {"v", 'Q'},
      {"w", 'Q'},
      {"y", 'Q'},
      {"G", 'Q'},
      {"$", 'Q'},
      {"", 'Q'},
      // After an umlaut and 'f' too, the repeat mark of 'f' takes its usual form.
      {"M\xE4"
       "f",
       '9'},
  };
  expect_forms(design_wh, 'Q', kCases);
}

TEST(DesignUml, AlternativeUmlautBeforeADoubledOrRepeatedSOrZ) {
  constexpr Case kCases[] = {
      {"Mäs3", "Nas3"}, {"Mös9", "Nos9"}, {"MüGQ", "NuGQ"},     {"Mäz4", "Naz4"},
      {"Mäs4", "Mäs4"}, {"Mäz3", "Mäz3"}, {"MäBu", "MäBu"},     {"Mä", "Mä"},
      {"M", "M"},       {"Mäs", "Mäs"},   {"kMäs9e", "kNas9e"}, {"MäMüs3", "MäNus3"},
  };
  EXPECT_ROWS("design_uml", kCases, pass_alone(design_uml));
}

}  // namespace
}  // namespace scribora::testing
