// The fused steps: each scans once for what a run of passes scans for one pass at a
// time, and applies the same rules, taken from the rules' own headers.
#include "engine/fast_pipeline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "engine/candidates.h"
#include "engine/carrier_rules.h"
#include "engine/consonant_rules.h"
#include "engine/contraction_rules.h"
#include "engine/language.h"
#include "engine/mark_rules.h"
#include "engine/normalisation_rules.h"
#include "engine/pipeline.h"
#include "engine/positions.h"
#include "engine/symbols.h"
#include "engine/vowel_rules.h"
#include "engine/word_boundary_rules.h"
#include "engine/working_string.h"

namespace scribora::engine {
namespace {

// ---------------------------------------------------------------------------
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
constexpr GroupSign kGroupSigns[] = {{and_group, '&'}, {kSchGroup, 'C'}, {kChGroup, '0'}};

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

std::size_t normalise_and_contract(char* working, std::size_t length, Language language) {
  if (language == Language::kEnglish)
    return normalise_and_contract<kEnglishAndGroup>(working, length);
  return normalise_and_contract<kGermanAndGroup>(working, length);
}

// ---------------------------------------------------------------------------
// The doubling and the repeat marks in one scan. Both look for a consonant that comes
// back, one place on (a pair) or two (a group), so the symbols of a block are loaded
// and their consonants found once for both. A pair at k reads k to k+2 and writes k+1;
// a group at j reads j to j+2, and j+3 where pairs win, and writes j+1 and j+2. The
// pass that runs first stays far enough ahead that each reads what its pass reads:
// - The pairs first: the group at j comes after the pair at j+2, the last whose mark
//   it reads; the pairs that read what it writes, up to j+2, are then done. So the
//   groups are marked two places behind the pairs.
// - The repeats first: the pair at k comes after the group at k+1, the last that
//   writes what it reads; the groups that read what it writes, from k-1 to k+1, are
//   then done. So the pairs are marked one place behind the groups.
// The masks of a block are taken before its marks are written. Neither mark is a
// consonant, so a mark makes no candidate, but where a group is marked, the middle
// symbol moved two places on may start a group, and with the repeats first a pair,
// that the masks did not hold, so that position is added to them.
static_assert(!kConsonants.contains(kDoublingMark) && !kConsonants.contains(kRepeatMark));

struct ComingBack {
  PositionMask pairs;
  PositionMask groups;
};

constexpr Reach kComingBackReach{0, 2};
static_assert(ConsonantComingBack<1>::kReach.ahead <= kComingBackReach.ahead &&
              ConsonantComingBack<2>::kReach.ahead <= kComingBackReach.ahead &&
              kBlockSize + kComingBackReach.ahead <= kPadding);

// The candidates of `ConsonantComingBack<1>` and `<2>` of the block of 64 positions
// at `block`, of which `count` lie in the working string.
ComingBack consonants_coming_back(const char* block, std::size_t count) {
  ComingBack back{0, 0};
  for (std::size_t sixteen = 0; sixteen < kBlockSize; sixteen += 16) {
    const char* const at = block + sixteen;
    const Sixteen symbols = load(at);
    const unsigned consonants = consonants_among(symbols);
    back.pairs |= PositionMask{consonants & equal(symbols, load(at + 1))} << sixteen;
    back.groups |= PositionMask{consonants & equal(symbols, load(at + 2))} << sixteen;
  }
  if constexpr (kEveryPosition) back = {~PositionMask{0}, ~PositionMask{0}};
  const PositionMask inside = ~PositionMask{0} >> (kBlockSize - std::min(count, kBlockSize));
  return {back.pairs & inside, back.groups & inside};
}

// Adds the positions of `bits`, `distance` places on, to a window, or past its end to
// the next window.
void add_further_on(PositionMask& window, PositionMask& next_window, PositionMask bits,
                    std::size_t distance) {
  window |= bits << distance;
  next_window |= bits >> (kBlockSize - distance);
}

// Marks the groups at the positions of `window`, bit k for position `first + k`, in
// order, and calls `after_group(slot, marked)` for each, `marked` the bit of its slot
// if it was marked and 0 if not. Where a group is marked, the middle symbol moved two
// places on may start a group, and the repeat mark one place on starts none: it is
// left out of the window where `drop_mark`.
template <class AfterGroup>
void mark_groups(char* working, std::size_t length, std::size_t first, PositionMask window,
                 PositionMask& next_window, bool doubling_wins, bool drop_mark,
                 AfterGroup after_group) {
  for (; window != 0; window &= window - 1) {
    const std::size_t slot = static_cast<std::size_t>(std::countr_zero(window));
    const PositionMask marked =
        PositionMask{mark_repeat(working, length, first + slot, doubling_wins)} << slot;
    if (drop_mark) window &= ~(marked << 1);
    add_further_on(window, next_window, marked, 2);
    after_group(slot, marked);
  }
}

// Where pairs win, a group that holds or precedes a doubling mark stays, and so does
// one that starts or comes back on it, which is no consonant.
static_assert(kDoublingMarks.contains(kDoublingMark));

// The window of each block is the block moved back `kGroupsBehind` places.
std::size_t mark_pairs_then_groups(char* working, std::size_t length) {
  constexpr std::size_t kGroupsBehind = 2;
  const auto nothing_after = [](std::size_t, PositionMask) {};
  PositionMask groups_left = 0;
  std::size_t block = 0;
  for (; block < length; block += kBlockSize) {
    const ComingBack back = consonants_coming_back(working + block, length - block);
    PositionMask marked_pairs = 0;
    for (PositionMask pairs = back.pairs; pairs != 0; pairs &= pairs - 1) {
      const std::size_t slot = static_cast<std::size_t>(std::countr_zero(pairs));
      marked_pairs |= PositionMask{mark_pair(working, length, block + slot, true)} << slot;
    }
    // A pair marked at k leaves a doubling mark at k+1, so the groups from k-2 to k+1,
    // which come back on it, hold it, start at it or stand before it, stay. They lie at
    // slots k to k+3 of the window, and are not visited.
    const PositionMask groups_marked_pairs_stop =
        kEveryPosition ? 0
                       : marked_pairs | marked_pairs << 1 | marked_pairs << 2 | marked_pairs << 3;
    const PositionMask groups =
        (back.groups << kGroupsBehind | groups_left) & ~groups_marked_pairs_stop;
    groups_left = back.groups >> (kBlockSize - kGroupsBehind);
    // A group at a repeat mark is rare here: a run like ‹sss› has its pairs marked first.
    mark_groups(working, length, block - kGroupsBehind, groups, groups_left, true, false,
                nothing_after);
  }
  // What the last window adds lies past the end.
  PositionMask past_the_end = 0;
  mark_groups(working, length, block - kGroupsBehind, groups_left, past_the_end, true, false,
              nothing_after);
  return length;
}

std::size_t mark_groups_then_pairs(char* working, std::size_t length) {
  constexpr std::size_t kPairsBehind = 1;
  PositionMask groups_left = 0;
  PositionMask pairs_left = 0;
  std::size_t block = 0;
  for (; block < length; block += kBlockSize) {
    const ComingBack back = consonants_coming_back(working + block, length - block);
    PositionMask pairs = back.pairs << kPairsBehind | pairs_left;
    pairs_left = back.pairs >> (kBlockSize - kPairsBehind);
    const PositionMask groups = back.groups | groups_left;
    groups_left = 0;
    // Where repeats win, a run like ‹sss› is all groups, and the mark of each stands
    // where the mask held a group and a pair. The consonant before the mark and the mark
    // start no pair; the middle symbol moved on starts one only with the symbol after
    // it, which no later group makes its like.
    mark_groups(working, length, block, groups, groups_left, false, true,
                [&](std::size_t slot, PositionMask marked) {
                  const std::size_t middle = block + slot + 2;
                  const PositionMask pair_bit = marked << kPairsBehind;
                  pairs &= ~(pair_bit | pair_bit << 1);
                  const bool middle_pairs = working[middle] == working[middle + 1];
                  add_further_on(pairs, pairs_left, pair_bit & -PositionMask{middle_pairs}, 2);
                });
    for (; pairs != 0; pairs &= pairs - 1) {
      mark_pair(working, length,
                block + static_cast<std::size_t>(std::countr_zero(pairs)) - kPairsBehind, false);
    }
  }
  for (; pairs_left != 0; pairs_left &= pairs_left - 1) {
    mark_pair(working, length,
              block + static_cast<std::size_t>(std::countr_zero(pairs_left)) - kPairsBehind, false);
  }
  return length;
}

std::size_t mark_pairs_and_groups(char* working, std::size_t length, Language language) {
  if (rules_of(language).doubling_wins) return mark_pairs_then_groups(working, length);
  return mark_groups_then_pairs(working, length);
}

// The pass that marks first runs first in the pipeline, the other right after it.
constexpr bool marks_in_order(Language language) {
  const bool doubling_wins = rules_of(language).doubling_wins;
  const std::string_view first = doubling_wins ? "db" : "wh";
  const std::string_view second = doubling_wins ? "wh" : "db";
  const Pipeline& passes = pipeline(language);
  for (std::size_t i = 0; i + 1 < passes.size(); ++i) {
    if (passes[i].name == first) return passes[i + 1].name == second;
  }
  return false;
}
static_assert(marks_in_order(Language::kGerman) && marks_in_order(Language::kEnglish));

// ---------------------------------------------------------------------------
// The g, the sch sign and the two marks shaped in one scan. Each pass writes only its
// own symbol and reads one neighbour: the g and the sch sign the one after, which the
// scan has not yet shaped, the marks the one before, which it has. Each reads there
// what its pass reads (checked below). The visit has no branch: which symbol it is,
// which neighbour it reads and whether a form applies come from tables, and the store
// is made whether or not the symbol changes.

struct NeighbourForms {
  // Whether the form is chosen by the next symbol rather than the one before.
  bool by_next_symbol;
  const FormTable* forms;
};

// The symbols shaped in this scan, and how, in the order of their passes.
struct ShapedSymbol {
  char symbol;
  NeighbourForms shape;
};
constexpr ShapedSymbol kShapedSymbols[] = {
    {'g', {true, &kGForms}},
    {'C', {true, &kSchForms}},
    {'1', {false, &kDoublingForms}},
    {'Q', {false, &kRepeatForms}},
};

// A symbol's pass reads its neighbour as the scan finds it: a neighbour after it is
// not yet shaped, where its pass sees it shaped if that neighbour's pass runs first; a
// neighbour before it is shaped, where its pass sees it as it was if that neighbour's
// pass runs later. Either way each form the neighbour may take calls for the same
// form as the neighbour itself. No form is itself a shaped symbol, so no symbol is
// shaped twice.
static_assert([] {
  const std::size_t count = std::size(kShapedSymbols);
  for (std::size_t reader = 0; reader < count; ++reader) {
    const NeighbourForms& shape = kShapedSymbols[reader].shape;
    for (std::size_t neighbour = 0; neighbour < count; ++neighbour) {
      const bool seen_otherwise = shape.by_next_symbol ? neighbour < reader : neighbour > reader;
      const char symbol = kShapedSymbols[neighbour].symbol;
      const FormTable& neighbour_forms = *kShapedSymbols[neighbour].shape.forms;
      for (int byte = 0; byte < 256; ++byte) {
        const char form = neighbour_forms[static_cast<char>(byte)];
        if (form == kNone) continue;
        for (const ShapedSymbol& shaped : kShapedSymbols) {
          if (form == shaped.symbol) return false;
        }
        if (seen_otherwise && (*shape.forms)[form] != (*shape.forms)[symbol]) return false;
      }
    }
  }
  return true;
}());

// The place of each shaped symbol in `kShapedSymbols`, and `kUnshaped` for every other
// symbol, which is visited only where every position is a candidate.
constexpr std::size_t kUnshaped = std::size(kShapedSymbols);
constexpr std::array<unsigned char, 256> kShapedIndex = [] {
  std::array<unsigned char, 256> index{};
  index.fill(kUnshaped);
  for (std::size_t i = 0; i < kUnshaped; ++i)
    index[static_cast<unsigned char>(kShapedSymbols[i].symbol)] = static_cast<unsigned char>(i);
  return index;
}();

// Where each symbol finds the neighbour that chooses its form, from its place: one
// on, one before, or, for a symbol that is not shaped, at its own place.
constexpr std::array<std::ptrdiff_t, kUnshaped + 1> kNeighbourOffset = [] {
  std::array<std::ptrdiff_t, kUnshaped + 1> offsets{};
  for (std::size_t i = 0; i < kUnshaped; ++i)
    offsets[i] = kShapedSymbols[i].shape.by_next_symbol ? 1 : -1;
  offsets[kUnshaped] = 0;
  return offsets;
}();

// What each symbol becomes, by its place and its neighbour: its form, or itself where
// no form applies. A symbol that is not shaped is its own neighbour and stays.
constexpr auto kShapedForms = [] {
  std::array<std::array<char, 256>, kUnshaped + 1> forms{};
  for (std::size_t i = 0; i < kUnshaped; ++i) {
    for (int byte = 0; byte < 256; ++byte) {
      const char form = (*kShapedSymbols[i].shape.forms)[static_cast<char>(byte)];
      forms[i][byte] = form != kNone ? form : kShapedSymbols[i].symbol;
    }
  }
  for (int byte = 0; byte < 256; ++byte)
    forms[kUnshaped][byte] = static_cast<char>(byte);
  return forms;
}();

constexpr auto kShaped = [] {
  std::array<char, std::size(kShapedSymbols)> symbols{};
  for (std::size_t i = 0; i < symbols.size(); ++i)
    symbols[i] = kShapedSymbols[i].symbol;
  return symbols;
}();

struct ShapedBeforeMarks {
  static constexpr Reach kReach{0, 0};
  static unsigned marks(const char* at) {
    static constexpr SymbolSet kShapedSet{{kShaped.data(), kShaped.size()}};
    return members_of(kShapedSet, load(at));
  }
};

std::size_t shape_consonants_and_marks(char* working, std::size_t length, Language) {
  for_each_candidate<ShapedBeforeMarks::kReach>(
      working, length, ShapedBeforeMarks::marks, [&](std::size_t position) {
        const std::size_t shaped = kShapedIndex[static_cast<unsigned char>(working[position])];
        const char neighbour =
            working[static_cast<std::ptrdiff_t>(position) + kNeighbourOffset[shaped]];
        working[position] = kShapedForms[shaped][static_cast<unsigned char>(neighbour)];
      });
  return length;
}

// ---------------------------------------------------------------------------
// The umlaut markers with the second symbol of a pair that calls for the alternative
// umlaut two places on: where every letter is an umlaut, nearly every other symbol is a
// marker, and most of them need no visit.

constexpr auto kUmlautPairSeconds = [] {
  std::array<char, std::size(kAlternativeUmlautPairs)> seconds{};
  for (std::size_t i = 0; i < seconds.size(); ++i)
    seconds[i] = kAlternativeUmlautPairs[i].second;
  return seconds;
}();

struct UmlautMarkersBeforeAPair {
  static constexpr Reach kReach{0, 2};
  static unsigned marks(const char* at) {
    static constexpr SymbolSet kSeconds{{kUmlautPairSeconds.data(), kUmlautPairSeconds.size()}};
    return equal(load(at), every_byte(kUmlautMarker)) & members_of(kSeconds, load(at + 2));
  }
};

std::size_t shape_umlaut_markers(char* working, std::size_t length, Language) {
  for_each_candidate<UmlautMarkersBeforeAPair::kReach>(
      working, length, UmlautMarkersBeforeAPair::marks, [&](std::size_t position) {
        if (working[position] == kUmlautMarker) shape_umlaut_marker(working, length, position);
      });
  return length;
}

// ---------------------------------------------------------------------------
// The five vowel shapes in one scan: the shape of every vowel depends only on what
// stood before it when the first vowel pass began (engine/vowel_rules.h).

// The place of each plain vowel in `kVowelRules`.
constexpr std::array<unsigned char, 256> kVowelIndex = [] {
  std::array<unsigned char, 256> index{};
  for (std::size_t i = 0; i < std::size(kVowelRules); ++i)
    index[static_cast<unsigned char>(kVowelRules[i].vowel)] = static_cast<unsigned char>(i);
  return index;
}();

// The index into the tables below of `symbol` with `neighbour` before it.
constexpr std::size_t pair_index(char neighbour, char symbol) {
  return std::size_t{static_cast<unsigned char>(symbol)} << 8 |
         static_cast<unsigned char>(neighbour);
}

// What each vowel becomes, in one lookup, by the symbol before it or, past a mark, by
// the consonant before the mark: its shape or itself. `kNone` where the neighbour does
// not decide: after 'l' for the a and e, whose rules look further back, and for every
// other symbol, which only the build in which every position is a candidate visits.
struct ShapesByNeighbour {
  std::array<char, 256 * 256> by_symbol_before;
  std::array<char, 256 * 256> by_consonant_before_mark;
};

constexpr auto kShapes = [] {
  ShapesByNeighbour shapes{};
  for (const VowelRules& rules : kVowelRules) {
    for (int byte = 0; byte < 256; ++byte) {
      const char neighbour = static_cast<char>(byte);
      const std::size_t pair = pair_index(neighbour, rules.vowel);
      const char plain = rules.by_symbol_before[neighbour];
      const char past_mark = rules.by_consonant_before_mark[neighbour];
      shapes.by_symbol_before[pair] = plain != kNone ? plain : rules.vowel;
      shapes.by_consonant_before_mark[pair] = past_mark != kNone ? past_mark : rules.vowel;
    }
    if (rules.after_l != kNone) shapes.by_symbol_before[pair_index('l', rules.vowel)] = kNone;
  }
  return shapes;
}();

// What the rules make of the symbol at `position`: a vowel's shape, or any other symbol.
// Kept out of line, so that the visits that need no rules keep their registers.
[[gnu::noinline]] char shaped_by_its_rules(const char* working, std::size_t position) {
  const char symbol = working[position];
  if (!kVowels.contains(symbol)) return symbol;
  return shaped_vowel(working, position,
                      kVowelRules[kVowelIndex[static_cast<unsigned char>(symbol)]]);
}

// A mark before a vowel is never 'l', so the shape past a mark is never the l-rules'.
static_assert(!kMarks.contains('l'));

// The symbols before a vowel that the candidates leave out, since no vowel changes
// after them: the carriers, which stand before every vowel that begins a word or
// follows a vowel, and 'r', the letter most often before a vowel in German prose that
// shapes none.
constexpr char kBeforeNoShape[] = {kInitialCarrier, kInnerCarrier, 'r'};
static_assert(
    [] {
      for (char before : kBeforeNoShape) {
        for (const VowelRules& rules : kVowelRules) {
          if (rules.by_symbol_before[before] != kNone || kMarks.contains(before) || before == 'l')
            return false;
        }
      }
      return true;
    }(),
    "no vowel changes after a symbol the candidates leave out");

struct VowelsThatMayChange {
  static constexpr Reach kReach{1, 0};
  static unsigned marks(const char* at) {
    static constexpr SymbolSet kLeftOut{{kBeforeNoShape, std::size(kBeforeNoShape)}};
    return members_of(kVowels, load(at)) & ~members_of(kLeftOut, load(at - 1));
  }
};

// Of the vowels only the a and e after 'l' are left to their rules.
std::size_t shape_all_vowels(char* working, std::size_t length, Language) {
  for_each_candidate<VowelsThatMayChange::kReach>(
      working, length, VowelsThatMayChange::marks, [&](std::size_t position) {
        const char symbol = working[position];
        const char before = symbol_before(working, position, 1);
        const char plain = kShapes.by_symbol_before[pair_index(before, symbol)];
        const char past_mark =
            kShapes
                .by_consonant_before_mark[pair_index(symbol_before(working, position, 2), symbol)];
        // All ones after a mark, else zero: the shape is chosen without a branch, since
        // the marks before vowels are too many and too scattered to be foreseen.
        const auto after_mark = static_cast<char>(-static_cast<int>(kMarks.contains(before)));
        auto shape = static_cast<char>((past_mark & after_mark) | (plain & ~after_mark));
        if (shape == kNone) shape = shaped_by_its_rules(working, position);
        working[position] = shape;
      });
  return length;
}

// ---------------------------------------------------------------------------
// The two carriers in one scan. A vowel that takes the initial carrier has the 'Y'
// before it when the inner-carrier pass comes, which no inner-carrier rule holds; any
// other vowel sees there what it saw before, since a carrier only ever stands before
// a vowel and the inner-carrier rules look past nothing but a mark. So each vowel
// takes the initial carrier, or else the inner carrier, or none.

// The carrier a vowel takes, looked up in one table by the symbol before it and, where
// that is a generic mark, the symbol before the mark: each way to take one is a byte of
// its own, OR-ed together without a branch, since the vowels that take a carrier stand
// after symbols of every kind and no branch on the kind could be foreseen.
struct CarrierLookup {
  // The carrier after this symbol: the initial carrier after a symbol after which a
  // word begins, the inner carrier after one of the inner-carrier set, else none.
  char after;
  // The inner carrier after this symbol when it is a generic mark, else none.
  char after_mark;
  // All ones for a symbol whose generic mark calls for the inner carrier.
  unsigned char through_mark;
  // All ones for a vowel.
  unsigned char vowel;
};

constexpr std::array<CarrierLookup, 256> kCarrierLookup = [] {
  std::array<CarrierLookup, 256> lookup{};
  for (int byte = 0; byte < 256; ++byte) {
    const char symbol = static_cast<char>(byte);
    CarrierLookup& entry = lookup[static_cast<std::size_t>(byte)];
    if (!kWordStart.contains(symbol)) {
      entry.after = kInitialCarrier;
    } else if (kInnerCarrierBefore.contains(symbol)) {
      entry.after = kInnerCarrier;
    }
    if (kGenericMarks.contains(symbol)) entry.after_mark = kInnerCarrier;
    if (kCarrierThroughMark.contains(symbol)) entry.through_mark = 0xFF;
    if (kVowels.contains(symbol)) entry.vowel = 0xFF;
  }
  return lookup;
}();

// The bytes are OR-ed, so no symbol may call for both carriers: every symbol of the
// inner-carrier set and every generic mark is one after which no word begins.
static_assert(
    [] {
      for (int byte = 0; byte < 256; ++byte) {
        const char symbol = static_cast<char>(byte);
        if ((kInnerCarrierBefore.contains(symbol) || kGenericMarks.contains(symbol)) &&
            !kWordStart.contains(symbol))
          return false;
      }
      return true;
    }(),
    "no word begins after a symbol of the inner-carrier context");

Edit either_carrier(const char* working, std::size_t, std::size_t position) {
  const auto at = [](char symbol) -> const CarrierLookup& {
    return kCarrierLookup[static_cast<unsigned char>(symbol)];
  };
  const CarrierLookup& before = at(symbol_before(working, position, 1));
  const char through_mark =
      static_cast<char>(before.after_mark & at(symbol_before(working, position, 2)).through_mark);
  const char carrier =
      static_cast<char>((before.after | through_mark) & at(working[position]).vowel);
  return {{carrier, 0}, static_cast<unsigned char>(carrier != kNone), 0};
}

// The symbols among the small letters and digits after which a vowel may take a carrier,
// besides the vowels: the rest of the inner-carrier set and the generic marks there.
constexpr SymbolSet kCarrierContextAmongLettersAndDigits{"f1"};
static_assert(
    [] {
      for (int byte = 0; byte < 256; ++byte) {
        const char symbol = static_cast<char>(byte);
        const bool letter_or_digit =
            (symbol >= 'a' && symbol <= 'z') || (symbol >= '0' && symbol <= '9');
        const bool context = kInnerCarrierBefore.contains(symbol) || kGenericMarks.contains(symbol);
        if (letter_or_digit && context && !kVowels.contains(symbol) &&
            !kCarrierContextAmongLettersAndDigits.contains(symbol))
          return false;
      }
      return true;
    }(),
    "the context among the small letters and digits is the vowels and these");

// The vowels after a symbol other than a small letter or digit (after which no word
// begins, as engine/candidates.h checks), or after a vowel or a symbol of the context
// among them. The vowels before are the vowels moved on by one, and the one before the
// first.
struct VowelsTakingACarrier {
  static constexpr Reach kReach{1, 0};
  static unsigned marks(const char* at) {
    const Sixteen before = load(at - 1);
    const unsigned vowels = members_of(kVowels, load(at));
    const unsigned vowels_before = vowels << 1 | kVowels.contains(at[-1]);
    const unsigned letters_or_digits_before =
        in_range(before, 'a', 'z') | in_range(before, '0', '9');
    const unsigned context_before =
        vowels_before | members_of(kCarrierContextAmongLettersAndDigits, before);
    return vowels & ~(letters_or_digits_before & ~context_before);
  }
};

std::size_t both_carriers(char* working, std::size_t length, Language) {
  return rebuild<either_carrier, VowelsTakingACarrier>(working, length);
}

// ---------------------------------------------------------------------------
// The r-space and the alternative and-sign in one scan: each reads only what follows
// its own symbol, and neither writes what the other reads.
static_assert(!kAndSignJoiners.contains('*') && !kAndSignLiquids.contains('*') &&
              !kMarks.contains('*') && !kVowels.contains('*'));

struct SpacesBeforeROrAndSigns {
  static constexpr Reach kReach{0, 1};
  static unsigned marks(const char* at) {
    return SpacesBeforeR::marks(at) | equal(load(at), every_byte('&'));
  }
};

std::size_t adjust_word_boundaries(char* working, std::size_t length, Language) {
  for_each_candidate<SpacesBeforeROrAndSigns::kReach>(
      working, length, SpacesBeforeROrAndSigns::marks, [&](std::size_t position) {
        if (takes_r_space(working, length, position)) working[position] = '*';
        if (takes_alternative_and_sign(working, length, position)) working[position] = '#';
      });
  return length;
}

// ---------------------------------------------------------------------------
// The steps: the fused ones where the pipeline has a run of passes they stand for,
// the passes themselves elsewhere.

struct Fused {
  std::string_view name;
  PassFunction run;
  std::string_view first_pass;
  std::size_t count;
};

constexpr Fused kFused[] = {
    {"normalisation_and_contractions", normalise_and_contract, "cap_to_small", 6},
    {"marks", mark_pairs_and_groups, "db", 2},
    {"marks", mark_pairs_and_groups, "wh", 2},
    {"carriers", both_carriers, "vowel_first_letter", 2},
    {"consonant_shapes", shape_consonants_and_marks, "design_g_G", 4},
    {"design_uml", shape_umlaut_markers, "design_uml", 1},
    {"vowel_shapes", shape_all_vowels, "design_va", 5},
    {"word_boundaries", adjust_word_boundaries, "design_space_r", 2},
};

std::vector<Step> steps_of(Language language) {
  const Pipeline& passes = pipeline(language);
  std::vector<Step> steps;
  for (std::size_t index = 0; index < passes.size();) {
    Step step{passes[index].name, passes[index].run, index, 1};
    for (const Fused& fused : kFused) {
      if (fused.first_pass == passes[index].name)
        step = {fused.name, fused.run, index, fused.count};
    }
    steps.push_back(step);
    index += step.count;
  }
  return steps;
}

}  // namespace

const std::vector<Step>& fast_pipeline(Language language) {
  static const std::vector<Step> german = steps_of(Language::kGerman);
  static const std::vector<Step> english = steps_of(Language::kEnglish);
  return language == Language::kEnglish ? english : german;
}

std::size_t chunk_end(const char* lines, std::size_t start, std::size_t length) {
  if (length - start <= kChunkSymbols) return length;
  for (std::size_t end = start + kChunkSymbols; end > start; --end) {
    if (lines[end - 1] == '\n') return end;
  }
  const void* feed = std::memchr(lines + start, '\n', length - start);
  return feed == nullptr ? length
                         : static_cast<std::size_t>(static_cast<const char*>(feed) - lines) + 1;
}

std::size_t run_fast_pipeline(char* working, std::size_t length, Language language) {
  for (const Step& step : fast_pipeline(language))
    length = step.run(working, length, language);
  return length;
}

}  // namespace scribora::engine
