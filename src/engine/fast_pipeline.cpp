// The fused steps: each scans once for what a run of passes scans for one pass at a
// time, and applies the same rules, taken from the rules' own headers.
#include "engine/fast_pipeline.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "engine/candidates.h"
#include "engine/carrier_rules.h"
#include "engine/consonant_rules.h"
#include "engine/contraction_rules.h"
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
// signs. Lowering
// touches only 'A' to 'Z' and the special signs only bytes above 127 that are no umlaut
// letter, and no image of a special sign is an umlaut letter or a letter of a group, so
// each symbol is dealt with once. No umlaut letter, marker or umlaut byte is a letter of a
// group, so the pairs neither make nor break a group. No two groups share a letter but
// ‹sch› and ‹ch›, and no sign is a letter of any group, so a contraction never makes
// or breaks an occurrence of another group; where ‹sch› and ‹ch› overlap, the sch
// sign, which its pass writes first, takes the c h.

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
// The g, the sch sign and the two marks shaped in one scan. Each pass writes only its
// own symbol and reads one neighbour: the g and the sch sign the one after, which is
// still as it was when their passes ran, the marks the one before, which the scan has
// already shaped, as their passes found it. No table holds what another pass writes
// but the alternative g, which the doubling forms read as their passes do.

struct NeighbourForms {
  // Whether the form is chosen by the next symbol rather than the one before.
  bool by_next_symbol;
  const FormTable* forms;
};

// The symbols shaped in this scan, and how.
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

