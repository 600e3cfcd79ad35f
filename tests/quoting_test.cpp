// File names in messages: plain where the shell reads them as they are, else quoted
// as `ls --quoting-style=shell-escape` shows them.
#include "app/quoting.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace scribora {
namespace {

TEST(Quoting, AsTheShellEscapeStyleShowsNames) {
  const std::pair<std::string, std::string> rows[] = {
      {"plain.txt", "plain.txt"},
      {"a,b:c@d%e+f{g}h]i", "a,b:c@d%e+f{g}h]i"},
      {"a#b~", "a#b~"},
      {"#a", "'#a'"},
      {"~a", "'~a'"},
      {"", "''"},
      {"a b", "'a b'"},
      {"it's", "\"it's\""},
      {"''", "\"''\""},
      {"it's \xC3\xBC", "\"it's \xC3\xBC\""},
      {"it's $x", "'it'\\''s $x'"},
      {"it's!", "'it'\\''s!'"},
      {"x\"y", "'x\"y'"},
      {"a$b", "'a$b'"},
      {"a=b", "'a=b'"},
      {"a*?", "'a*?'"},
      {"a\\b", "'a\\b'"},
      {"\xC3\xBC", "\xC3\xBC"},
      {"\xF0\x9F\x98\x80.txt", "\xF0\x9F\x98\x80.txt"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\nb", "''$'\\n''b'"},
      {"a\n", "'a'$'\\n'"},
      {"a\tb", "'a'$'\\t''b'"},
      {"\a\b\f\v\r", "''$'\\a\\b\\f\\v\\r'"},
      {"\x1B[31mred", "''$'\\033''[31mred'"},
      {"\x7F", "''$'\\177'"},
      // Bytes that are no part of valid UTF-8: a lone byte, a surrogate, past U+10FFFF,
      // an overlong form, a cut character, and a C1 control character.
      {"\xFC.txt", "''$'\\374''.txt'"},
      {"\xED\xA0\x80", "''$'\\355\\240\\200'"},
      {"\xF4\x90\x80\x80", "''$'\\364\\220\\200\\200'"},
      {"\xC0\xAF", "''$'\\300\\257'"},
      {"a\xC3", "'a'$'\\303'"},
      {"\xC2\x85", "''$'\\302\\205'"},
  };
  for (const auto& [name, shown] : rows) {
    EXPECT_EQ(quoted_name(name), shown) << name;
  }
}

TEST(Quoting, OperandsAlwaysInQuotes) {
  EXPECT_EQ(quoted_operand("b.txt"), "'b.txt'");
  EXPECT_EQ(quoted_operand("a b"), "'a b'");
  EXPECT_EQ(quoted_operand("it's"), "\"it's\"");
  EXPECT_EQ(quoted_operand("a\nb"), "'a'$'\\n''b'");
}

}  // namespace
}  // namespace scribora
