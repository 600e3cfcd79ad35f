// The fused step of the normalisation and the contractions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/fast/avx2_build.h"
#include "engine/fast/fast_steps.h"
#include "engine/fast/positions.h"
#include "engine/fast/rebuild.h"
#include "engine/language.h"
#include "engine/rules/contraction_rules.h"
#include "engine/rules/normalisation_rules.h"
#include "engine/text/symbols.h"

namespace scribora::engine {
namespace {

// The normalisation and the three contractions in three scans. The first lowers 'A'
// to 'Z', sixteen symbols at a time with no visit. The second replaces the special
// signs and writes the umlaut letters as their pairs, the third the groups as their
// signs. Lowering touches only 'A' to 'Z' and the special signs only bytes above 127
// that are no umlaut letter, and no image of a special sign is an umlaut letter or a
// letter of a group, so each symbol is dealt with once. No umlaut letter, marker or
// umlaut byte is a letter of a group, so the pairs neither make nor break a group. No
// two groups share a letter but ‹sch› and ‹ch›, and no sign is a letter of any group,
// so a contraction never makes or breaks an occurrence of another group; where ‹sch›
// and ‹ch› overlap, the sch sign, which its pass writes first, takes the c h.

// A capital is lowered by setting its 0x20 bit.
constexpr char kLowerCaseBit = 0x20;
static_assert([] {
  for (int byte = 0; byte < 256; ++byte) {
    const char symbol = static_cast<char>(byte);
    const bool capital = symbol >= 'A' && symbol <= 'Z';
    if (kSmallLetters[symbol] != (capital ? static_cast<char>(symbol | kLowerCaseBit) : symbol))
      return false;
  }
  return true;
}());

// The special signs replace bytes above 127, none an umlaut letter, with ASCII signs
// that are no small letter.
static_assert([] {
  for (int byte = 0; byte < 256; ++byte) {
    const char symbol = static_cast<char>(byte);
    const char image = kSpecialSigns[symbol];
    if (image == symbol) continue;
    if (byte < 128 || static_cast<unsigned char>(image) > 127) return false;
    if (image >= 'a' && image <= 'z') return false;
    for (const UmlautRow& row : kUmlauts) {
      if (row.letter == symbol) return false;
    }
  }
  return true;
}());

// The groups and their signs, in the order their passes run.
struct GroupSign {
  std::string_view group;
  char sign;
};
template <const std::string_view& and_group>
constexpr GroupSign kGroupSigns[] = {
    {and_group, kAndSign}, {kSchGroup, kSchSign}, {kChGroup, kChSign}};

// The group that may start with a symbol, as four symbols to compare and which of
// them count, so that a visit tests its group with no branch on which group it is.
struct GroupStart {
  char text[4];
  char counted[4];
  unsigned char size;
  char sign;
};

template <const std::string_view& and_group>
constexpr std::array<GroupStart, 256> kGroupStarts = [] {
  std::array<GroupStart, 256> starts{};
  for (const GroupSign& row : kGroupSigns<and_group>) {
    GroupStart& start = starts[static_cast<unsigned char>(row.group[0])];
    for (std::size_t i = 0; i < row.group.size(); ++i) {
      start.text[i] = row.group[i];
      start.counted[i] = '\xFF';
    }
    start.size = static_cast<unsigned char>(row.group.size());
    start.sign = row.sign;
  }
  return starts;
}();

// The groups are of small letters, begin with different letters and are at most four
// symbols long, so the group that may start at a position is the one its first symbol
// begins, and no symbol above 127 begins one.
template <const std::string_view& and_group>
constexpr bool kOneGroupPerFirstLetter = [] {
  for (const GroupSign& row : kGroupSigns<and_group>) {
    if (row.group.empty() || row.group.size() > 4) return false;
    for (char letter : row.group) {
      if (letter < 'a' || letter > 'z') return false;
    }
    for (const GroupSign& other : kGroupSigns<and_group>) {
      if (&row != &other && row.group[0] == other.group[0]) return false;
    }
  }
  return true;
}();
static_assert(kOneGroupPerFirstLetter<kGermanAndGroup> &&
              kOneGroupPerFirstLetter<kEnglishAndGroup>);
// Nor is an umlaut marker or byte a small letter.
static_assert([] {
  for (const UmlautRow& row : kUmlauts) {
    if (row.small >= 'a' && row.small <= 'z') return false;
  }
  return kUmlautMarker < 'a' || kUmlautMarker > 'z';
}());

template <const std::string_view& and_group>
Edit group_contraction(const char* working, std::size_t length, std::size_t position) {
  const GroupStart& start = kGroupStarts<and_group>[static_cast<unsigned char>(working[position])];
  // Compared byte by byte, whatever the order of the bytes in a word.
  std::uint32_t symbols;
  std::uint32_t text;
  std::uint32_t counted;
  std::memcpy(&symbols, working + position, 4);
  std::memcpy(&text, start.text, 4);
  std::memcpy(&counted, start.counted, 4);
  const bool found = ((symbols ^ text) & counted) == 0;
  const bool fits = position + start.size <= length;
  return (found & fits & (start.size != 0)) ? contract(start.size, start.sign) : kKeep;
}

// What each symbol above 127 becomes: a special sign is replaced, an umlaut letter
// written as its pair, any other left as it is.
constexpr std::array<Edit, 256> kSignAndPairEdits = [] {
  std::array<Edit, 256> edits{};
  for (int byte = 128; byte < 256; ++byte) {
    const char line[2] = {static_cast<char>(byte), '\0'};
    const char image = kSpecialSigns[line[0]];
    edits[static_cast<std::size_t>(byte)] =
        image != line[0] ? contract(1, image) : umlaut_edit(line, 1, 0);
  }
  return edits;
}();

template <const std::string_view& and_group>
struct StartsOfAnyGroup {
  static constexpr Reach kReach{0, 2};
  // The groups stand far apart in prose: the runs between them are copied 64 symbols
  // at once, so that most need no loop.
  static constexpr std::size_t kRunCopiedAtOnce = 64;
  static_assert(and_group.size() - 1 <= kReach.ahead && kSchGroup.size() - 1 <= kReach.ahead);
  static unsigned marks(const char* at) {
    return StartsOf<and_group>::marks(at) | StartsOf<kSchGroup>::marks(at) |
           StartsOf<kChGroup>::marks(at);
  }
};

template <const std::string_view& and_group>
std::size_t normalise_and_contract(char* working, std::size_t length) {
  // The symbols past the terminator are any the passes left there, lowered or not.
  for (std::size_t at = 0; at < length; at += 16)
    store(working + at, with_bit_in_range(load(working + at), 'A', 'Z', kLowerCaseBit));
  length = rebuild_by_symbol<kSignAndPairEdits, AboveAscii>(working, length);
  return rebuild<group_contraction<and_group>, StartsOfAnyGroup<and_group>>(working, length);
}

}  // namespace

std::size_t normalise_and_contract(char* working, std::size_t length, Language language) {
  if (language == Language::kEnglish)
    return normalise_and_contract<kEnglishAndGroup>(working, length);
  return normalise_and_contract<kGermanAndGroup>(working, length);
}

#if SCRIBORA_AVX2_BUILD
template std::size_t with_avx2<normalise_and_contract>(char*, std::size_t, Language);
#endif

}  // namespace scribora::engine
