// The initial carrier and the inner carrier.
#include <gtest/gtest.h>

#include "engine/translation.h"
#include "test_support.h"

namespace scribora::testing {
namespace {

TEST(Carriers, InitialCarrierBeforeAVowelThatBeginsAWord) {
  constexpr Case kCases[] = {
      {"Auto", "YaButo"},
      {"Eis", "YeBis"},
      {"Oase", "YoBase"},
      {"ein Apfel", "YeBin YapfBel"},
      {"Nord-Ost", "nord-Yost"},
      {"(oben)", "(Yoben)"},
      {"„Abend", "@Yabend"},
      {"Heft a", "heft Ya"},
      {"a.e,i;o:u!a?e\"i'o", "Ya.Ye,Yi;Yo:Yu!Ya?Ye\"Yi'Yo"},
      {"#a*e@i-o\tu\na", "#Ya*Ye@Yi-Yo\tYu\nYa"},
      {"Ya", "ya"},
  };
  for (const Case& row : kCases)
    EXPECT_ROW("carriers", row, through(dv, cp1252(row.input)));
}

// Digits, capitals of symbol codes, shape codes and umlaut bytes do not end a word.
TEST(Carriers, NoInitialCarrierAfterAWordStartSymbol) {
  constexpr Case kCases[] = {
      {"Heft 1a", "heft 1a"},    {"Öl", "Möl"},    {"Ära", "Mära"},  {"Yacht", "ya0t"},
      {"%a+e&i$o", "%a+e&Bi$o"}, {"éaàe", "éaàe"}, {"0a9e", "0a9e"},
  };
  for (const Case& row : kCases)
    EXPECT_ROW("carriers", row, through(dv, cp1252(row.input)));
}

TEST(Carriers, InnerCarrierAfterVowelsUmlautsFAndTheAndSign) {
  constexpr Case kCases[] = {
      {"beeilen", "beBeBilen"}, {"Feuer", "fBeBuBer"}, {"Idee", "YideBe"}, {"Eier", "YeBiBer"},
      {"Bäume", "bMäBume"},     {"Säule", "sMäBule"},  {"k&e", "k&Be"},    {"aei", "YaBeBi"},
  };
  for (const Case& row : kCases)
    EXPECT_ROW("carriers", row, through(dv, cp1252(row.input)));
}

// Only the generic marks, right after 'f' or the and-sign, pass the inner carrier on.
TEST(Carriers, InnerCarrierThroughTheGenericMarkOfFAndTheAndSign) {
  constexpr Case kCases[] = {
      {"Kaffee", "kaf1BeBe"}, {"Treffen", "tref1Ben"}, {"Fifi", "fQBiBi"}, {"&&a", "&1Ba"},
      {"&a&", "&QBa"},        {"f1a", "f1Ba"},         {"f2a", "f2a"},     {"Wasser", "was1er"},
      {"Füße", "fMü$e"},      {"Fähre", "fMähre"},
  };
  for (const Case& row : kCases)
    EXPECT_ROW("carriers", row, through(dv, cp1252(row.input)));
}

TEST(Carriers, StringsTooShortForAPairOrTriple) {
  constexpr Case kInitial[] = {{"", ""}, {"a", "Ya"}, {"b", "b"}};
  for (const Case& row : kInitial) {
    EXPECT_ROW("vowel_first_letter alone", row, run_pass(vowel_first_letter, cp1252(row.input)));
  }
  constexpr Case kInner[] = {{"", ""}, {"a", "a"}, {"fa", "fBa"}, {"f1", "f1"}, {"1a", "1a"}};
  for (const Case& row : kInner)
    EXPECT_ROW("dv alone", row, run_pass(dv, cp1252(row.input)));
}

}  // namespace
}  // namespace scribora::testing
