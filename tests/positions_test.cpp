// The candidate scan: the tests on sixteen symbols at once, in both of their forms,
// and the visits that the marks of a padded line lead to.
#include "engine/fast/positions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "engine/fast/candidates.h"
#include "engine/text/padded_line.h"

namespace scribora::engine {
namespace {

constexpr unsigned kSeed = 20261218;

// Sixteen symbols and the sixteen to compare them with, as plain bytes.
struct SixteenPair {
  unsigned char first[16];
  unsigned char second[16];
};

// Seeded pairs: all 256 byte values, with many bytes equal in both halves and many
// near the ends of the ranges tested below.
std::vector<SixteenPair> generated_pairs() {
  std::mt19937 random(kSeed);
  const unsigned char edges[] = {0x00, 0x01, '0', '9',  'A',  'Z',  'a',
                                 'z',  '`',  '{', 0x7F, 0x80, 0xFE, 0xFF};
  std::vector<SixteenPair> pairs(20000);
  for (SixteenPair& pair : pairs) {
    for (int i = 0; i < 16; ++i) {
      const unsigned kind = random() % 4;
      pair.first[i] =
          kind == 0 ? edges[random() % sizeof edges] : static_cast<unsigned char>(random());
      pair.second[i] = random() % 2 == 0 ? pair.first[i] : static_cast<unsigned char>(random());
    }
  }
  return pairs;
}

// What each test gives, worked out one byte at a time.
unsigned equal_bytes(const SixteenPair& pair) {
  unsigned marks = 0;
  for (int i = 0; i < 16; ++i)
    marks |= unsigned{pair.first[i] == pair.second[i]} << i;
  return marks;
}

unsigned bytes_above_ascii(const SixteenPair& pair) {
  unsigned marks = 0;
  for (int i = 0; i < 16; ++i)
    marks |= unsigned{pair.first[i] > 127} << i;
  return marks;
}

unsigned bytes_in_range(const SixteenPair& pair, char low, char high) {
  unsigned marks = 0;
  for (int i = 0; i < 16; ++i)
    marks |= unsigned{pair.first[i] >= low && pair.first[i] <= high} << i;
  return marks;
}

// Checks one form of the tests against the byte-by-byte results.
template <class Sixteen, class Load, class Equal, class AboveAscii, class InRange>
void expect_byte_results(Load load, Equal equal, AboveAscii above_ascii, InRange in_range) {
  const struct {
    char low;
    char high;
  } ranges[] = {{'a', 'z'}, {'A', 'Z'}, {'0', '9'}};
  for (const SixteenPair& pair : generated_pairs()) {
    const Sixteen first = load(reinterpret_cast<const char*>(pair.first));
    const Sixteen second = load(reinterpret_cast<const char*>(pair.second));
    ASSERT_EQ(equal(first, second), equal_bytes(pair));
    ASSERT_EQ(above_ascii(first), bytes_above_ascii(pair));
    for (const auto& range : ranges)
      ASSERT_EQ(in_range(first, range.low, range.high), bytes_in_range(pair, range.low, range.high))
          << range.low << "-" << range.high;
  }
}

TEST(Sixteen, InWordsGivesWhatEachByteGives) {
  expect_byte_results<in_words::Sixteen>(in_words::load, in_words::equal, in_words::above_ascii,
                                         in_words::in_range);
}

TEST(Sixteen, InARegisterGivesWhatEachByteGives) {
#if SCRIBORA_SIXTEEN_IN_A_REGISTER
  expect_byte_results<in_register::Sixteen>(in_register::load, in_register::equal,
                                            in_register::above_ascii, in_register::in_range);
#else
  GTEST_SKIP() << "this machine has no sixteen-byte register for the scan";
#endif
}

// Sixteen plain bytes, the first in lane 0.
using Bytes = std::array<unsigned char, 16>;

// 256 times sixteen bytes in which every byte value stands in every lane once: lane i of
// the v-th holds 16 * (v % 16) + (i + v / 16) % 16.
std::vector<Bytes> every_value_in_every_lane() {
  std::vector<Bytes> all(256);
  for (unsigned v = 0; v < 256; ++v) {
    for (unsigned lane = 0; lane < 16; ++lane)
      all[v][lane] = static_cast<unsigned char>(16 * (v % 16) + (lane + v / 16) % 16);
  }
  return all;
}

std::string hex(unsigned byte) {
  const char digits[] = "0123456789ABCDEF";
  return {'0', 'x', digits[byte >> 4 & 0xF], digits[byte & 0xF]};
}

// Success when the marks agree; otherwise the first lane where they differ, and its byte.
::testing::AssertionResult same_marks(const Bytes& bytes, unsigned got, unsigned want) {
  for (unsigned lane = 0; lane < 16; ++lane) {
    if ((got >> lane & 1) != (want >> lane & 1)) {
      return ::testing::AssertionFailure()
             << "byte " << hex(bytes[lane]) << " in lane " << lane << ": got " << (got >> lane & 1)
             << ", want " << (want >> lane & 1);
    }
  }
  return ::testing::AssertionSuccess();
}

template <class Holds>
unsigned marks_where(const Bytes& bytes, Holds holds) {
  unsigned marks = 0;
  for (unsigned lane = 0; lane < 16; ++lane)
    marks |= unsigned{holds(bytes[lane])} << lane;
  return marks;
}

// The tests on plain bytes, as each form of them gives them: byte by byte, in two
// words, in a register.
struct ByteByByte {
  static Bytes every_byte(unsigned char symbol) {
    Bytes bytes;
    bytes.fill(symbol);
    return bytes;
  }
  static unsigned equal(const Bytes& bytes, unsigned char symbol) {
    return marks_where(bytes, [&](unsigned char byte) { return byte == symbol; });
  }
  static unsigned above_ascii(const Bytes& bytes) {
    return marks_where(bytes, [](unsigned char byte) { return byte > 127; });
  }
  static unsigned in_range(const Bytes& bytes, char low, char high) {
    return marks_where(bytes, [&](unsigned char byte) { return byte >= low && byte <= high; });
  }
  static Bytes with_bit_in_range(Bytes bytes, char low, char high, char bit) {
    for (unsigned char& byte : bytes) {
      if (byte >= low && byte <= high) byte |= static_cast<unsigned char>(bit);
    }
    return bytes;
  }
};

struct InWords {
  static in_words::Sixteen load(const Bytes& bytes) {
    return in_words::load(reinterpret_cast<const char*>(bytes.data()));
  }
  static Bytes every_byte(unsigned char symbol) {
    const in_words::Sixteen sixteen = in_words::every_byte(static_cast<char>(symbol));
    Bytes bytes;
    for (unsigned lane = 0; lane < 16; ++lane)
      bytes[lane] =
          static_cast<unsigned char>((lane < 8 ? sixteen.low : sixteen.high) >> (8 * (lane % 8)));
    return bytes;
  }
  static unsigned equal(const Bytes& bytes, unsigned char symbol) {
    return in_words::equal(load(bytes), in_words::every_byte(static_cast<char>(symbol)));
  }
  static unsigned above_ascii(const Bytes& bytes) { return in_words::above_ascii(load(bytes)); }
  static unsigned in_range(const Bytes& bytes, char low, char high) {
    return in_words::in_range(load(bytes), low, high);
  }
  static Bytes with_bit_in_range(const Bytes& bytes, char low, char high, char bit) {
    Bytes stored;
    in_words::store(reinterpret_cast<char*>(stored.data()),
                    in_words::with_bit_in_range(load(bytes), low, high, bit));
    return stored;
  }
};

#if SCRIBORA_SIXTEEN_IN_A_REGISTER
struct InRegister {
  static in_register::Sixteen load(const Bytes& bytes) {
    return in_register::load(reinterpret_cast<const char*>(bytes.data()));
  }
  static Bytes every_byte(unsigned char symbol) {
    Bytes bytes;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes.data()),
                     in_register::every_byte(static_cast<char>(symbol)));
    return bytes;
  }
  static unsigned equal(const Bytes& bytes, unsigned char symbol) {
    return in_register::equal(load(bytes), in_register::every_byte(static_cast<char>(symbol)));
  }
  static unsigned above_ascii(const Bytes& bytes) { return in_register::above_ascii(load(bytes)); }
  static unsigned in_range(const Bytes& bytes, char low, char high) {
    return in_register::in_range(load(bytes), low, high);
  }
  static Bytes with_bit_in_range(const Bytes& bytes, char low, char high, char bit) {
    Bytes stored;
    in_register::store(reinterpret_cast<char*>(stored.data()),
                       in_register::with_bit_in_range(load(bytes), low, high, bit));
    return stored;
  }
};
#endif

