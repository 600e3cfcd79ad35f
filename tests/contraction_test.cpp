// The and-sign, the sch sign and the ch sign.
#include <gtest/gtest.h>

#include "engine/language.h"
#include "engine/translation.h"
#include "test_support.h"

namespace scribora::testing {
namespace {

TEST(Contraction, ReplacesEveryGroupWhereverItStands) {
  constexpr SettingCase kCases[] = {
      {G, "Hund und Katze", "h& & katze"},
      {G, "Schule", "Cule"},
      {G, "Mensch", "menC"},
      {G, "Fleischer", "fleiCer"},
      {G, "Bach", "ba0"},
      {G, "Mädchen", "mMäd0en"},
      {G, "UND", "&"},
      {G, "Und", "&"},
      {G, "Sch", "C"},
      {G, "CH", "0"},
      {G, "rund", "r&"},
      {G, "Buch", "bu0"},
      {G, "und\n", "&\n"},
      {G, "Wunder", "w&er"},
      {G, "Häuschen", "hMäuCen"},
      {G, "undund", "&&"},
      {G, "schsch", "CC"},
      {G, "chch", "00"},
      {G, "undsch", "&C"},
      {G, "Grundschule", "gr&Cule"},
      {E, "Hand and Sand", "h& & s&"},
      {E, "candle", "c&le"},
      {E, "band und hand", "b& und h&"},
      {G, "band und hand", "band & hand"},
  };
  EXPECT_ROWS("contraction", kCases, pipeline_through(ch_to_0));
}

TEST(Contraction, NeedsTheLettersSideBySide) {
  constexpr Case kCases[] = {
      {"s ch", "s 0"}, {"Mündung", "mMündung"}, {"un", "un"}, {"sc", "sc"},
      {"c", "c"},      {"u-n-d", "u-n-d"},
  };
  EXPECT_ROWS("contraction", kCases, pipeline_through(ch_to_0));
}

// The sch sign takes the c h of every s c h before the ch sign can.
TEST(Contraction, SchComesBeforeCh) {
  constexpr Case kCases[] = {
      {"Schach", "Ca0"},
      {"Tschechisch", "tCe0iC"},
  };
  EXPECT_ROWS("contraction", kCases, pipeline_through(ch_to_0));
}

// A typed and-sign or digit 0 is the same symbol as the contracted one.
TEST(Contraction, InputSymbolsAreNotEscaped) {
  constexpr SettingCase kCases[] = {
      {G, "Hund & Katze", "h& & katze"},
      {E, "Hand & Katze", "h& & katze"},
      {G, "Ba0", "ba0"},
      {E, "Ba0", "ba0"},
  };
  EXPECT_ROWS("contraction", kCases, pipeline_through(ch_to_0));
}

}  // namespace
}  // namespace scribora::testing
