// The fast decoders and encoders against the plain ones: every path gives the symbols,
// kept characters and bytes that the plain code, one character at a time, gives, for
// every byte, every kind of character, at every position of a block and with the text
// cut into blocks at every point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/encoding.h"
#include "app/encoding/blocks.h"
#include "app/encoding/kept_blocks.h"
#include "decoding.h"
#include "test_support.h"

namespace scribora {
namespace {

using ::scribora::testing::decode_in_blocks;
using ::scribora::testing::Decoded;
using ::scribora::testing::shown;
using ::scribora::testing::shown_characters;

// The paths checked against the plain one: the words everywhere, the vector register
// where the build has it, and its byte shuffles where the processor has them too.
std::vector<CodecPath> fast_paths() {
  std::vector<CodecPath> paths = {CodecPath::kWords};
  if (kFastestCodecPath == CodecPath::kVector) paths.push_back(CodecPath::kVector);
  if (shuffles_run_here()) paths.push_back(CodecPath::kShuffles);
  return paths;
}

const char* path_name(CodecPath path) {
  switch (path) {
    case CodecPath::kPlain:
      return "plain";
    case CodecPath::kWords:
      return "words";
    case CodecPath::kVector:
      return "vector";
    case CodecPath::kShuffles:
      return "shuffles";
  }
  return "?";
}

constexpr Encoding kUnicodeEncodings[] = {Encoding::kUtf8, Encoding::kUtf16LE, Encoding::kUtf16BE};

::testing::AssertionResult decodes_as_plain(Encoding encoding, CodecPath path,
                                            std::string_view bytes,
                                            const std::vector<std::size_t>& block_ends = {}) {
  const Decoded want = decode_in_blocks(encoding, bytes, {}, CodecPath::kPlain);
  const Decoded got = decode_in_blocks(encoding, bytes, block_ends, path);
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << encoding_name(encoding) << " along the " << path_name(path)
         << " path\n  input: " << shown(bytes) << "\n  got:   " << shown(got.symbols) << " kept "
         << shown_characters(got.kept) << "\n  plain: " << shown(want.symbols) << " kept "
         << shown_characters(want.kept) << "\n";
}

std::string encoded(Encoding encoding, CodecPath path, bool crlf_line_ends,
                    std::string_view symbols, std::u32string_view kept, std::size_t& next_kept) {
  std::string bytes;
  next_kept = 0;
  Encoder(encoding, crlf_line_ends, path).encode(symbols, kept, next_kept, bytes);
  return bytes;
}

::testing::AssertionResult encodes_as_plain(Encoding encoding, CodecPath path, bool crlf_line_ends,
                                            std::string_view symbols, std::u32string_view kept) {
  std::size_t plain_next = 0;
  std::size_t next = 0;
  const std::string want =
      encoded(encoding, CodecPath::kPlain, crlf_line_ends, symbols, kept, plain_next);
  const std::string got = encoded(encoding, path, crlf_line_ends, symbols, kept, next);
  if (got == want && next == plain_next) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << encoding_name(encoding) << " along the " << path_name(path)
         << (crlf_line_ends ? " path with CR LF" : " path") << "\n  symbols: " << shown(symbols)
         << " kept " << shown_characters(kept) << "\n  got:   " << shown(got) << " (" << next
         << " kept used)\n  plain: " << shown(want) << " (" << plain_next << " kept used)\n";
}

// The bytes of `units` in UTF-16 of either byte order.
std::string utf16(std::u16string_view units, bool big_endian) {
  std::string bytes;
  for (const char16_t unit : units) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

// ---------------------------------------------------------------------------
// The block scans against the byte-wise rules
// ---------------------------------------------------------------------------

// Each scan answers for sixteen bytes at once what the rule answers for each: every
// byte value is put at every position of a block of ASCII.
template <typename Scan>
void check_scan(const char* name) {
  using namespace characters;
  for (int value = 0; value < 256; ++value) {
    for (unsigned position = 0; position < 16; ++position) {
      unsigned char block[16];
      std::fill(std::begin(block), std::end(block), static_cast<unsigned char>('x'));
      block[position] = static_cast<unsigned char>(value);
      const auto byte = static_cast<unsigned char>(value);
      const unsigned at = 1u << position;
      SCOPED_TRACE(std::string(name) + ", byte " + std::to_string(value) + " at " +
                   std::to_string(position));
      EXPECT_EQ(Scan::utf8_specials(block), is_own_symbol_in_utf8(byte) ? 0 : at);
      for (const bool crlf : {false, true}) {
        EXPECT_EQ(Scan::utf8_form_specials(block, crlf), is_own_byte_in_utf8(byte, crlf) ? 0 : at);
        EXPECT_EQ(Scan::utf16_form_specials(block, crlf),
                  is_own_unit_in_utf16(byte, crlf) ? 0 : at);
      }
      char wide[32];
      for (const bool big_endian : {false, true}) {
        Scan::widen(block, big_endian, wide);
        std::u16string units(block, block + 16);
        EXPECT_EQ(std::string(wide, 32), utf16(units, big_endian));
        // The byte as the low and as the high byte of a unit.
        for (const char16_t unit : {char16_t(value), char16_t(value << 8 | 'x')}) {
          std::u16string text(16, u'x');
          text[position] = unit;
          char low[16];
          const std::string bytes = utf16(text, big_endian);
          const unsigned specials =
              Scan::narrow(reinterpret_cast<const unsigned char*>(bytes.data()), big_endian, low);
          const bool own = is_own_symbol_in_utf16(unit);
          EXPECT_EQ(specials, own ? 0 : at) << "unit " << unsigned(unit);
          EXPECT_EQ(low[position], static_cast<char>(unit & 0xFF));
        }
      }
    }
  }
}

TEST(EncodingPaths, WordScanFollowsTheRules) {
  check_scan<characters::WordScan>("words");
}

#if SCRIBORA_ENCODING_VECTORS
TEST(EncodingPaths, VectorScanFollowsTheRules) {
  check_scan<characters::VectorScan>("vector");
}
#endif

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

// Every byte, and every unit of every high byte, at every position of a text longer
// than the fast decoders' blocks and their margins.
TEST(EncodingPaths, EveryByteAtEveryPositionDecodesAsPlain) {
  constexpr std::size_t kLength = 140;
  for (const CodecPath path : fast_paths()) {
    for (int value = 0; value < 256; ++value) {
      for (std::size_t position = 0; position < kLength; ++position) {
        std::string bytes(kLength, 'x');
        bytes[position] = static_cast<char>(value);
        ASSERT_TRUE(decodes_as_plain(Encoding::kUtf8, path, bytes));
        for (const bool big_endian : {false, true}) {
          const Encoding encoding = big_endian ? Encoding::kUtf16BE : Encoding::kUtf16LE;
          std::u16string units(kLength / 2, u'x');
          units[position / 2] = static_cast<char16_t>(value << (position % 2 == 0 ? 0 : 8));
          ASSERT_TRUE(decodes_as_plain(encoding, path, utf16(units, big_endian)));
        }
      }
    }
  }
}

// Every pair of a lead byte around C2 and C3 and a second byte at every position of a
// text of three blocks of the byte shuffles, so that a block meets each where it
// starts, ends or is cut.
TEST(EncodingPaths, EveryPairAfterALeadAtEveryPositionDecodesAsPlain) {
  constexpr std::size_t kLength = 140;
  for (const CodecPath path : fast_paths()) {
    for (const int lead : {0xC1, 0xC2, 0xC3, 0xC4}) {
      for (int second = 0; second < 256; ++second) {
        for (std::size_t position = 0; position + 1 < kLength; ++position) {
          std::string bytes(kLength, 'x');
          bytes[position] = static_cast<char>(lead);
          bytes[position + 1] = static_cast<char>(second);
          ASSERT_TRUE(decodes_as_plain(Encoding::kUtf8, path, bytes));
        }
      }
    }
  }
}

// Characters of every kind the decoders tell apart, as their bytes in each encoding,
// and the broken sequences of each.
struct Piece {
  const char* utf8;
  std::u16string utf16;
};

std::vector<Piece> pieces() {
  return {
      {"x", u"x"},                                                   // ASCII
      {"\n", u"\n"},                                                 // a line feed
      {"\r\n", u"\r\n"},                                             // a carriage return before it
      {std::string_view("\0", 1).data(), std::u16string(1, u'\0')},  // the zero byte
      {"\x01", u"\x01"},                                             // U+0001, which is kept
      {"\xC3\xA4", u"\u00E4"},                                       // a letter of Latin-1
      {"\xC2\xA0", u"\u00A0"},                                       // the first of them
      {"\xC3\xBF", u"\u00FF"},                                       // the last
      {"\xC2\x80", u"\u0080"},      // a control character of 0x80 to 0x9F
      {"\xC2\x81", u"\u0081"},      // one that Windows-1252 has as its byte
      {"\xE2\x82\xAC", u"\u20AC"},  // a character of Windows-1252's 0x80 to 0x9F
      {"\xC5\x92", u"\u0152"},      // another, of two bytes
      {"a\xCC\x88", u"a\u0308"},    // a vowel and the combining diaeresis
      {"\xCC\x88", u"\u0308"},      // the combining diaeresis alone
      {"\xD0\x96", u"\u0416"},      // Cyrillic, kept
      {"\xCE\x80", u"\u0380"},      // Greek
      {"\xD7\x90", u"\u05D0"},      // Hebrew
      {"\xCD\x80", u"\u0340"},      // the first of two bytes that is always kept
      {"\xCC\xBF", u"\u033F"},      // the one before it
      {"\xC4\x80", u"\u0100"},      // a letter of two bytes that Windows-1252 lacks
      {"\xD0\x9C\xD0\xB8\xD1\x80 \xD0\xB8 \xCE\xB1\xCF\x89.",
       u"\u041C\u0438\u0440 \u0438 \u03B1\u03C9."},  // words
      {"\xD0", u"\u0416\u0308"},            // a lead byte alone; a kept letter and a diaeresis
      {"\xDF\xBF", u"\u07FF"},              // the last character of two bytes
      {"\xE0\xA0\x80", u"\u0800"},          // the first of three
      {"\xEF\xBF\xBF", u"\uFFFF"},          // the last of three
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // beyond U+FFFF
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},  // the last character
      {"\xC0\x80", std::u16string(1, char16_t(0xD800))},  // an overlong form; a lone high surrogate
      {"\xE0\x80\x80", std::u16string(1, char16_t(0xDC00))},     // another; a lone low surrogate
      {"\xED\xA0\x80", std::u16string{char16_t(0xDBFF), u'x'}},  // a surrogate
      {"\xF4\x90\x80\x80", std::u16string{char16_t(0xDFFF), char16_t(0xDFFF)}},  // too high
      {"\x80", u"\u00E4\u0308"},  // a lone continuation byte; a letter and a diaeresis
      {"\xE2\x82", std::u16string(1, char16_t(0xFEFF))},  // a cut sequence; U+FEFF
      {"\xF5", u"\u00FF\u0308"},                          // a byte that never occurs
      {"\xFF", u"\u0178"},                                // another
  };
}

// Text of random pieces, among runs of ASCII of random length, seeded so that a failure
// can be replayed.
std::string random_text(Encoding encoding, std::mt19937& random) {
  const std::vector<Piece> kinds = pieces();
  std::uniform_int_distribution<std::size_t> kind(0, kinds.size() - 1);
  std::uniform_int_distribution<int> run(0, 40);
  std::uniform_int_distribution<int> count(1, 24);
  std::string bytes;
  for (int k = count(random); k > 0; --k) {
    const std::string ascii(static_cast<std::size_t>(run(random)), 'e');
    const Piece& piece = kinds[kind(random)];
    if (encoding == Encoding::kUtf8) {
      bytes += ascii;
      bytes += piece.utf8[0] == '\0' ? std::string(1, '\0') : std::string(piece.utf8);
    } else {
      const bool big_endian = encoding == Encoding::kUtf16BE;
      bytes += utf16(std::u16string(ascii.begin(), ascii.end()), big_endian);
      bytes += utf16(piece.utf16, big_endian);
    }
  }
  // Now and then an odd last byte.
  if (encoding != Encoding::kUtf8 && random() % 4 == 0) bytes += 'z';
  return bytes;
}

TEST(EncodingPaths, EveryKindOfCharacterDecodesAsPlain) {
  std::mt19937 random(20261219);
  for (int round = 0; round < 3000; ++round) {
    for (const Encoding encoding : kUnicodeEncodings) {
      const std::string bytes = random_text(encoding, random);
      for (const CodecPath path : fast_paths()) {
        ASSERT_TRUE(decodes_as_plain(encoding, path, bytes)) << "round " << round;
      }
    }
  }
}

// The text cut into two blocks at every point, and into blocks of every length.
TEST(EncodingPaths, EverySplitPointDecodesAsPlain) {
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    for (const Encoding encoding : kUnicodeEncodings) {
      const std::string bytes = random_text(encoding, random);
      for (const CodecPath path : fast_paths()) {
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
          ASSERT_TRUE(decodes_as_plain(encoding, path, bytes, {cut})) << "cut at " << cut;
        }
        for (std::size_t length = 1; length <= 40; ++length) {
          std::vector<std::size_t> ends;
          for (std::size_t end = length; end < bytes.size(); end += length)
            ends.push_back(end);
          ASSERT_TRUE(decodes_as_plain(encoding, path, bytes, ends)) << "blocks of " << length;
        }
      }
    }
  }
}

