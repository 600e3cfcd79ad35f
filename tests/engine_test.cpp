#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine/language.h"
#include "engine/translation.h"

static std::string run(std::string in) {
  std::vector<char> b(2 * in.size() + 1);
  std::copy(in.begin(), in.end(), b.begin());
  scribora::translation(b.data());
  return b.data();
}
TEST(Smoke, Road) {
  // The road of one line follows the German rules: the English build keeps ‹und›.
  if (scribora::kEnglish) GTEST_SKIP();
  EXPECT_EQ(run("Schiffe und Boote\n"), "Cif2Be & bOBotE\n");
}