// Holds `Form` to `Reference` on every byte value in every lane, for every symbol and
// every range of ASCII bytes.
template <class Form, class Reference>
void expect_same_on_every_byte() {
  for (unsigned symbol = 0; symbol < 256; ++symbol) {
    const Bytes got = Form::every_byte(static_cast<unsigned char>(symbol));
    const Bytes want = Reference::every_byte(static_cast<unsigned char>(symbol));
    for (unsigned lane = 0; lane < 16; ++lane)
      ASSERT_EQ(hex(got[lane]), hex(want[lane]))
          << "every_byte(" << hex(symbol) << "), lane " << lane;
  }
  for (const Bytes& bytes : every_value_in_every_lane()) {
    ASSERT_TRUE(same_marks(bytes, Form::above_ascii(bytes), Reference::above_ascii(bytes)))
        << "above_ascii";
    for (unsigned symbol = 0; symbol < 256; ++symbol) {
      const auto byte = static_cast<unsigned char>(symbol);
      ASSERT_TRUE(same_marks(bytes, Form::equal(bytes, byte), Reference::equal(bytes, byte)))
          << "equal to every_byte(" << hex(symbol) << ")";
    }
    for (unsigned low = 0; low < 128; ++low) {
      for (unsigned high = low; high < 128; ++high) {
        const auto from = static_cast<char>(low), to = static_cast<char>(high);
        ASSERT_TRUE(same_marks(bytes, Form::in_range(bytes, from, to),
                               Reference::in_range(bytes, from, to)))
            << "in_range from " << hex(low) << " to " << hex(high);
        ASSERT_EQ(Form::with_bit_in_range(bytes, from, to, 0x20),
                  Reference::with_bit_in_range(bytes, from, to, 0x20))
            << "with_bit_in_range from " << hex(low) << " to " << hex(high);
      }
    }
    for (unsigned bit = 1; bit < 0x80; bit <<= 1) {
      const auto one = static_cast<char>(bit);
      ASSERT_EQ(Form::with_bit_in_range(bytes, 'A', 'Z', one),
                Reference::with_bit_in_range(bytes, 'A', 'Z', one))
          << "with_bit_in_range of bit " << hex(bit);
    }
  }
}