constexpr std::array<NeighbourForms, 256> kNeighbourForms = [] {
  std::array<NeighbourForms, 256> shapes{};
  for (const ShapedSymbol& shaped : kShapedSymbols)
    shapes[static_cast<unsigned char>(shaped.symbol)] = shaped.shape;
  return shapes;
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
        const NeighbourForms& shape =
            kNeighbourForms[static_cast<unsigned char>(working[position])];
        if (shape.forms == nullptr) return position + 1;
        const char neighbour = shape.by_next_symbol ? next_symbol(working, position)
                                                    : symbol_before(working, position, 1);
        const char form = (*shape.forms)[neighbour];
        if (form != kNone) working[position] = form;
        return position + 1;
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

// The rules of every vowel flattened into lookups indexed by the vowel's place in
// `kVowelRules`: the shape by the symbol before it and by the consonant before a
// mark, the vowel itself where no row applies, and the shape the l-rules give.
struct FlatVowelRules {
  char by_symbol_before[256];
  char by_consonant_before_mark[256];
  char after_l;
};

// The place of each plain vowel in `kVowelRules`, and `kNotAVowel` for every other symbol.
constexpr std::size_t kNotAVowel = std::size(kVowelRules);
constexpr std::array<unsigned char, 256> kVowelIndex = [] {
  std::array<unsigned char, 256> index{};
  index.fill(kNotAVowel);
  for (std::size_t i = 0; i < std::size(kVowelRules); ++i)
    index[static_cast<unsigned char>(kVowelRules[i].vowel)] = static_cast<unsigned char>(i);
  return index;
}();

constexpr std::array<FlatVowelRules, std::size(kVowelRules)> kFlatVowelRules = [] {
  std::array<FlatVowelRules, std::size(kVowelRules)> flat{};
  for (std::size_t i = 0; i < flat.size(); ++i) {
    const VowelRules& rules = kVowelRules[i];
    for (int byte = 0; byte < 256; ++byte) {
      const char symbol = static_cast<char>(byte);
      const char plain = rules.by_symbol_before[symbol];
      const char past_mark = rules.by_consonant_before_mark[symbol];
      flat[i].by_symbol_before[byte] = plain != kNone ? plain : rules.vowel;
      flat[i].by_consonant_before_mark[byte] = past_mark != kNone ? past_mark : rules.vowel;
    }
    flat[i].after_l = rules.after_l;
  }
  return flat;
}();

// The flattened lookups give what `shaped_vowel` gives only if no table has a shape
// after 'l' itself, where the l-rules then look.
static_assert([] {
  for (const VowelRules& rules : kVowelRules) {
    if (rules.by_symbol_before['l'] != kNone) return false;
  }
  return true;
}());

// A vowel after a carrier keeps its plain shape: no table holds a carrier, and a
// carrier is neither a mark nor 'l'. So only the vowels after other symbols are visited.
static_assert(
    [] {
      for (const VowelRules& rules : kVowelRules) {
        for (char carrier : {kInitialCarrier, kInnerCarrier}) {
          if (rules.by_symbol_before[carrier] != kNone || kMarks.contains(carrier) ||
              carrier == 'l')
            return false;
        }
      }
      return true;
    }(),
    "a vowel after a carrier keeps its plain shape");

struct VowelsAfterOtherThanCarriers {
  static constexpr Reach kReach{1, 0};
  static unsigned marks(const char* at) {
    const Sixteen before = load(at - 1);
    return members_of(kVowels, load(at)) & ~equal(before, every_byte(kInitialCarrier)) &
           ~equal(before, every_byte(kInnerCarrier));
  }
};

std::size_t shape_all_vowels(char* working, std::size_t length, Language) {
  for_each_candidate<VowelsAfterOtherThanCarriers::kReach>(
      working, length, VowelsAfterOtherThanCarriers::marks, [&](std::size_t position) {
        const std::size_t vowel = kVowelIndex[static_cast<unsigned char>(working[position])];
        if (vowel == kNotAVowel) return position + 1;
        const FlatVowelRules& rules = kFlatVowelRules[vowel];
        const char before = symbol_before(working, position, 1);
        const char past_mark = rules.by_consonant_before_mark[static_cast<unsigned char>(
            symbol_before(working, position, 2))];
        const char plain = rules.by_symbol_before[static_cast<unsigned char>(before)];
        char shape = kMarks.contains(before) ? past_mark : plain;
        if (before == 'l' && rules.after_l != kNone &&
            any_matches(kLRules, beyond_the_l(working, position))) {
          shape = rules.after_l;
        }
        working[position] = shape;
        return position + 1;
      });
  return length;
}

// ---------------------------------------------------------------------------
// The two carriers in one scan. A vowel that takes the initial carrier has the 'Y'
// before it when the inner-carrier pass comes, which no inner-carrier rule holds; any
// other vowel sees there what it saw before, since a carrier only ever stands before
// a vowel and the inner-carrier rules look past nothing but a mark. So each vowel
// takes the initial carrier, or else the inner carrier, or none.

// The choice is made without a branch: the vowels that take a carrier stand after
// symbols of every kind, so no branch on the kind could be foreseen.
Edit either_carrier(const char* working, std::size_t, std::size_t position) {
  // Each test is a 0 or a 1, combined without the jumps of && and ||.
  const auto bit = [](bool test) { return static_cast<unsigned>(test); };
  const char before = symbol_before(working, position, 1);
  const unsigned initial = bit(!kWordStart.contains(before));
  const unsigned inner = bit(kInnerCarrierBefore.contains(before)) |
                         (bit(kGenericMarks.contains(before)) &
                          bit(kCarrierThroughMark.contains(symbol_before(working, position, 2))));
  const unsigned vowel = bit(kVowels.contains(working[position]));
  return {{initial != 0 ? kInitialCarrier : kInnerCarrier, 0},
          static_cast<unsigned char>(vowel & (initial | inner)),
          0};
}

struct VowelsTakingACarrier {
  static constexpr Reach kReach{1, 0};
  static unsigned marks(const char* at) {
    return VowelsAfterOtherThanSmallLettersAndDigits::marks(at) |
           VowelsAfterCarrierContext::marks(at);
  }
};
static_assert(VowelsAfterOtherThanSmallLettersAndDigits::kReach.behind <=
                  VowelsTakingACarrier::kReach.behind &&
              VowelsAfterCarrierContext::kReach.behind <= VowelsTakingACarrier::kReach.behind);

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
