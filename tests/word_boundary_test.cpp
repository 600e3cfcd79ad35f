// The r-space and the alternative and-sign.
#include <gtest/gtest.h>

#include "engine/translation.h"
#include "test_support.h"

namespace scribora::testing {
namespace {

TEST(DesignSpaceR, RSpaceForTheOneSpaceDirectlyBeforeR) {
  constexpr Case kCases[] = {
      {" r", "*r"},   {"r", "r"},     {"  r", " *r"}, {"a r b r", "a*r b*r"},
      {" \n", " \n"}, {" x", " x"},   {"\tr", "\tr"}, {"r ", "r "},
      {" ", " "},     {"* r", "**r"},
  };
  EXPECT_ROWS("design_space_r", kCases, pass_alone(design_space_r));
}

TEST(DesignUnd, AlternativeAndSignBeforeTheFourPatterns) {
  constexpr Case kCases[] = {
      // Rule 1: the alternative umlaut marker, the inner carrier, a plain g.
      {"&N", "#N"},
      {"&B", "#B"},
      {"&g", "#g"},
      {"&G", "&G"},
      {"&M", "&M"},
      // Rule 2: 'l' or 'r' and a plain vowel.
      {"&li", "#li"},
      {"&ra", "#ra"},
      {"&là", "&là"},
      {"&l", "&l"},
      {"&lx", "&lx"},
      // Rule 3: a mark, then what rule 1 looks for.
      {"&1B", "#1B"},
      {"&9g", "#9g"},
      {"&ZN", "#ZN"},
      {"&Q", "&Q"},
      // Rule 4: a mark, then what rule 2 looks for.
      {"&2ro", "#2ro"},
      {"&Qla", "#Qla"},
      {"&2là", "&2là"},
      {"&5l", "&5l"},
      // Neither the end of the line nor a plain vowel right after it calls for it.
      {"&", "&"},
      {"&\n", "&\n"},
      {"&a", "&a"},
      {"& r", "& r"},
      {"&&B", "&#B"},
      {"#*", "#*"},
  };
  EXPECT_ROWS("design_und", kCases, pass_alone(design_und));
}

}  // namespace
}  // namespace scribora::testing
