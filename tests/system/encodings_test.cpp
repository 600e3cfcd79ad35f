// The console run on texts in UTF-8 and UTF-16: each gives what the same text in
// Windows-1252 gives, written back in its own encoding, with the encoding named in
// the two success lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_report.h"
#include "program_run.h"
#include "text_encodings.h"

namespace scribora::system_test {
namespace {

const TextEncoding* const kUnicodeEncodings[] = {
    &kUtf8, &kUtf8WithMark, &kUtf16LE, &kUtf16BE, &kUtf16LEWithoutMark, &kUtf16BEWithoutMark};

// The console text of a Windows-1252 run with `tag` after both file names.
std::string tagged(std::string console, const std::string& tag) {
  for (const char* file : {"from input.txt", "to output.txt"}) {
    const std::size_t at = console.find(file);
    if (at != std::string::npos) console.insert(at + std::string(file).size(), tag);
  }
  return console;
}

RunResult run_on(const std::string& input_bytes, const RunOptions& options = {}) {
  ProgramFolder folder;
  folder.write("input.txt", input_bytes);
  return folder.run(options);
}

struct TextCase {
  const char* name;
  std::string text;  // Windows-1252
};

// Texts with letters beyond ASCII, so that their UTF-8 is told from Windows-1252.
std::vector<TextCase> texts() {
  const std::string a_umlauts(9999, '\xE4');
  return {
      {"umlauts and the sharp s",
       "Gr\xFC\xDF"
       "e aus M\xFCnchen, sch\xF6ne Stra\xDF"
       "e!\n"},
      {"quotation marks, dash, carriage returns, last line without line feed",
       "\x84Ja\x93 \x96 sagt\x92s.\r\nSchiffe und Boote\r\n\r\n\xC4rger"},
      {"mixed line ends and a lone carriage return",
       "Gr\xFC\xDF"
       "e\r\naus\n\r\n\nM\xFCnchen\r Boote\r\n\r"},
      {"9,999 \xE4 and a line feed", a_umlauts + "\n"},
      {"10,000 \xE4 and a line feed on line 2", "\xFC\n" + a_umlauts + "\xE4\n\xE4\n"},
      {"the output text filled past its capacity",
       [&] {
         std::string lines;
         for (int i = 0; i < 51; ++i)
           lines += a_umlauts + "\n";
         return lines;
       }()},
  };
}

TEST(Encodings, EachTextGivesItsWindows1252RunInItsOwnEncoding) {
  for (const TextCase& text : texts()) {
    const RunResult plain = run_on(text.text);
    ASSERT_TRUE(plain.output.has_value()) << text.name;
    for (const TextEncoding* encoding : kUnicodeEncodings) {
      SCOPED_TRACE(std::string(text.name) + " in " + encoding->name);
      const RunResult unicode = run_on(encoded(text.text, *encoding));
      expect_run(unicode, plain.exit_status, tagged(without_time(plain.console), encoding->tag),
                 encoded(*plain.output, *encoding));
    }
  }
}

TEST(Encodings, SampleTextGivesItsRecordedTranscription) {
  const std::string input = read_bytes(SCRIBORA_EXAMPLES "/input.txt");
  const std::string expected = read_bytes(SCRIBORA_EXAMPLES "/expected-output.txt");
  if (!german_build()) GTEST_SKIP() << "the recorded transcription follows the German rules";
  const RunResult plain = run_on(input);
  for (const TextEncoding* encoding : kUnicodeEncodings) {
    SCOPED_TRACE(encoding->name);
    expect_run(run_on(encoded(input, *encoding)), 0,
               tagged(without_time(plain.console), encoding->tag), encoded(expected, *encoding));
  }
  SCOPED_TRACE("the UTF-8 sample shipped beside it");
  const RunResult shipped = run_on(read_bytes(SCRIBORA_EXAMPLES "/input-utf8.txt"));
  expect_run(shipped, 0, tagged(without_time(plain.console), kUtf8.tag),
             read_bytes(SCRIBORA_EXAMPLES "/expected-output-utf8.txt"));
}

// A character that Windows-1252 lacks stands where it stood and is written back as it
// was; to the rules it is a sign that belongs to no letter, as the full stop is. So
// the expected transcription is that of the text with a full stop in its place.
TEST(Encodings, CharactersBeyondWindows1252AreKeptInPlace) {
  const std::vector<std::string> beyond = {"\xC5\x81", "\xE2\x98\x83", "\xF0\x9F\x98\x80",
                                           "\xE6\x9D\xB1"};
  const std::vector<std::string> combining_diaeresis = {"\xCC\x88"};
  struct KeptCase {
    const char* name;
    std::string text;  // UTF-8, with '.' where a kept character stands
    const std::vector<std::string>& characters;
  };
  const KeptCase cases[] = {
      {"at the start of a line, before a vowel", ".a und .e\n", beyond},
      {"several in a row", "mit ... drei\n", beyond},
      {"at the end of lines", "Ende .\nEnde.\nEnde .", beyond},
      {"between vowels", "a.e o.u\n", beyond},
      {"between two repeated consonants", "b.b m.m\n", beyond},
      {"the combining diaeresis after no vowel",
       "Stra\xC3\x9F"
       "e n. k. .a\n",
       combining_diaeresis},
  };
  for (const KeptCase& row : cases) {
    for (const std::string& character : row.characters) {
      SCOPED_TRACE(std::string(row.name) + " with " + escaped(character));
      std::string text;
      for (const char symbol : row.text)
        text += symbol == '.' ? character : std::string(1, symbol);
      const RunResult with_stops = run_on(converted(row.text, "UTF-8", "CP1252"));
      ASSERT_TRUE(with_stops.output.has_value());
      std::string expected;
      for (const char symbol : utf8_of(*with_stops.output))
        expected += symbol == '.' ? character : std::string(1, symbol);
      expect_run(run_on(text), 0, tagged(without_time(with_stops.console), kUtf8.tag), expected);
    }
  }
}

// A zero byte is kept as a character beyond Windows-1252 is: a sign of no letter, as
// the full stop is, and the line goes on after it to its line feed.
TEST(Encodings, ZeroBytesAreKeptInPlace) {
  const std::string with_stops =
      ".Haus.Garten und Baum\r\nzweite Zeile.\n.a und .e\n"
      "\xC4rger mit . drei .\n.";
  const auto zeroed = [](std::string text) {
    for (char& symbol : text)
      if (symbol == '.') symbol = '\0';
    return text;
  };
  const RunResult stops = run_on(with_stops);
  ASSERT_TRUE(stops.output.has_value());
  const std::string expected = zeroed(*stops.output);
  const std::string console = without_time(stops.console);
  const std::string text = zeroed(with_stops);
  for (const TextEncoding* encoding :
       {&kWindows1252, &kUtf8, &kUtf8WithMark, &kUtf16LE, &kUtf16BE}) {
    SCOPED_TRACE(encoding->name);
    expect_run(run_on(encoded(text, *encoding)), 0, tagged(console, encoding->tag),
               encoded(expected, *encoding));
    RunOptions piped;
    piped.arguments = {"-"};
    piped.input = Input::kPipe;
    piped.piped_input = encoded(text, *encoding);
    const RunResult filtered = ProgramFolder().run(piped);
    EXPECT_EQ(filtered.exit_status, 0);
    EXPECT_TRUE(same_bytes(filtered.console, encoded(expected, *encoding)));
  }
}

// The encoding is decided from the first byte beyond ASCII on, however far into the
// text it comes.
TEST(Encodings, TheDecisionLooksPastAnAsciiHead) {
  std::string head;
  for (int line = 0; head.size() < 200 * 1024; ++line)
    head += "Zeile " + std::to_string(line) + " einer langen Tabelle\n";
  const std::string text = head +
                           "Gr\xFC\xDF"
                           "e\n";
  const RunResult plain = run_on(text);
  ASSERT_TRUE(plain.output.has_value());
  expect_run(run_on(utf8_of(text)), 0, tagged(without_time(plain.console), kUtf8.tag),
             utf8_of(*plain.output));
}

// Some systems store an umlaut as its vowel and the combining diaeresis.
TEST(Encodings, DecomposedUmlautsReadAsTheirLetters) {
  const std::string composed =
      "Gr\xC3\xBC\xC3\x9F"
      "e aus K\xC3\xB6ln, \xC3\x84rger\n";
  const std::string decomposed =
      "Gru\xCC\x88\xC3\x9F"
      "e aus Ko\xCC\x88ln, A\xCC\x88rger\n";
  const RunResult expected = run_on(composed);
  expect_run(run_on(decomposed), 0, without_time(expected.console), expected.output);
}

}  // namespace
}  // namespace scribora::system_test
