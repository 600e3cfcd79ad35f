// The text encodings: which one a text is read in, how its bytes become symbols and
// kept characters, and how those are written back.
#include "app/encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "decoding.h"
#include "test_support.h"

namespace scribora {
namespace {

using ::scribora::testing::decode_in_blocks;
using ::scribora::testing::Decoded;
using ::scribora::testing::same_bytes;
using ::scribora::testing::shown;
using ::scribora::testing::shown_characters;

// Checks how a text's encoding is detected, how its bytes are decoded into one-byte symbols plus a
// list of kept characters, and how both are encoded back. Expected bytes are either literals or
// built by `unicode_bytes` and `utf16_bytes`, which share no code with the codec, so an error in
// the codec cannot cancel itself out. In a `Decoded`, a character that Windows-1252 lacks stands
// as the symbol 0x01, and the n-th 0x01 belongs to the n-th kept character, so the two strings
// must be built and read together. Decoding goes through `decode_in_blocks`, whose optional last
// argument lists the offsets at which blocks end. The block tests hold each way of cutting a text
// against the same text decoded whole.
constexpr Encoding kUnicodeEncodings[] = {Encoding::kUtf8, Encoding::kUtf16LE, Encoding::kUtf16BE};
// Kept apart from the Unicode list because Windows-1252 has no bytes for most of the characters
// that the tests build with `unicode_bytes`; the block tests use this list with a text of its own
// for each encoding.
constexpr Encoding kEveryEncoding[] = {Encoding::kWindows1252, Encoding::kUtf8, Encoding::kUtf16LE,
                                       Encoding::kUtf16BE};

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

::testing::AssertionResult same_decoding(std::string_view input, const Decoded& got,
                                         const Decoded& want) {
  if (got == want) return ::testing::AssertionSuccess();
  // The kept characters are printed beside the symbols because ☃ and 東 both show as the symbol
  // 0x01, so two decodings can differ in the kept list alone.
  return ::testing::AssertionFailure()
         << "\n  input:        " << shown(input) << "\n  got symbols:  " << shown(got.symbols)
         << "  kept: " << shown_characters(got.kept) << "\n  want symbols: " << shown(want.symbols)
         << "  kept: " << shown_characters(want.kept) << "\n";
}

// Encodes a whole `Decoded` in one call, taking the kept characters from index 0. The encoder
// moves `next_kept` past each one it takes, so the final check fails when a case lists more kept
// characters than its symbols use, even if the bytes happen to match. The check is not fatal, and
// the bytes are returned either way.
std::string encode(Encoding encoding, const Decoded& decoded, bool crlf_line_ends = false) {
  std::string bytes;
  std::size_t next_kept = 0;
  Encoder(encoding, crlf_line_ends).encode(decoded.symbols, decoded.kept, next_kept, bytes);
  EXPECT_EQ(next_kept, decoded.kept.size()) << "symbols: " << shown(decoded.symbols);
  return bytes;
}

// Splits each unit into two bytes without looking at what it means: no byte order mark is added
// and lone surrogates pass through, which the tests of broken text depend on. U+20AC becomes AC 20
// in little endian and 20 AC in big endian.
std::string utf16_bytes(std::u16string_view units, bool big_endian) {
  std::string bytes;
  for (const char16_t unit : units) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

// The bytes of `text` in a Unicode `encoding`, written out here on their own so that
// the codec is checked against the encodings themselves.
std::string unicode_bytes(Encoding encoding, std::u32string_view text) {
  if (encoding == Encoding::kUtf8) {
    std::string bytes;
    for (const char32_t c : text) {
      // The limits are the first characters that need one more byte: 0x80, 0x800 and 0x10000.
      // Nothing here rejects surrogates or values above U+10FFFF, so callers must pass real
      // characters.
      if (c < 0x80) {
        bytes += static_cast<char>(c);
      } else if (c < 0x800) {
        // The shift binds tighter than the OR. For ä, U+00E4: 0xE4 >> 6 is 3, giving 0xC3, and the
        // low six bits are 0x24, giving 0xA4.
        bytes += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
      } else if (c < 0x10000) {
        // For €, U+20AC: the top four bits are 2, giving 0xE2, the middle six are 2, giving 0x82,
        // and the low six are 0x2C, giving 0xAC.
        bytes += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                  static_cast<char>(0x80 | (c & 0x3F))};
      } else {
        // For 😀, U+1F600: the groups of bits are 0, 0x1F, 0x18 and 0, giving F0 9F 98 80.
        bytes += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                  static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
      }
    }
    return bytes;
  }
  std::u16string units;
  for (const char32_t c : text) {
    if (c < 0x10000) {
      units += static_cast<char16_t>(c);
    } else {
      // A character from U+10000 up takes two units, each carrying ten bits of what is left after
      // subtracting 0x10000. For U+1F600 that is 0xF600: the upper bits 0x3D give 0xD83D and the
      // lower bits 0x200 give 0xDE00.
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  // Whatever is neither UTF-8 nor UTF-16BE comes out as UTF-16LE, so Windows-1252 must not be
  // passed in.
  return utf16_bytes(units, encoding == Encoding::kUtf16BE);
}

// ---------------------------------------------------------------------------
// Detection
// ---------------------------------------------------------------------------

struct DetectionCase {
  const char* name;
  // A std::string rather than a C string, since many rows contain zero bytes and would otherwise
  // end at the first of them.
  std::string start;
  Encoding encoding;
  // The number of bytes the mark itself takes, 3 in UTF-8 and 2 in UTF-16; 0 where the encoding
  // was found from the text.
  std::size_t bom_length;
};

// ASCII up to `size` bytes after `head`.
std::string filled(std::string head, std::size_t size) {
  // `size` counts the head too: a two-byte head filled to `window - 1` gives `window - 1` bytes in
  // all, so a byte appended next is number `window`. A head longer than `size` would be cut.
  head.resize(size, 'x');
  return head;
}

// Literals with zero bytes need the `s` suffix to keep what follows the zero. Some literals are
// split, as in "\xDF" "e", because a hex escape takes in every hex digit after it and would
// swallow the 'e'.
std::vector<DetectionCase> detection_cases() {
  using std::string_literals::operator""s;
  // The window is counted from the first byte that is zero or above 127, not from the start of the
  // text, so the rows with 1 MiB of ASCII in front still reach it. With `window - 1` bytes from
  // there, an appended 0xFF is the last byte looked at and rules out UTF-8; with `window` bytes it
  // lies outside and changes nothing.
  const std::size_t window = kDetectionWindow;
  // The rows on one in eight work out so: "ab" and 14 ideographs are 16 units, and from the first
  // zero byte, at offset 1, there are 16 odd offsets, of which two, 1 and 3, hold zero. That is
  // exactly one in eight, so the text is UTF-16LE. One more ideograph makes it two in 17, which is
  // too few, and the text falls back to Windows-1252.
  return {
      {"UTF-8 byte order mark", "\xEF\xBB\xBFM\xC3\xBCnchen", Encoding::kUtf8, 3},
      {"UTF-8 byte order mark before Windows-1252 bytes", "\xEF\xBB\xBFM\xFCnchen", Encoding::kUtf8,
       3},
      {"UTF-8 byte order mark alone", "\xEF\xBB\xBF", Encoding::kUtf8, 3},
      {"UTF-16LE byte order mark", "\xFF\xFEG\0r\0"s, Encoding::kUtf16LE, 2},
      {"UTF-16LE byte order mark alone", "\xFF\xFE", Encoding::kUtf16LE, 2},
      {"UTF-16BE byte order mark", "\xFE\xFF\0G\0r"s, Encoding::kUtf16BE, 2},
      {"UTF-16BE byte order mark alone", "\xFE\xFF", Encoding::kUtf16BE, 2},
      {"UTF-8 with a two-byte sequence", "Gr\xC3\xBC\xC3\x9F!", Encoding::kUtf8, 0},
      {"UTF-8 with a three-byte sequence", "5 \xE2\x82\xAC", Encoding::kUtf8, 0},
      {"UTF-8 with a four-byte sequence", "\xF0\x9F\x98\x80", Encoding::kUtf8, 0},
      {"UTF-8 with zero bytes at both parities and U+0001", "a\0\0\x01\xC3\xA4"s, Encoding::kUtf8,
       0},
      {"UTF-16LE without a byte order mark",
       utf16_bytes(u"Gr\u00FC\u00DFe aus M\u00FCnchen\n", false), Encoding::kUtf16LE, 0},
      {"UTF-16BE without a byte order mark",
       utf16_bytes(u"Gr\u00FC\u00DFe aus M\u00FCnchen\n", true), Encoding::kUtf16BE, 0},
      {"UTF-16LE of ASCII alone", utf16_bytes(u"Hallo\r\n", false), Encoding::kUtf16LE, 0},
      {"UTF-16LE that begins with a character beyond U+00FF", utf16_bytes(u"\u20ACuro", false),
       Encoding::kUtf16LE, 0},
      // Zero bytes at one in eight of the odd offsets from the first, and at fewer.
      {"UTF-16LE with zero bytes at one in eight odd offsets",
       utf16_bytes(u"ab" + std::u16string(14, u'\u4E2D'), false), Encoding::kUtf16LE, 0},
      {"UTF-16LE with zero bytes at fewer than one in eight",
       utf16_bytes(u"ab" + std::u16string(15, u'\u4E2D'), false), Encoding::kWindows1252, 0},
      {"UTF-16BE with zero bytes at fewer than one in eight",
       utf16_bytes(u"ab" + std::u16string(15, u'\u4E2D'), true), Encoding::kWindows1252, 0},
      {"UTF-16LE with a zero byte at an even offset (U+0100)", utf16_bytes(u"Hallo \u0100", false),
       Encoding::kWindows1252, 0},
      // Two bytes of ASCII are one character beyond U+00FF in UTF-16.
      {"UTF-16LE that begins with a low quotation mark", utf16_bytes(u"\u201EJa\u201C", false),
       Encoding::kUtf16LE, 0},
      {"UTF-16BE that begins with a low quotation mark", utf16_bytes(u"\u201EJa\u201C", true),
       Encoding::kUtf16BE, 0},
      // A line feed that is no UTF-16 line feed in that byte order.
      {"Windows-1252 with zero bytes at even offsets and a line feed", "\0a\0Alles\n"s,
       Encoding::kWindows1252, 0},
      {"Windows-1252 with a stray zero byte and an odd length", "x\0\n"s, Encoding::kWindows1252,
       0},
      // The window begins at offset 1, the zero byte after 'a', and ends between the
      // two bytes of the line feed.
      {"UTF-16LE whose window ends within a line feed",
       utf16_bytes(std::u16string(u"a").append(window / 2 - 1, u'b').append(u"\nx"), false),
       Encoding::kUtf16LE, 0},
      {"UTF-16LE with a line feed byte that is no line feed", utf16_bytes(u"Hallo\u0A00", false),
       Encoding::kWindows1252, 0},
      {"Windows-1252 with a stray zero byte after a line of ASCII", "Hallo Welt\0 Gru\xDF\n"s,
       Encoding::kWindows1252, 0},
      {"Windows-1252 with one stray zero byte",
       "Gr\xFC\xDF"
       "e aus M\xFCnchen\0 und noch eine Zeile\n"s,
       Encoding::kWindows1252, 0},
      {"Windows-1252 with a stray zero byte first",
       "\0Gr\xFC\xDF"
       "e aus M\xFCnchen\n"s,
       Encoding::kWindows1252, 0},
      {"UTF-8 with one stray zero byte",
       "Gr\xC3\xBC\xC3\x9F"
       "e\0 aus M\xC3\xBCnchen\n"s,
       Encoding::kUtf8, 0},
      {"an ASCII head of 1 MiB before the first umlaut",
       filled("", 1024 * 1024) + "gr\xC3\xBC\xC3\x9F"
                                 "e",
       Encoding::kUtf8, 0},
      {"an ASCII head, then an invalid byte within the window",
       filled("", 1024 * 1024) + filled("\xC3\xA4", window - 1) + "\xFF", Encoding::kWindows1252,
       0},
      {"an ASCII head, then an invalid byte just after the window",
       filled("", 1024 * 1024) + filled("\xC3\xA4", window) + "\xFF", Encoding::kUtf8, 0},
      {"ASCII only", "Hallo Welt\n", Encoding::kWindows1252, 0},
      {"empty", "", Encoding::kWindows1252, 0},
      {"Windows-1252 with umlauts", "M\xFCnchen, Gr\xFC\xDF!\n", Encoding::kWindows1252, 0},
      {"Windows-1252 bytes that look like a sequence, then one that breaks it", "\xC3\xA4\xE4 ",
       Encoding::kWindows1252, 0},
      {"an overlong form", "\xC3\xA4\xC0\x80", Encoding::kWindows1252, 0},
      {"a surrogate", "\xC3\xA4\xED\xA0\x80", Encoding::kWindows1252, 0},
      {"above U+10FFFF", "\xC3\xA4\xF4\x90\x80\x80", Encoding::kWindows1252, 0},
      {"a byte that never occurs in UTF-8", "\xC3\xA4\xF5", Encoding::kWindows1252, 0},
      {"a sequence cut by the end after a whole one", "\xC3\xA4 \xE2\x82", Encoding::kUtf8, 0},
      {"only a sequence cut by the end", "abc\xE2\x82", Encoding::kWindows1252, 0},
      {"a sequence cut exactly at the end of the window",
       filled("\xC3\xA4", window - 2) + "\xE2\x82\xAC", Encoding::kUtf8, 0},
      {"an invalid byte just after the window", filled("\xC3\xA4", window) + "\xFF",
       Encoding::kUtf8, 0},
      {"an invalid byte as the last of the window", filled("\xC3\xA4", window - 1) + "\xFF",
       Encoding::kWindows1252, 0},
      {"a sequence only after the window", filled("\xE4", window) + "\xC3\xA4",
       Encoding::kWindows1252, 0},
  };
}

// The rows with a byte order mark show that it decides on its own: one is followed by a byte that
// is invalid in UTF-8 and is still read as UTF-8.
TEST(EncodingDetection, FollowsTheRulesInOrder) {
  for (const DetectionCase& row : detection_cases()) {
    const DetectedEncoding detected = detect_encoding(row.start);
    // Names are compared instead of enum values so that a failure can be read. Only 40 bytes of
    // the text are shown, as some rows are longer than 1 MiB.
    EXPECT_EQ(encoding_name(detected.encoding), std::string(encoding_name(row.encoding)))
        << row.name << ": " << shown(row.start.substr(0, 40));
    EXPECT_EQ(detected.bom_length, row.bom_length) << row.name;
  }
}

// ---------------------------------------------------------------------------
// Windows-1252 bytes as Unicode characters
// ---------------------------------------------------------------------------

// The characters of the bytes 0x80 to 0x9F, as the WHATWG windows-1252 index lists
// them, with the control characters of the same number in its five holes.
constexpr char32_t kIndexFrom0x80[32] = {
    U'€', 0x81, U'‚', U'ƒ', U'„', U'…', U'†', U'‡', U'ˆ', U'‰', U'Š', U'‹', U'Œ', 0x8D, U'Ž', 0x8F,
    0x90, U'‘', U'’', U'“', U'”', U'•', U'–', U'—', U'˜', U'™', U'š', U'›', U'œ', 0x9D, U'ž', U'Ÿ',
};

char32_t character_of_byte(unsigned char byte) {
  // Only the 32 bytes from 0x80 to 0x9F differ from the character of the same number: 0x80 gives
  // U+20AC and 0x9F gives U+0178, while 0xE4 stays U+00E4.
  return byte >= 0x80 && byte < 0xA0 ? kIndexFrom0x80[byte - 0x80] : byte;
}

// Bytes and characters are written out by hand here, without `kIndexFrom0x80` or `unicode_bytes`,
// so a mistake in either of those cannot hide in this test.
TEST(EncodingTable, KnownCharactersOfBytes) {
  const struct {
    unsigned char byte;
    const char* utf8;
    const char16_t* utf16;
  } rows[] = {
      {0x80, "\xE2\x82\xAC", u"\u20AC"},
      {0x81, "\xC2\x81", u"\x0081"},
      {0x8D, "\xC2\x8D", u"\x008D"},
      {0x8F, "\xC2\x8F", u"\x008F"},
      {0x90, "\xC2\x90", u"\x0090"},
      {0x9D, "\xC2\x9D", u"\x009D"},
      {0x84, "\xE2\x80\x9E", u"\u201E"},
      {0x99, "\xE2\x84\xA2", u"\u2122"},
      {0x9F, "\xC5\xB8", u"\u0178"},
      {0xA0, "\xC2\xA0", u"\u00A0"},
      {0xDF, "\xC3\x9F", u"\u00DF"},
      {0xFF, "\xC3\xBF", u"\u00FF"},
      {0x41, "A", u"A"},
  };
  for (const auto& row : rows) {
    // The kept list is empty even for 0x81, 0x8D, 0x8F, 0x90 and 0x9D: the control characters of
    // those numbers have a symbol of their own and must not turn into 0x01.
    const Decoded symbol{std::string(1, static_cast<char>(row.byte)), {}};
    // Held as std::string because most UTF-16 texts here contain a zero byte: 'A' is 41 00 in
    // little endian.
    const std::string utf16le = utf16_bytes(row.utf16, false);
    const std::string utf16be = utf16_bytes(row.utf16, true);
    EXPECT_TRUE(same_bytes(symbol.symbols, encode(Encoding::kUtf8, symbol), row.utf8));
    EXPECT_TRUE(same_bytes(symbol.symbols, encode(Encoding::kUtf16LE, symbol), utf16le));
    EXPECT_TRUE(same_bytes(symbol.symbols, encode(Encoding::kUtf16BE, symbol), utf16be));
    EXPECT_TRUE(same_decoding(row.utf8, decode_in_blocks(Encoding::kUtf8, row.utf8), symbol));
    EXPECT_TRUE(same_decoding(utf16le, decode_in_blocks(Encoding::kUtf16LE, utf16le), symbol));
    EXPECT_TRUE(same_decoding(utf16be, decode_in_blocks(Encoding::kUtf16BE, utf16be), symbol));
  }
}

// Every byte from 0x01 to 0xFF is written as its character and read back as itself;
// 0x01 is the kept character U+0001 in the Unicode encodings.
TEST(EncodingTable, EveryByteThroughEachUnicodeEncodingAndBack) {
  for (const Encoding encoding : kUnicodeEncodings) {
    Decoded all_bytes;
    std::u32string all_characters;
    // Starts at 1 because zero does not come back as itself: U+0000 is read as the symbol 0x01
    // with U+0000 kept.
    for (int byte = 1; byte < 256; ++byte) {
      const char32_t character = character_of_byte(static_cast<unsigned char>(byte));
      const Decoded symbol{std::string(1, static_cast<char>(byte)),
                           byte == 1 ? std::u32string(1, 1) : std::u32string()};
      const std::string bytes = unicode_bytes(encoding, std::u32string(1, character));
      EXPECT_TRUE(same_bytes(symbol.symbols, encode(encoding, symbol), bytes))
          << encoding_name(encoding);
      EXPECT_TRUE(same_decoding(bytes, decode_in_blocks(encoding, bytes), symbol))
          << encoding_name(encoding);
      // The same 255 characters are gathered into one text, so that each is also checked with
      // neighbours around it. Only the first adds a kept character.
      all_bytes.symbols += symbol.symbols;
      all_bytes.kept += symbol.kept;
      all_characters += character;
    }
    const std::string bytes = unicode_bytes(encoding, all_characters);
    EXPECT_TRUE(same_bytes(all_bytes.symbols, encode(encoding, all_bytes), bytes))
        << encoding_name(encoding);
    EXPECT_TRUE(same_decoding(bytes, decode_in_blocks(encoding, bytes), all_bytes))
        << encoding_name(encoding);
  }
}

// The zero byte and 0x01 are kept as U+0000 and U+0001, as in the Unicode encodings.
TEST(EncodingTable, Windows1252PassesEveryByteButTwoAsItIs) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte)
    every_byte += static_cast<char>(byte);
  std::string symbols = every_byte;
  // Only the zero byte changes its symbol. The byte 0x01 already equals the symbol for a kept
  // character, but it still needs its entry in the kept list.
  symbols[0] = kKeptSymbol;
  // The braces make a list of two characters, U+0000 and U+0001, in the order of their bytes.
  const Decoded want{symbols, {0, 1}};
  // One cut at offset 100 makes two blocks, so the bytes above 127 all arrive in the second.
  const Decoded decoded = decode_in_blocks(Encoding::kWindows1252, every_byte, {100});
  EXPECT_TRUE(same_decoding(every_byte, decoded, want));
  EXPECT_TRUE(same_bytes(symbols, encode(Encoding::kWindows1252, want), every_byte));
  // In a line of 20 bytes, 0 and 7 are the ends of the first eight, 8 begins the second eight, and
  // 19 is the last of the four left over after 16.
  for (const std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{19}}) {
    std::string zeros(20, 'x');
    zeros[at] = '\0';
    std::string zeros_kept = zeros;
    zeros_kept[at] = kKeptSymbol;
    EXPECT_TRUE(same_decoding(zeros, decode_in_blocks(Encoding::kWindows1252, zeros),
                              {zeros_kept, std::u32string(1, 0)}));
    // CR LF is switched on although the line has no line feed, and the bytes must come back
    // unchanged.
    EXPECT_TRUE(same_bytes(zeros_kept,
                           encode(Encoding::kWindows1252, {zeros_kept, std::u32string(1, 0)}, true),
                           zeros));
  }
}

// ---------------------------------------------------------------------------
// Characters outside Windows-1252
// ---------------------------------------------------------------------------

struct KeptCase {
  // Both character strings end at their first U+0000, so that character cannot be a row here;
  // other tests cover it.
  const char32_t* text;
  const char* symbols;
  const char32_t* kept;
};

// A character is kept once however many bytes or units it takes, so 😀 is one 0x01 and one kept
// character. In "Żyło", Ż and ł give 0x01 while y and o stay, so the symbols are 01 y 01 o and the
// kept list is Żł.
constexpr KeptCase kKeptCases[] = {
    {U"Żyło", "\x01y\x01o", U"Żł"},
    {U"東京都", "\x01\x01\x01", U"東京都"},
    {U"☃ Schnee ☃\n", "\x01 Schnee \x01\n", U"☃☃"},
    {U"o☃u", "o\x01u", U"☃"},
    {U"Hallo 😀\n", "Hallo \x01\n", U"😀"},
    {U"😀😀ä", "\x01\x01\xE4", U"😀😀"},
    {U"x\x01y", "x\x01y", U"\x01"},
    {U"\x80\x9F", "\x01\x01", U"\x80\x9F"},  // C1 controls whose bytes are € and Ÿ
    {U"\xFEFFo\xFFFD", "\x01o\x01", U"\xFEFF\xFFFD"},
    {U"n\x0308", "n\x01", U"\x0308"},  // a diaeresis after a consonant
    {U"\x0308o", "\x01o", U"\x0308"},
    {U"\xE4\x0308", "\xE4\x01", U"\x0308"},  // after a letter that has one already
};

// Each row must survive both ways. A letter and a diaeresis that combine are therefore not among
// the rows, because they are written back as one character.
TEST(EncodingKept, CharactersOutsideWindows1252AreKeptAndWrittenBack) {
  for (const Encoding encoding : kUnicodeEncodings) {
    for (const KeptCase& row : kKeptCases) {
      const std::string bytes = unicode_bytes(encoding, row.text);
      const Decoded want{row.symbols, row.kept};
      EXPECT_TRUE(same_decoding(bytes, decode_in_blocks(encoding, bytes), want))
          << encoding_name(encoding);
      EXPECT_TRUE(same_bytes(row.symbols, encode(encoding, want), bytes))
          << encoding_name(encoding);
    }
  }
}

TEST(EncodingKept, KeptCharactersAreTakenInOrderAcrossCalls) {
  const Encoder encoder(Encoding::kUtf8, false);
  const std::u32string kept = U"☃Ł";
  // The caller owns this index and passes it on from call to call: the first line takes ☃ and
  // leaves 1, the second takes Ł and leaves 2. `bytes` is appended to, so it ends up holding both
  // lines.
  std::size_t next_kept = 0;
  std::string bytes;
  encoder.encode("a\x01\n", kept, next_kept, bytes);
  EXPECT_EQ(next_kept, 1u);
  encoder.encode("\x01y\n", kept, next_kept, bytes);
  EXPECT_EQ(next_kept, 2u);
  EXPECT_TRUE(same_bytes("a\x01\n\x01y\n", bytes, "a\xE2\x98\x83\n\xC5\x81y\n"));
}

TEST(EncodingKept, MissingOrBrokenKeptCharactersAreWrittenAsReplacements) {
  const struct {
    Encoding encoding;
    const char* want;
  } rows[] = {
      {Encoding::kUtf8, "\xE2\x98\x83\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {Encoding::kUtf16LE, "\x03\x26\xFD\xFF\xFD\xFF\xFD\xFF"},
  };
  // Four symbols meet three kept characters: a valid one, a surrogate and a value above U+10FFFF.
  // The last two cannot be written and become U+FFFD, and so does the fourth symbol, for which
  // nothing is left.
  const std::u32string kept = {U'☃', 0xD800, 0x110000};
  for (const auto& row : rows) {
    std::size_t next_kept = 0;
    std::string bytes;
    Encoder(row.encoding, false).encode("\x01\x01\x01\x01", kept, next_kept, bytes);
    EXPECT_TRUE(same_bytes("\x01\x01\x01\x01", bytes, row.want)) << encoding_name(row.encoding);
    // A kept character that cannot be written still counts as taken, or later symbols would be
    // paired with the wrong ones. Past the end of the list the index stays at its size.
    EXPECT_EQ(next_kept, 3u);
  }
}

// ---------------------------------------------------------------------------
// Decomposed umlauts
// ---------------------------------------------------------------------------

constexpr struct {
  char base;
  // One Windows-1252 byte, as a string so that it can be joined to the text around it. Ÿ is 0x9F,
  // away from the other capitals, which lie from 0xC4 to 0xDC.
  const char* letter;
} kDecomposedUmlauts[] = {
    {'a', "\xE4"}, {'e', "\xEB"}, {'i', "\xEF"}, {'o', "\xF6"}, {'u', "\xFC"}, {'y', "\xFF"},
    {'A', "\xC4"}, {'E', "\xCB"}, {'I', "\xCF"}, {'O', "\xD6"}, {'U', "\xDC"}, {'Y', "\x9F"},
};

// Only reading is checked, because the two spellings of ä give the same symbol and the text would
// be written back with the single character U+00E4.
TEST(EncodingDiaeresis, ALetterAndACombiningDiaeresisBecomeOneLetter) {
  for (const Encoding encoding : kUnicodeEncodings) {
    for (const auto& row : kDecomposedUmlauts) {
      const std::u32string text = {U'x', static_cast<char32_t>(row.base), 0x0308, U'x'};
      const std::string bytes = unicode_bytes(encoding, text);
      const Decoded want{std::string("x") + row.letter + "x", {}};
      EXPECT_TRUE(same_decoding(bytes, decode_in_blocks(encoding, bytes), want))
          << encoding_name(encoding);
      // A block may end between the letter and the diaeresis.
      const std::size_t diaeresis_start = unicode_bytes(encoding, text.substr(0, 2)).size();
      // The letter at the end of a block is not settled until the next block shows whether a
      // diaeresis follows; a decoder that forgot it there would give the letter and a kept U+0308
      // instead.
      EXPECT_TRUE(same_decoding(bytes, decode_in_blocks(encoding, bytes, {diaeresis_start}), want))
          << encoding_name(encoding) << ", split before the diaeresis";
    }
  }
}

// ---------------------------------------------------------------------------
// Bytes that are no character
// ---------------------------------------------------------------------------

TEST(EncodingUtf8, BytesOutsideValidSequencesAreTheirWindows1252Symbols) {
  // In UTF-8 each byte of a broken sequence stands for itself and decoding resumes at the next
  // byte, so a valid sequence right after a stray lead is still found. U+FFFD is not used here,
  // unlike in UTF-16.
  const struct {
    const char* bytes;
    const char* symbols;
  } rows[] = {
      {"\x80", "\x80"},  // a lone continuation byte
      {"x\xBFy", "x\xBFy"},
      {"\xE2\x82x", "\xE2\x82x"},          // a sequence cut in the middle of the text
      {"x\xF0\x9F\x98", "x\xF0\x9F\x98"},  // and at its end
      {"\xC3", "\xC3"},
      {"\xC0\x80", "\xC0\x80"},  // overlong forms
      {"\xC1\xBF", "\xC1\xBF"},
      {"\xE0\x80\x80", "\xE0\x80\x80"},
      {"\xF0\x80\x80\x80", "\xF0\x80\x80\x80"},
      {"\xED\xA0\x80", "\xED\xA0\x80"},  // surrogates
      {"\xED\xBF\xBF", "\xED\xBF\xBF"},
      {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},  // above U+10FFFF
      {"\xF5\xF8\xFB\xFE\xFF", "\xF5\xF8\xFB\xFE\xFF"},
      {"\xE4\xC3\xA4", "\xE4\xE4"},  // a Windows-1252 byte, then a sequence
      {"\xC3\xC3\xA4", "\xC3\xE4"},  // a lead whose sequence another lead breaks
      {"\xED\x9F\xBF", "\x01"},      // U+D7FF, the last character before them
  };
  for (const auto& row : rows) {
    // Reading alone is checked, since the way back gives other bytes: a lone 0x80 becomes the
    // symbol of €, which UTF-8 writes as E2 82 AC.
    const Decoded decoded = decode_in_blocks(Encoding::kUtf8, row.bytes);
    EXPECT_TRUE(same_bytes(row.bytes, decoded.symbols, row.symbols));
  }
}

TEST(EncodingUtf16, UnpairedSurrogatesAndAnOddLastByteAreReplaced) {
  using std::string_literals::operator""s;
  const struct {
    std::u16string units;
    // Adds half a unit after the text. It gives one U+FFFD of its own, so a high surrogate
    // followed by it yields two replacements, not one.
    bool odd_last_byte;
    // One row splits this literal after \x01, since "\x01b" would be read as the single byte 0x1B.
    std::string symbols;
    std::u32string kept;
  } rows[] = {
      {{u'a', 0xD83D}, false, "a\x01", U"\xFFFD"},  // a high surrogate at the end
      {{0xD83D, u'x'}, false, "\x01x", U"\xFFFD"},
      {{0xDE00, u'x'}, false, "\x01x", U"\xFFFD"},  // a low surrogate alone
      {{0xDE00, 0xD83D}, false, "\x01\x01", U"\xFFFD\xFFFD"},
      {{0xD83D, 0xD83D, 0xDE00}, false, "\x01\x01", U"\xFFFD😀"},
      {{0xD83D, 0xDE00}, false, "\x01", U"😀"},
      {{u'a'}, true, "a\x01", U"\xFFFD"},
      {{0xD83D}, true, "\x01\x01", U"\xFFFD\xFFFD"},
      {{}, true, "\x01", U"\xFFFD"},
      {{u'a', 0, u'b'},
       false,
       "a\x01"
       "b",
       std::u32string(1, 0)},  // U+0000 is kept
  };
  for (const bool big_endian : {false, true}) {
    const Encoding encoding = big_endian ? Encoding::kUtf16BE : Encoding::kUtf16LE;
    for (const auto& row : rows) {
      std::string bytes = utf16_bytes(row.units, big_endian);
      // Added after the units are in their byte order, so it is the last byte in both encodings.
      if (row.odd_last_byte) bytes += 'z';
      const Decoded want{row.symbols, row.kept};
      EXPECT_TRUE(same_decoding(bytes, decode_in_blocks(encoding, bytes), want))
          << encoding_name(encoding);
    }
  }
}

// ---------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------

// A short text with a character of each length, a diaeresis, broken bytes and a cut end.
std::string blocks_text(Encoding encoding) {
  const std::u32string text = U"Grüße a\x0308 €\n😀 Łx";
  switch (encoding) {
    case Encoding::kWindows1252:
      return "M\xFCnchen, Gr\xFC\xDF! \x80\n\x01x";
    case Encoding::kUtf8:
      // The broken tail holds a byte that never occurs in UTF-8, a lead followed by another lead,
      // a sequence broken off by 'x', and a four-byte sequence that lacks its last byte when the
      // text ends.
      return unicode_bytes(encoding, text) + "\xFF\xC3\xE2\x82x\xF0\x9F\x98";
    case Encoding::kUtf16LE:
    case Encoding::kUtf16BE:
      // The tail is a low surrogate alone, an 'a', and a high surrogate followed by half a unit,
      // so both a pending surrogate and a pending byte meet the end of the text.
      return unicode_bytes(encoding, text) +
             utf16_bytes(std::u16string{0xDE00, u'a', 0xD83D}, encoding == Encoding::kUtf16BE) +
             "z";
  }
  // Gives every path a value; each encoding in `kEveryEncoding` has returned above.
  return "";
}

TEST(EncodingBlocks, EveryWayOfCuttingIntoThreeBlocksGivesTheSameAsOne) {
  for (const Encoding encoding : kEveryEncoding) {
    const std::string bytes = blocks_text(encoding);
    const Decoded whole = decode_in_blocks(encoding, bytes);
    for (std::size_t first_end = 0; first_end <= bytes.size(); ++first_end) {
      // Starting at `first_end` lets the middle block be empty, and the first and last blocks can
      // be empty too. A text of 19 bytes, as the Windows-1252 one is, gives 20 * 21 / 2 = 210 ways
      // of cutting.
      for (std::size_t second_end = first_end; second_end <= bytes.size(); ++second_end) {
        EXPECT_TRUE(
            same_decoding(bytes, decode_in_blocks(encoding, bytes, {first_end, second_end}), whole))
            << encoding_name(encoding) << ", blocks ending at " << first_end << " and "
            << second_end;
      }
    }
  }
}

TEST(EncodingBlocks, ByteByByteGivesTheSameAsOne) {
  for (const Encoding encoding : kEveryEncoding) {
    const std::string bytes = blocks_text(encoding);
    std::vector<std::size_t> every_byte;
    // Cuts after each byte but the last, where the text ends anyway. A four-byte sequence is then
    // spread over four blocks, which three blocks cannot do.
    for (std::size_t end = 1; end < bytes.size(); ++end)
      every_byte.push_back(end);
    EXPECT_TRUE(same_decoding(bytes, decode_in_blocks(encoding, bytes, every_byte),
                              decode_in_blocks(encoding, bytes)))
        << encoding_name(encoding);
  }
}

// ---------------------------------------------------------------------------
// Runs of ASCII and the symbols that end them
// ---------------------------------------------------------------------------

// ASCII is copied in runs; each character that ends a run is put at every position of
// a line longer than two words of eight bytes.
TEST(EncodingRuns, ACharacterThatEndsARunAtEveryPosition) {
  const struct {
    char32_t character;
    char symbol;
    // Whether the character goes to the kept list; `symbol` is then 0x01.
    bool kept;
  } enders[] = {
      {U'\x01', '\x01', true}, {U'\0', '\x01', true}, {U'ä', '\xE4', false},
      {U'€', '\x80', false},   {U'☃', '\x01', true},  {U'\n', '\n', false},
  };
  // Two words of eight and four symbols over, so the positions 0 to 15 fall within the words and
  // 16 to 19 in the rest.
  constexpr std::size_t kLength = 20;
  for (const Encoding encoding : kUnicodeEncodings) {
    for (const auto& ender : enders) {
      for (std::size_t position = 0; position < kLength; ++position) {
        std::u32string text(kLength, U'x');
        text[position] = ender.character;
        Decoded want{std::string(kLength, 'x'), {}};
        want.symbols[position] = ender.symbol;
        // Built from a count and a character because U+0000 in a literal would end the string.
        if (ender.kept) want.kept = std::u32string(1, ender.character);
        const std::string bytes = unicode_bytes(encoding, text);
        EXPECT_TRUE(same_decoding(bytes, decode_in_blocks(encoding, bytes), want))
            << encoding_name(encoding) << ", at " << position;
        std::u32string written = text;
        // With CR LF on, only the line feed grows the text: at position 3 the CR goes to 3 and the
        // line feed moves to 4, making 21 characters.
        if (ender.character == U'\n') written.insert(position, 1, U'\r');
        EXPECT_TRUE(same_bytes(want.symbols, encode(encoding, want, true),
                               unicode_bytes(encoding, written)))
            << encoding_name(encoding) << ", at " << position;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Line ends
// ---------------------------------------------------------------------------

TEST(EncodingLineEnds, CrLfInEveryEncoding) {
  using std::string_literals::operator""s;
  // Two line feeds in a row make an empty line, and the last line has no line feed, so no line end
  // may be added after 'x'.
  const Decoded unicode_lines{"eine Zeile mit \xE4\n\x01\n\nx", U"☃"};
  const struct {
    Encoding encoding;
    std::string lf;
    std::string crlf;
  } rows[] = {
      {Encoding::kWindows1252, "eine Zeile mit \xE4\n\x01\n\nx",
       "eine Zeile mit \xE4\r\n\x01\r\n\r\nx"},
      {Encoding::kUtf8, "eine Zeile mit \xC3\xA4\n\xE2\x98\x83\n\nx",
       "eine Zeile mit \xC3\xA4\r\n\xE2\x98\x83\r\n\r\nx"},
      {Encoding::kUtf16LE, utf16_bytes(u"eine Zeile mit ä\n☃\n\nx", false),
       utf16_bytes(u"eine Zeile mit ä\r\n☃\r\n\r\nx", false)},
      {Encoding::kUtf16BE, utf16_bytes(u"eine Zeile mit ä\n☃\n\nx", true),
       utf16_bytes(u"eine Zeile mit ä\r\n☃\r\n\r\nx", true)},
  };
  // Checks the helper itself against literal bytes, as the UTF-16 rows above take their expected
  // line ends from it.
  EXPECT_EQ(utf16_bytes(u"\r\n", false), "\x0D\0\x0A\0"s);
  EXPECT_EQ(utf16_bytes(u"\r\n", true), "\0\x0D\0\x0A"s);
  for (const auto& row : rows) {
    // A Windows-1252 text keeps only U+0000 and U+0001.
    const Decoded lines = row.encoding == Encoding::kWindows1252
                              ? Decoded{unicode_lines.symbols, U"\x01"}
                              : unicode_lines;
    EXPECT_TRUE(same_bytes(lines.symbols, encode(row.encoding, lines, false), row.lf))
        << encoding_name(row.encoding);
    EXPECT_TRUE(same_bytes(lines.symbols, encode(row.encoding, lines, true), row.crlf))
        << encoding_name(row.encoding) << " with CR LF";
  }
}

}  // namespace
}  // namespace scribora