TEST(Sixteen, InWordsGivesWhatEachByteGivesForEveryValueInEveryLane) {
  expect_same_on_every_byte<InWords, ByteByByte>();
}

TEST(Sixteen, InARegisterGivesWhatTheWordsGiveForEveryValueInEveryLane) {
#if SCRIBORA_SIXTEEN_IN_A_REGISTER
  expect_same_on_every_byte<InRegister, InWords>();
#else
  GTEST_SKIP() << "this machine has no sixteen-byte register for the scan";
#endif
}

constexpr SymbolSet kAeAndUmlaut{"ae\xE4"};

TEST(Sixteen, MembersOfASetAreMarked) {
  const char symbols[] = "abe\xE4z \xE4\xE4 eaE\xC4xy";
  EXPECT_EQ(members_of<kAeAndUmlaut>(load(symbols)), 0b11011001101u);
}

// Every byte in every lane, for sets whose members are found in pairs that differ in
// one bit (a and e, a and i, e and u, & and $) and alone.
template <const SymbolSet& set>
void expect_members_of_every_byte_in_every_lane() {
  for (const char filler : {'x', 'a', '\0', '\xE4'}) {
    for (int byte = 0; byte < 256; ++byte) {
      for (int lane = 0; lane < 16; ++lane) {
        char symbols[16];
        std::fill(std::begin(symbols), std::end(symbols), filler);
        symbols[lane] = static_cast<char>(byte);
        const unsigned fillers = set.contains(filler) ? 0xFFFFu & ~(1u << lane) : 0;
        const unsigned member = set.contains(static_cast<char>(byte)) ? 1u << lane : 0;
        ASSERT_EQ(members_of<set>(load(symbols)), fillers | member)
            << "byte " << hex(static_cast<unsigned>(byte)) << " in lane " << lane;
      }
    }
  }
}

TEST(Sixteen, MembersOfASetAreMarkedForEveryByteInEveryLane) {
  expect_members_of_every_byte_in_every_lane<kAeAndUmlaut>();
  expect_members_of_every_byte_in_every_lane<kVowels>();
  expect_members_of_every_byte_in_every_lane<kVowelsAndConsonantSigns>();
}

// A line in a buffer laid out as a `PaddedLine` lays it out, with bytes past the
// terminator left from earlier, longer lines.
struct Line {
  std::vector<char> buffer;
  char* symbols;
  std::size_t length;
};

