/*
 * Prepares inputs for the engine tests, runs the engine on them and makes results readable in
 * failure messages. UTF-8 literals become Windows-1252 bytes one code point at a time, while
 * generated lines are drawn from a list of pieces collected once from the rule tables. The runners
 * share one scheme: copy the input into a zero-filled buffer, let the engine rewrite it in place,
 * and read the result back as a C string. A zero byte in an input would therefore cut the result
 * short.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "engine/rules/carrier_rules.h"
#include "engine/rules/consonant_rules.h"
#include "engine/rules/contraction_rules.h"
#include "engine/rules/mark_rules.h"
#include "engine/rules/normalisation_rules.h"
#include "engine/rules/vowel_rules.h"
#include "engine/rules/word_boundary_rules.h"
#include "engine/text/symbols.h"
#include "engine/translation.h"

namespace scribora::testing {
namespace {

// The characters of Windows-1252 outside Latin-1 that the tests use.
struct Special {
  std::uint32_t code_point;
  unsigned char byte;
};
// Searched by code point. A test that uses another character outside Latin-1 needs a row here
// first, or the conversion reports a failure.
constexpr Special kSpecials[] = {
    {0x201E, 0x84}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2013, 0x96}, {0x2014, 0x97},
    {0x2019, 0x92}, {0x2018, 0x91}, {0x201A, 0x82}, {0x2026, 0x85},
};

char byte_of(std::uint32_t code_point) {
  // Code points 0x80 to 0x9F are left out because Windows-1252 has other characters at those
  // bytes. Elsewhere in this range byte and code point agree: U+00E9 is 0xE9.
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point < 0x100)) {
    return static_cast<char>(code_point);
  }
  for (const Special& special : kSpecials) {
    if (special.code_point == code_point) return static_cast<char>(special.byte);
  }
  // The failure is recorded without stopping the test, so a placeholder byte still has to be
  // returned.
  ADD_FAILURE() << "no Windows-1252 byte for U+" << std::hex << code_point;
  return '?';
}

std::vector<char> buffer_for(std::string_view input) {
  // Three input bytes give a buffer of seven. The zero fill terminates the text wherever the copy
  // ends, even when the input is empty.
  std::vector<char> buffer(2 * input.size() + 1, '\0');
  std::copy(input.begin(), input.end(), buffer.begin());
  return buffer;
}

// Every symbol the rule tables name: the members of the rule sets, the neighbours and
// forms of the form tables, the symbols the normalisation changes and the pairs after
// an umlaut marker, each alone and, for the consonants, doubled; the groups of the
// contractions in both languages; and symbols no rule names, which end a word, so that
// a member added to a table is combined with the rest at once.
const std::vector<std::string>& interesting_pieces() {
  static const std::vector<std::string> pieces = [] {
    using namespace engine;
    // One flag per byte value, so a symbol found in several tables enters the list from them only
    // once.
    bool named[256] = {};
    const auto name = [&](char symbol) {
      // A line feed ends a line only.
      if (symbol != kNone && symbol != '\n') named[static_cast<unsigned char>(symbol)] = true;
    };
    const SymbolSet* const kSets[] = {&kWordStart,     &kInnerCarrierBefore,
                                      &kGenericMarks,  &kCarrierThroughMark,
                                      &kConsonants,    &kGroupBreakers,
                                      &kVowels,        &kDoublingMarks,
                                      &kRepeatMarks,   &kMarks,
                                      &kLRuleSet,      &kAndSignJoiners,
                                      &kAndSignLiquids};
    for (const SymbolSet* set : kSets) {
      for (char member : set->members())
        name(member);
    }
    const auto name_forms = [&](const FormTable& forms) {
      // Both the neighbour that selects a form and the form itself are named. Byte 0 is skipped
      // because it would end a line in the runners' buffers.
      for (int byte = 1; byte < 256; ++byte) {
        if (forms[static_cast<char>(byte)] == kNone) continue;
        name(static_cast<char>(byte));
        name(forms[static_cast<char>(byte)]);
      }
    };
    for (const ConsonantShape& shape : kConsonantShapes) {
      name(shape.symbol);
      name_forms(*shape.forms);
    }
    for (const VowelRules& rules : kVowelRules) {
      name(rules.vowel);
      name(rules.after_l);
      name_forms(rules.by_symbol_before);
      name_forms(rules.by_consonant_before_mark);
    }
    for (int byte = 1; byte < 256; ++byte) {
      const char symbol = static_cast<char>(byte);
      // A symbol that both tables map to itself is left unchanged by them and is not named on
      // their account.
      if (kSmallLetters[symbol] != symbol || kSpecialSigns[symbol] != symbol) name(symbol);
    }
    for (const UmlautRow& row : kUmlauts)
      name(row.letter);
    for (const AlternativeUmlautPair& pair : kAlternativeUmlautPairs) {
      name(pair.second);
      name(pair.third);
    }
    for (const char symbol :
         {kUmlautMarker, kAlternativeUmlautMarker, kInitialCarrier, kInnerCarrier, kRSpace,
          kSpaceBeforeR, kLetterAfterRSpace, kAlternativeAndSign})
      name(symbol);

    // The order of this list is fixed, which matters because the generator picks pieces by index:
    // adding a piece changes the lines a seed gives.
    std::vector<std::string> list;
    for (int byte = 1; byte < 256; ++byte) {
      if (!named[byte]) continue;
      const char symbol = static_cast<char>(byte);
      list.emplace_back(1, symbol);
      if (kConsonants.contains(symbol)) list.emplace_back(2, symbol);
    }
    for (const Language language : kBothLanguages) {
      for (const Contraction& contraction : contractions_of(language))
        list.emplace_back(contraction.group);
    }
    for (const char* text : {"\t", ".", ",", "!", "\"", "é", "É", "“", "—", "…"})
      list.push_back(cp1252(text));
    // Samples the upper half in steps of seven, 0x80, 0x87 and so on up to 0xFE, whether or not a
    // table names the byte.
    for (int byte = 0x80; byte < 0x100; byte += 7)
      list.emplace_back(1, static_cast<char>(byte));
    return list;
  }();
  return pieces;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t feed = text.find('\n', start);
    // The line feed stays with its line: "a\nb" gives "a\n" and "b". A final feed adds no empty
    // line, and an empty text gives no lines.
    const std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

}  // namespace

std::vector<std::string> generated_lines(unsigned seed, int count, int most) {
  std::mt19937 random(seed);
  const auto& pieces = interesting_pieces();
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  // Both bounds are included, so empty lines occur, and `most` must not be negative. It counts
  // pieces, not bytes: a doubled consonant is one piece of two bytes.
  std::uniform_int_distribution<int> size(0, most);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    std::string line;
    for (int n = size(random); n > 0; --n)
      line += pieces[piece(random)];
    if (random() % 2 == 0) line += '\n';
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> real_lines() {
  std::vector<std::string> lines;
  for (const char* path :
       {SCRIBORA_SOURCE_DIR "/bench/prose.txt", SCRIBORA_SOURCE_DIR "/examples/input.txt"}) {
    // Binary mode keeps the bytes as they are on disk. An unreadable file fails the test but does
    // not stop it, and adds no lines.
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << "cannot read " << path;
    for (std::string& line : split_lines({std::istreambuf_iterator<char>(file), {}}))
      lines.push_back(std::move(line));
  }
  return lines;
}

std::string cp1252(std::string_view utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The mask keeps the payload bits of the lead byte. For é, C3 A9, one byte follows: C3 & 1F is
    // 3, and 3 << 6 | 29 gives E9. The input must be valid UTF-8.
    std::uint32_t code_point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) {
      code_point = (code_point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    bytes += byte_of(code_point);
    i += 1 + extra;
  }
  return bytes;
}

std::string shown(std::string_view bytes) {
  std::string text = "\"";
  for (char symbol : bytes) {
    const auto byte = static_cast<unsigned char>(symbol);
    // Quotes and backslashes are escaped too, so an \x in the output always stands for one byte.
    if (byte >= 0x20 && byte < 0x7F && symbol != '\\' && symbol != '"') {
      text += symbol;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    }
  }
  return text + "\"";
}

std::string shown_characters(std::u32string_view characters) {
  std::string text;
  for (const char32_t character : characters) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X ", static_cast<unsigned>(character));
    text += name;
  }
  return text.empty() ? "(none)" : text;
}

::testing::AssertionResult same_bytes(std::string_view input, std::string_view got,
                                      std::string_view want) {
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "\n  input: " << shown(input) << "\n  got:   " << shown(got)
         << "\n  want:  " << shown(want) << "\n";
}

std::string run_pass(Pass pass, std::string_view input, Language language) {
  std::vector<char> buffer = buffer_for(input);
  engine::run_alone(pass, buffer.data(), language);
  return buffer.data();
}

std::string through(Pass last, std::string_view input, Language language) {
  std::vector<char> buffer = buffer_for(input);
  for (const engine::Pass& pass : engine::pipeline(language)) {
    engine::run_alone(pass.run, buffer.data(), language);
    // The passes after `last` do not run. If `last` is not found, the whole pipeline has run by
    // the time the failure is recorded.
    if (pass.run == last) return buffer.data();
  }
  ADD_FAILURE() << "the pass is not in the pipeline";
  return buffer.data();
}

std::string stepwise(std::string_view input, Language language) {
  std::vector<char> buffer = buffer_for(input);
  for (const engine::Pass& pass : engine::pipeline(language))
    engine::run_alone(pass.run, buffer.data(), language);
  return buffer.data();
}

std::string transcribe(std::string_view input, Language language) {
  std::vector<char> buffer = buffer_for(input);
  // The size includes a line feed, so "a\n" takes the full pipeline, while "a" and the empty line
  // take the short one. It counts Windows-1252 bytes: é left in UTF-8 would be two and take the
  // wrong branch.
  if (input.size() > 1) {
    translation(buffer.data(), language);
  } else {
    short_pipeline(buffer.data(), language);
  }
  return buffer.data();
}

}  // namespace scribora::testing
