// The names --encoding takes: the labels of each encoding, in any case and with
// whitespace around them, and the names --help and the messages list.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/encoding/names.h"

namespace scribora {
namespace {

// Turns both sides of a comparison into text, so that a failure prints names. An empty optional
// stands for "auto", the choice that names no fixed encoding.
std::string shown(std::optional<Encoding> encoding) {
  return encoding ? encoding_name(*encoding) : "auto";
}

// One label and what it must lead to. `encoding` is empty in the row for "auto" alone.
struct LabelRow {
  std::string_view label;
  std::optional<Encoding> encoding;
};

// Every label of the Encoding Standard for the four encodings, written out here from
// the standard's list, not taken from the program's table.
constexpr LabelRow kStandardLabels[] = {
    {"auto", std::nullopt},
    {"ansi_x3.4-1968", Encoding::kWindows1252},
    {"ascii", Encoding::kWindows1252},
    {"cp1252", Encoding::kWindows1252},
    {"cp819", Encoding::kWindows1252},
    {"csisolatin1", Encoding::kWindows1252},
    {"ibm819", Encoding::kWindows1252},
    {"iso-8859-1", Encoding::kWindows1252},
    {"iso-ir-100", Encoding::kWindows1252},
    {"iso8859-1", Encoding::kWindows1252},
    {"iso88591", Encoding::kWindows1252},
    {"iso_8859-1", Encoding::kWindows1252},
    {"iso_8859-1:1987", Encoding::kWindows1252},
    {"l1", Encoding::kWindows1252},
    {"latin1", Encoding::kWindows1252},
    {"us-ascii", Encoding::kWindows1252},
    {"windows-1252", Encoding::kWindows1252},
    {"x-cp1252", Encoding::kWindows1252},
    {"unicode-1-1-utf-8", Encoding::kUtf8},
    {"unicode11utf8", Encoding::kUtf8},
    {"unicode20utf8", Encoding::kUtf8},
    {"utf-8", Encoding::kUtf8},
    {"utf8", Encoding::kUtf8},
    {"x-unicode20utf8", Encoding::kUtf8},
    {"csunicode", Encoding::kUtf16LE},
    {"iso-10646-ucs-2", Encoding::kUtf16LE},
    {"ucs-2", Encoding::kUtf16LE},
    {"unicode", Encoding::kUtf16LE},
    {"unicodefeff", Encoding::kUtf16LE},
    {"utf-16", Encoding::kUtf16LE},
    {"utf-16le", Encoding::kUtf16LE},
    {"unicodefffe", Encoding::kUtf16BE},
    {"utf-16be", Encoding::kUtf16BE},
};

// Changes only the bytes from a to z, whatever the locale is; digits, hyphens and bytes beyond
// ASCII stay as they are.
std::string upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

TEST(EncodingNames, EveryLabelInAnyCaseAndWithWhitespaceAround) {
  for (const LabelRow& row : kStandardLabels) {
    const std::string label(row.label);
    // Capitals at the even positions only: "latin1" becomes "LaTiN1", a form that is neither all
    // lower nor all upper case.
    std::string mixed = label;
    for (std::size_t k = 0; k < mixed.size(); k += 2)
      mixed[k] = upper(mixed.substr(k, 1))[0];
    // The last form puts tab, line feed, form feed, carriage return and space before the label, so
    // all five characters of ASCII whitespace are met.
    for (const std::string& given :
         {label, upper(label), mixed, " " + label, label + "  ", "\t\n\f\r " + label + " \r\n"}) {
      // Two optionals lie inside each other here: the outer one is empty if the name is no label,
      // the inner one if the label is "auto".
      const std::optional<EncodingLabel> found = find_encoding_label(given);
      // An ASSERT, since the next line dereferences `found`; a name that is not found ends the
      // test here.
      ASSERT_TRUE(found.has_value()) << "'" << given << "'";
      EXPECT_EQ(shown(found->encoding), shown(row.encoding)) << "'" << given << "'";
    }
  }
}

// Works together with the test before it: that one finds each of the 33 different labels, so with
// equal sizes the table has no room for another. A label added to one list has to be added to the
// other.
TEST(EncodingNames, TheTableHoldsNoLabelBeyondTheStandardsList) {
  EXPECT_EQ(std::size(kEncodingLabels), std::size(kStandardLabels));
}

// The last entry gives its length, 6, because a view made from the bare literal would end at the
// zero byte and be the valid label "utf-8".
TEST(EncodingNames, NamesThatAreNoLabel) {
  // A vertical tab and a no-break space are no ASCII whitespace, and a zero byte ends nothing.
  const std::string_view wrong[] = {"",
                                    " ",
                                    "latin-1",
                                    "utf-7",
                                    "utf-32",
                                    "utf_8",
                                    "utf 8",
                                    "utf-8-bom",
                                    "windows1252",
                                    "iso-8859-15",
                                    "ucs2",
                                    "utf-16 le",
                                    "autodetect",
                                    "\vutf-8",
                                    "utf-8\xC2\xA0",
                                    std::string_view("utf-8\0", 6)};
  for (const std::string_view given : wrong) {
    EXPECT_FALSE(find_encoding_label(given).has_value()) << "'" << given << "'";
  }
}

TEST(EncodingNames, ChoicesForTheHelpInTheirOrder) {
  const std::vector<EncodingChoiceNames> choices = encoding_choices();
  // Has to hold before the loop, which uses the index of `choices` for the five rows of `expected`
  // too.
  ASSERT_EQ(choices.size(), 5u);
  // The number beside each name counts its other labels, without the canonical one: windows-1252
  // has 17 rows in kStandardLabels, so 16 here.
  const std::pair<std::string_view, std::size_t> expected[] = {
      {"auto", 0}, {"windows-1252", 16}, {"utf-8", 5}, {"utf-16le", 6}, {"utf-16be", 1}};
  for (std::size_t k = 0; k < choices.size(); ++k) {
    EXPECT_EQ(choices[k].canonical, expected[k].first);
    EXPECT_EQ(choices[k].others.size(), expected[k].second) << expected[k].first;
    EXPECT_EQ(find_encoding_label(choices[k].canonical)->encoding, choices[k].encoding);
    // Each further name must lead back to the encoding it is listed under, so a label under the
    // wrong heading fails even if the counts are right.
    for (const std::string_view other : choices[k].others)
      EXPECT_EQ(find_encoding_label(other)->encoding, choices[k].encoding) << other;
  }
  EXPECT_EQ(canonical_encoding_names(), "auto, windows-1252, utf-8, utf-16le, utf-16be");
}

}  // namespace
}  // namespace scribora