// Most of a German text: ASCII and letters of Latin-1 side by side, which the byte
// shuffles decode 32 bytes at a time, with now and then a character of another
// kind among them, at every position of a block and with every cut.
std::string latin1_text(Encoding encoding, std::mt19937& random) {
  const std::vector<Piece> kinds = pieces();
  std::uniform_int_distribution<int> roll(0, 63);
  std::uniform_int_distribution<std::size_t> kind(0, kinds.size() - 1);
  std::uniform_int_distribution<int> letter(0xA0, 0xFF);
  std::uniform_int_distribution<int> length(0, 120);
  const bool big_endian = encoding == Encoding::kUtf16BE;
  std::string bytes;
  for (int k = length(random); k > 0; --k) {
    const int what = roll(random);
    if (what == 0) {
      const Piece& piece = kinds[kind(random)];
      bytes += encoding != Encoding::kUtf8 ? utf16(piece.utf16, big_endian)
               : piece.utf8[0] == '\0'     ? std::string(1, '\0')
                                           : std::string(piece.utf8);
      continue;
    }
    const char16_t unit = what < 30 ? u'e' : what < 34 ? u'\n' : char16_t(letter(random));
    if (encoding != Encoding::kUtf8) {
      bytes += utf16(std::u16string(1, unit), big_endian);
    } else if (unit < 0x80) {
      bytes += static_cast<char>(unit);
    } else {
      bytes += static_cast<char>(0xC0 | unit >> 6);
      bytes += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return bytes;
}

TEST(EncodingPaths, RunsOfLatin1LettersDecodeAsPlain) {
  std::mt19937 random(1996);
  for (int round = 0; round < 400; ++round) {
    for (const Encoding encoding : kUnicodeEncodings) {
      const std::string bytes = latin1_text(encoding, random);
      for (const CodecPath path : fast_paths()) {
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
          ASSERT_TRUE(decodes_as_plain(encoding, path, bytes, {cut}))
              << "round " << round << ", cut at " << cut;
        }
      }
    }
  }
}

// Text mostly outside Windows-1252, in UTF-8: words of kept characters of two bytes with
// letters of Latin-1 among them and signs of ASCII between them, which the vector path
// takes sixteen bytes at a time.
std::string kept_words(std::mt19937& random, std::size_t length) {
  static const char* const kLetters[] = {"\xD0\x96", "\xD0\xB0", "\xD1\x8F", "\xCE\xB1",
                                         "\xCF\x89", "\xD7\x90", "\xDF\xBF", "\xCD\x80",
                                         "\xC3\xA4", "\xC3\x80", "\xC2\xA0", "\xC2\xBF"};
  static const char kSigns[] = " .,\n\x02\x7F";
  std::uniform_int_distribution<std::size_t> letter(0, std::size(kLetters) - 1);
  std::uniform_int_distribution<std::size_t> sign(0, std::size(kSigns) - 2);
  std::uniform_int_distribution<int> word(1, 12);
  std::string bytes;
  while (bytes.size() < length) {
    for (int k = word(random); k > 0; --k)
      bytes += kLetters[letter(random)];
    bytes += kSigns[sign(random)];
  }
  return bytes;
}

// Every byte and every kind of character at every position of such a text, behind
// ASCII of every length up to a block's, so that each stands at every place of a block.
TEST(EncodingPaths, EveryPieceAmongKeptWordsDecodesAsPlain) {
  std::mt19937 random(1251);
  const std::string words = kept_words(random, 90);
  std::vector<std::string> inserted;
  for (int value = 0; value < 256; ++value)
    inserted.emplace_back(1, static_cast<char>(value));
  for (const Piece& piece : pieces()) {
    inserted.emplace_back(piece.utf8[0] == '\0' ? std::string(1, '\0') : std::string(piece.utf8));
  }
  for (const CodecPath path : fast_paths()) {
    for (std::size_t shift = 0; shift <= 16; shift += 3) {
      for (const std::string& piece : inserted) {
        for (std::size_t position = 0; position <= words.size(); ++position) {
          std::string bytes = std::string(shift, 'e') + words;
          bytes.insert(shift + position, piece);
          ASSERT_TRUE(decodes_as_plain(Encoding::kUtf8, path, bytes));
        }
      }
    }
  }
}

// Such text with random pieces in it, cut into blocks at every point.
TEST(EncodingPaths, KeptWordsAtEverySplitPointDecodeAsPlain) {
  std::mt19937 random(866);
  for (int round = 0; round < 40; ++round) {
    std::string bytes;
    for (int part = 0; part < 4; ++part) {
      bytes += kept_words(random, 40);
      bytes += random_text(Encoding::kUtf8, random).substr(0, 12);
    }
    for (const CodecPath path : fast_paths()) {
      for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        ASSERT_TRUE(decodes_as_plain(Encoding::kUtf8, path, bytes, {cut})) << "cut at " << cut;
      }
      for (std::size_t length = 1; length <= 40; ++length) {
        std::vector<std::size_t> ends;
        for (std::size_t end = length; end < bytes.size(); end += length)
          ends.push_back(end);
        ASSERT_TRUE(decodes_as_plain(Encoding::kUtf8, path, bytes, ends)) << "blocks of " << length;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Encoding
// ---------------------------------------------------------------------------

// Kept characters of every kind the encoders tell apart, and values that are none.
constexpr char32_t kKeptKinds[] = {0x01,    0x80,     0x416,    0x7FF,     0x800,  0x20AC,
                                   0xD7FF,  0xD800,   0xDFFF,   0xE000,    0xFFFF, 0x10000,
                                   0x1F600, 0x10FFFF, 0x110000, 0xFFFFFFFF};

// Every symbol at every position of a line of ASCII three blocks of the byte shuffles
// long, with a kept character of each kind for kKeptSymbol and with none left, in every
// encoding, with and without CR LF.
TEST(EncodingPaths, EverySymbolAtEveryPositionEncodesAsPlain) {
  constexpr std::size_t kLength = 112;
  for (const CodecPath path : fast_paths()) {
    for (const Encoding encoding :
         {Encoding::kWindows1252, Encoding::kUtf8, Encoding::kUtf16LE, Encoding::kUtf16BE}) {
      for (const bool crlf : {false, true}) {
        for (int value = 0; value < 256; ++value) {
          for (std::size_t position = 0; position < kLength; ++position) {
            std::string symbols(kLength, 'x');
            symbols[position] = static_cast<char>(value);
            if (value != kKeptSymbol) {
              ASSERT_TRUE(encodes_as_plain(encoding, path, crlf, symbols, {}));
              continue;
            }
            ASSERT_TRUE(encodes_as_plain(encoding, path, crlf, symbols, {}));
            for (const char32_t kept : kKeptKinds) {
              ASSERT_TRUE(encodes_as_plain(encoding, path, crlf, symbols, std::u32string(1, kept)));
            }
          }
        }
      }
    }
  }
}

// Every symbol at every position of a transcription mostly of kept characters of two
// bytes, with letters of Latin-1 and signs of ASCII among them, which the vector path
// takes sixteen symbols at a time; for kKeptSymbol, with a kept character of each kind.
TEST(EncodingPaths, EverySymbolAmongKeptCharactersEncodesAsPlain) {
  std::mt19937 random(1253);
  std::uniform_int_distribution<int> roll(0, 9);
  std::uniform_int_distribution<char32_t> two_bytes(0x80, 0x7FF);
  constexpr std::size_t kLength = 90;
  std::string symbols;
  std::u32string kept;
  for (std::size_t k = 0; k < kLength; ++k) {
    const int kind = roll(random);
    symbols += kind < 6 ? kKeptSymbol : kind < 8 ? ' ' : kind < 9 ? '\xE4' : '\n';
    if (symbols.back() == kKeptSymbol) kept += two_bytes(random);
  }
  for (const CodecPath path : fast_paths()) {
    for (const bool crlf : {false, true}) {
      for (std::size_t position = 0; position < kLength; ++position) {
        const auto kept_before = static_cast<std::size_t>(std::count(
            symbols.begin(), symbols.begin() + static_cast<long>(position), kKeptSymbol));
        std::u32string kept_without = kept;
        if (symbols[position] == kKeptSymbol) kept_without.erase(kept_before, 1);
        for (int value = 0; value < 256; ++value) {
          std::string changed = symbols;
          changed[position] = static_cast<char>(value);
          if (value != kKeptSymbol) {
            ASSERT_TRUE(encodes_as_plain(Encoding::kUtf8, path, crlf, changed, kept_without));
            continue;
          }
          for (const char32_t kind : kKeptKinds) {
            std::u32string with = kept_without;
            with.insert(kept_before, 1, kind);
            ASSERT_TRUE(encodes_as_plain(Encoding::kUtf8, path, crlf, changed, with));
          }
        }
      }
    }
  }
}

// The reader's count of kept symbols against a count one by one, over every length up
// to past 255 blocks of sixteen, after which the count in a register is summed.
TEST(EncodingPaths, KeptSymbolsAreCountedAsOneByOne) {
  std::mt19937 random(255);
  std::uniform_int_distribution<int> roll(0, 3);
  // Nothing but kept symbols first, which would overflow a byte of the register.
  std::string symbols(16 * 256 + 5, kKeptSymbol);
  for (std::size_t k = 0; k < 16 * 255 + 40; ++k)
    symbols += roll(random) == 0 ? 'e' : roll(random) == 0 ? '\0' : kKeptSymbol;
  for (std::size_t length = 0; length <= symbols.size(); length += length < 300 ? 1 : 61) {
    for (const std::size_t start : {std::size_t{0}, std::size_t{7}}) {
      if (start > length) continue;
      const std::string_view part = std::string_view(symbols).substr(start, length - start);
      ASSERT_EQ(characters::count_kept_symbols(part.data(), part.size()),
                static_cast<std::size_t>(std::count(part.begin(), part.end(), kKeptSymbol)))
          << "from " << start << " to " << length;
    }
  }
}

// Random symbols of every byte, most of them ASCII, with kept characters of every kind,
// one too few now and then.
TEST(EncodingPaths, RandomSymbolsEncodeAsPlain) {
  std::mt19937 random(1252);
  std::uniform_int_distribution<int> length(0, 200);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> kept_kind(0, std::size(kKeptKinds) - 1);
  for (int round = 0; round < 4000; ++round) {
    std::string symbols;
    std::u32string kept;
    for (int k = length(random); k > 0; --k) {
      const int roll = byte(random);
      // Runs of kept characters and of letters beyond ASCII, as whole texts have them.
      const char symbol = roll < 96    ? 'e'
                          : roll < 128 ? '\x01'
                          : roll < 160 ? '\xE4'
                                       : static_cast<char>(byte(random));
      symbols += symbol;
      if (symbol == kKeptSymbol) kept += kKeptKinds[kept_kind(random)];
    }
    if (!kept.empty() && random() % 8 == 0) kept.pop_back();
    for (const Encoding encoding : kUnicodeEncodings) {
      for (const bool crlf : {false, true}) {
        for (const CodecPath path : fast_paths()) {
          ASSERT_TRUE(encodes_as_plain(encoding, path, crlf, symbols, kept)) << "round " << round;
        }
      }
    }
  }
}

// A transcription: ASCII, line feeds and glyph codes from 0xA0, which the byte shuffles
// write sixteen at a time, with now and then a symbol of another kind (0x80 to 0x9F,
// kKeptSymbol, the zero byte) among them, at every position of a block.
TEST(EncodingPaths, RunsOfLatin1LettersEncodeAsPlain) {
  std::mt19937 random(1900);
  std::uniform_int_distribution<int> length(0, 120);
  std::uniform_int_distribution<int> roll(0, 99);
  std::uniform_int_distribution<int> letter(0xA0, 0xFF);
  std::uniform_int_distribution<int> other(0x80, 0x9F);
  std::uniform_int_distribution<std::size_t> kept_kind(0, std::size(kKeptKinds) - 1);
  for (int round = 0; round < 6000; ++round) {
    std::string symbols;
    std::u32string kept;
    for (int k = length(random); k > 0; --k) {
      const int what = roll(random);
      const char symbol = what < 60           ? 'e'
                          : what < 66         ? '\n'
                          : what < 67         ? '\x7F'
                          : what < 98         ? static_cast<char>(letter(random))
                          : what < 99         ? static_cast<char>(other(random))
                          : random() % 2 == 0 ? '\0'
                                              : kKeptSymbol;
      symbols += symbol;
      if (symbol == kKeptSymbol) kept += kKeptKinds[kept_kind(random)];
    }
    for (const Encoding encoding : kUnicodeEncodings) {
      for (const bool crlf : {false, true}) {
        for (const CodecPath path : fast_paths()) {
          ASSERT_TRUE(encodes_as_plain(encoding, path, crlf, symbols, kept)) << "round " << round;
        }
      }
    }
  }
}

}  // namespace
}  // namespace scribora
