// Lower-casing, the special signs and the umlaut pairs.
#include <gtest/gtest.h>

#include <string>

#include "engine/translation.h"
#include "test_support.h"

namespace scribora::testing {
namespace {

// Every byte, alone, through `pass`: what it becomes.
std::string image_of_every_byte(Pass pass, int byte) {
  return run_pass(pass, std::string(1, static_cast<char>(byte)), Language::kGerman);
}

TEST(CapToSmall, LowersOnlyTheCapitalsAToZ) {
  for (int byte = 1; byte < 256; ++byte) {
    // The capital umlaut 0xC4 lies outside this range, so it must leave this pass unchanged; it is
    // made small by the time `uml_r` has run.
    const bool capital = byte >= 'A' && byte <= 'Z';
    const std::string want(1, static_cast<char>(capital ? byte - 'A' + 'a' : byte));
    EXPECT_TRUE(same_bytes(std::string(1, static_cast<char>(byte)),
                           image_of_every_byte(cap_to_small, byte), want));
  }
}

TEST(Specialsigns, ReplacesTheSharpSAndFourPunctuationMarksOnly) {
  // The two strings are read in parallel, so their order must match: 0x96 is at index 3 of `from`
  // and becomes the hyphen at index 3 of `to`.
  const std::string from = "\xDF\x84\x93\x96\x92";
  const std::string to = "$@\"-'";
  for (int byte = 1; byte < 256; ++byte) {
    const std::size_t row = from.find(static_cast<char>(byte));
    const std::string want(1, row == std::string::npos ? static_cast<char>(byte) : to[row]);
    EXPECT_TRUE(same_bytes(std::string(1, static_cast<char>(byte)),
                           image_of_every_byte(specialsigns, byte), want));
  }
}

// A typed M is already small by then, so a capital M in these results is a marker: MÜNZE gives m,
// then M and ü, then nze.
TEST(UmlR, WritesEveryUmlautAsMarkerAndSmallByte) {
  constexpr Case kCases[] = {
      {"Äpfel", "Mäpfel"}, {"MÜNZE", "mMünze"}, {"ÄÖÜäöü", "MäMöMüMäMöMü"},
      {"Bö", "bMö"},       {"Ä", "Mä"},         {"", ""},
      {"Ü\n", "Mü\n"},
  };
  EXPECT_ROWS("normalisation", kCases, pipeline_through(uml_r));
}

// Neighbours of replaced signs must stay: the low opening quote becomes @ but the closing one in
// „Ja” is kept, and the short dash becomes a hyphen but the long one is kept. É is no capital from
// A to Z and gets no marker.
TEST(Normalisation, LeavesWhatNoTableNames) {
  constexpr Case kCases[] = {
      {"Straße", "stra$e"}, {"ÉTÉ", "ÉtÉ"},   {"„Hallo", "@hallo"}, {"geht’s", "geht's"},
      {"A–Z", "a-z"},       {"„Ja”", "@ja”"}, {"‘‚—…", "‘‚—…"},     {"é à", "é à"},
  };
  EXPECT_ROWS("normalisation", kCases, pipeline_through(uml_r));
}

}  // namespace
}  // namespace scribora::testing
