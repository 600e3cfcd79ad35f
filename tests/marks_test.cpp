// The doubling mark and the repeat mark, with the German order and exclusions and
// the English variants.
#include <gtest/gtest.h>

#include "engine/language.h"
#include "engine/translation.h"
#include "test_support.h"

namespace scribora::testing {
namespace {

// The working string after both mark passes, whichever runs second.
std::string after_marks(std::string_view input, Language language) {
  return through(engine::rules_of(language).doubling_wins ? wh : db, input, language);
}

TEST(Marks, MarkDoubledAndRepeatedConsonants) {
  constexpr SettingCase kCases[] = {
      {G, "rosse", "ros1e"},
      {G, "brennnessel", "bren1nes1el"},
      {G, "Schifffahrt", "Cif1fahrt"},
      {G, "nonne", "non1e"},
      {G, "nennen", "nen1en"},
      {G, "lallen", "lal1en"},
      {G, "banane", "banQae"},
      {G, "gegen", "gQeen"},
      {G, "ananas", "anQaas"},
      {G, "Erdreich", "erQdei0"},
      {G, "haus-sanierung", "hausQ-anierung"},
      {G, "chch", "01"},
      {G, "2000", "2010"},
      {G, "lalal", "lQaal"},
      {G, "ss", "s1"},
      {E, "nonne", "nQone"},
      {E, "kennen", "kennQe"},
      {E, "lallen", "lQalen"},
      {E, "sss", "sQs"},
      {E, "nenn", "nQen"},
  };
  EXPECT_ROWS("marks", kCases, after_marks);
}

// Of a run of identical consonants the first two pair, then the next two.
TEST(Marks, RunsPairFromTheLeft) {
  constexpr SettingCase kCases[] = {
      {G, "sss", "s1s"},
      {G, "ssss", "s1s1"},
      {G, "sssss", "s1s1s"},
      {G, "nenn", "nen1"},
  };
  EXPECT_ROWS("marks", kCases, after_marks);
}

TEST(Marks, LeaveWhatIsNoDoubledOrRepeatedConsonant) {
  constexpr Case kCases[] = {
      {"boot", "boot"},         {"zucker", "zucker"}, {"katze", "katze"},
      {"das sofa", "das sofa"}, {"s\ns", "s\ns"},     {"11", "11"},
      {"1a1", "1a1"},           {"nün", "nMün"},      {"x", "x"},
  };
  EXPECT_ROWS("marks", kCases, after_marks);
}

// Only a space or a line feed between two identical consonants keeps them apart.
TEST(Marks, AnyOtherMiddleSymbolMakesARepeatGroup) {
  constexpr Case kCases[] = {
      {"s-s", "sQ-"}, {"s\ts", "sQ\t"},   {"l7l", "lQ7"}, {"0a0", "0Qa"},
      {"&a&", "&Qa"}, {"schusch", "CQu"}, {"ßaß", "$Qa"},
  };
  EXPECT_ROWS("marks", kCases, after_marks);
}

// The middle symbol that a repeat mark moves on starts a group of its own at once:
// in ‹bnbxn› the n moved next to ‹xn› makes ‹nxn›, which no mark taken before the
// first rewrite shows.
TEST(Marks, AMovedMiddleSymbolStartsTheNextRepeatGroup) {
  constexpr Case kCases[] = {
      {"bnbxn", "bQnQx"},
      {"bnbxnyx", "bQnQxQy"},
      {"xbnbxn", "xbQnQx"},
      {"bnbxn bnbxn", "bQnQx bQnQx"},
  };
  EXPECT_ROWS("marks", kCases, after_marks);
}

// A typed digit counts as a mark: a repeat mark after a pair keeps it unmarked, a
// doubling mark inside or after a group keeps the group whole.
TEST(Marks, InputDigitsActAsMarks) {
  constexpr SettingCase kCases[] = {
      {G, "ss7", "ss7"},   {G, "ss8", "ss8"},       {G, "ss9", "ss9"}, {G, "s2s", "s2s"},
      {G, "lal1", "lal1"}, {G, "nsnss7", "nQsss7"}, {G, "$$", "$1"},
  };
  EXPECT_ROWS("marks", kCases, after_marks);
}

// In German the pairs are marked first, and the repeat pass leaves the pair that its
// own rewrite brings together.
TEST(Marks, GermanOrderLetsTheDoublingMarkWin) {
  constexpr SettingCase kCases[] = {{G, "rdrd", "rQdd"}};
  EXPECT_ROWS("marks", kCases, after_marks);
}

TEST(Marks, EachPassAloneOnATriple) {
  constexpr SettingCase kDb[] = {{G, "sss", "s1s"}, {E, "sss", "ss1"}};
  EXPECT_ROWS("db alone", kDb, pass_alone(db));
  constexpr SettingCase kWh[] = {{G, "sss", "sss"}, {E, "sss", "sQs"}};
  EXPECT_ROWS("wh alone", kWh, pass_alone(wh));
}

}  // namespace
}  // namespace scribora::testing