Line padded(const std::string& text, std::mt19937& random) {
  Line line;
  line.buffer.assign(kPaddingBefore + 2 * text.size() + 1 + kPadding, '\0');
  line.symbols = line.buffer.data() + kPaddingBefore;
  for (std::size_t i = text.size() + 1; i < 2 * text.size() + 1 + kPadding; ++i)
    line.symbols[i] = "ab r"[random() % 4];
  text.copy(line.symbols, text.size());
  line.symbols[text.size()] = '\0';
  line.length = text.size();
  return line;
}

// Seeded texts of every length up to three blocks and a little more, of few symbols.
std::vector<std::string> generated_texts() {
  std::mt19937 random(kSeed + 1);
  std::vector<std::string> texts;
  for (std::size_t length = 0; length <= 3 * kBlockSize + 20; ++length) {
    for (int copy = 0; copy < 4; ++copy) {
      std::string text;
      for (std::size_t i = 0; i < length; ++i)
        text += "ab r"[random() % 4];
      texts.push_back(text);
    }
  }
  return texts;
}

// The positions visited when every visit returns `skip(position)`.
template <Reach reach, class Marks, class Skip>
std::vector<std::size_t> visited(const Line& line, Marks marks, Skip skip) {
  std::vector<std::size_t> positions;
  for_each_candidate<reach>(line.symbols, line.length, marks, [&](std::size_t position) {
    positions.push_back(position);
    return skip(position);
  });
  return positions;
}

// The positions inside the line, in order, that a scan marking where `holds` holds
// visits: every one in the build where every position is a candidate.
template <class Holds>
std::vector<std::size_t> where(const Line& line, Holds holds) {
  std::vector<std::size_t> positions;
  for (std::size_t position = 0; position < line.length; ++position) {
    if (kEveryPosition || holds(position)) positions.push_back(position);
  }
  return positions;
}

const auto next_one = [](std::size_t position) { return position + 1; };

TEST(Candidates, EveryMarkedPositionInsideTheLineIsVisitedOnce) {
  std::mt19937 random(kSeed + 2);
  for (const std::string& text : generated_texts()) {
    const Line line = padded(text, random);
    const auto a_marks = [](const char* at) { return equal(load(at), every_byte('a')); };
    const std::vector<std::size_t> want =
        where(line, [&](std::size_t p) { return line.symbols[p] == 'a'; });
    EXPECT_EQ((visited<Reach{0, 0}>(line, a_marks, next_one)), want) << text;
    // A visit that returns nothing deals with its own position alone.
    std::vector<std::size_t> positions;
    for_each_candidate<Reach{0, 0}>(line.symbols, line.length, a_marks,
                                    [&](std::size_t position) { positions.push_back(position); });
    EXPECT_EQ(positions, want) << text;
  }
}

// Past the terminator a test may read whatever is left there; what it marks inside
// the line comes from what it reads.
TEST(Candidates, ATestMayReadAheadAndBehind) {
  std::mt19937 random(kSeed + 3);
  for (const std::string& text : generated_texts()) {
    const Line line = padded(text, random);
    const char* s = line.symbols;
    const auto coming_back_two = [](const char* at) { return equal(load(at), load(at + 2)); };
    EXPECT_EQ((visited<Reach{0, 2}>(line, coming_back_two, next_one)),
              where(line, [&](std::size_t p) { return s[p] == s[p + 2]; }))
        << text;
    const auto r_after_space = [](const char* at) {
      return equal(load(at), every_byte('r')) & equal(load(at - 1), every_byte(' '));
    };
    EXPECT_EQ((visited<Reach{1, 0}>(line, r_after_space, next_one)),
              where(line, [&](std::size_t p) { return s[p] == 'r' && p > 0 && s[p - 1] == ' '; }))
        << text;
  }
}

TEST(Candidates, AVisitPassesOverThePositionsItDealtWith) {
  std::mt19937 random(kSeed + 4);
  const auto all = [](const char*) { return 0xFFFFu; };
  for (const std::string& text : generated_texts()) {
    const Line line = padded(text, random);
    std::vector<std::size_t> every_third;
    for (std::size_t position = 0; position < line.length; position += 3)
      every_third.push_back(position);
    EXPECT_EQ((visited<Reach{0, 0}>(line, all, [](std::size_t p) { return p + 3; })), every_third)
        << text;
  }
}

}  // namespace
}  // namespace scribora::engine
