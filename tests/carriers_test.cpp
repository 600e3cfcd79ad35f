// The initial carrier and the inner carrier.
#include <gtest/gtest.h>

#include "engine/translation.h"
#include "test_support.h"

namespace scribora::testing {
namespace {

// Pins where 'Y' goes before a vowel that begins a word and where 'B' goes before one that follows
// a vowel, an umlaut, 'f' or the and-sign. Most rows run from typed text through dv, so later
// shapes are absent: "Auto" stops at "YaButo" with a plain o. The last test runs two passes alone.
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
  EXPECT_ROWS("carriers", kCases, pipeline_through(dv));
}

// Digits, capitals of symbol codes, shape codes and umlaut bytes do not end a word.
TEST(Carriers, NoInitialCarrierAfterAWordStartSymbol) {
  // The and-sign blocks the initial carrier too, but calls for the inner one, hence the 'B' in
  // "&Bi".
  constexpr Case kCases[] = {
      {"Heft 1a", "heft 1a"},    {"Öl", "Möl"},    {"Ära", "Mära"},  {"Yacht", "ya0t"},
      {"%a+e&i$o", "%a+e&Bi$o"}, {"éaàe", "éaàe"}, {"0a9e", "0a9e"},
  };
  EXPECT_ROWS("carriers", kCases, pipeline_through(dv));
}

TEST(Carriers, InnerCarrierAfterVowelsUmlautsFAndTheAndSign) {
  constexpr Case kCases[] = {
      {"beeilen", "beBeBilen"}, {"Feuer", "fBeBuBer"}, {"Idee", "YideBe"}, {"Eier", "YeBiBer"},
      {"Bäume", "bMäBume"},     {"Säule", "sMäBule"},  {"k&e", "k&Be"},    {"aei", "YaBeBi"},
  };
  EXPECT_ROWS("carriers", kCases, pipeline_through(dv));
}

// Only the generic marks, right after 'f' or the and-sign, pass the inner carrier on.
TEST(Carriers, InnerCarrierThroughTheGenericMarkOfFAndTheAndSign) {
  // In "Fifi" the second 'f' gives way to a 'Q' behind the first, leaving two i side by side: one
  // takes its 'B' through the mark, the other from the vowel before it.
  constexpr Case kCases[] = {
      {"Kaffee", "kaf1BeBe"}, {"Treffen", "tref1Ben"}, {"Fifi", "fQBiBi"}, {"&&a", "&1Ba"},
      {"&a&", "&QBa"},        {"f1a", "f1Ba"},         {"f2a", "f2a"},     {"Wasser", "was1er"},
      {"Füße", "fMü$e"},      {"Fähre", "fMähre"},
  };
  EXPECT_ROWS("carriers", kCases, pipeline_through(dv));
}

TEST(Carriers, StringsTooShortForAPairOrTriple) {
  constexpr Case kInitial[] = {{"", ""}, {"a", "Ya"}, {"b", "b"}};
  EXPECT_ROWS("vowel_first_letter alone", kInitial, pass_alone(vowel_first_letter));
  // "f1" ends where the vowel would stand and "1a" has nothing before its mark, so neither gains a
  // 'B'.
  constexpr Case kInner[] = {{"", ""}, {"a", "a"}, {"fa", "fBa"}, {"f1", "f1"}, {"1a", "1a"}};
  EXPECT_ROWS("dv alone", kInner, pass_alone(dv));
}

}  // namespace
}  // namespace scribora::testing
