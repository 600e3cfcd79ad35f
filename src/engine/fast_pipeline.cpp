// The fused steps: each scans once for what a run of passes scans for one pass at a
// time, and applies the same rules, taken from the rules' own headers.
#include "engine/fast_pipeline.h"

#include <array>
#include <cstddef>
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
// The normalisation in two scans. Lowering touches only 'A' to 'Z' and the special
// signs only bytes above 127 that are no umlaut letter, and no image of either is an
// umlaut letter, so each symbol is lowered and replaced in one step, in place; the
// umlaut letters are then written as their pairs.

constexpr ByteMap kNormalised = [] {
  char from[256];
  char to[256];
  for (int byte = 0; byte < 256; ++byte) {
    from[byte] = static_cast<char>(byte);
    to[byte] = kSpecialSigns[kSmallLetters[static_cast<char>(byte)]];
  }
  return ByteMap{{from, 256}, {to, 256}};
}();

struct CapitalsOrAboveAscii {
  static constexpr Reach kReach{0, 0};
  static unsigned marks(const char* at) { return Capitals::marks(at) | AboveAscii::marks(at); }
};

std::size_t normalise(char* working, std::size_t length, Language) {
  for_each_candidate<CapitalsOrAboveAscii::kReach>(
      working, length, CapitalsOrAboveAscii::marks, [&](std::size_t position) {
        working[position] = kNormalised[working[position]];
        return position + 1;
      });
  return rebuild<umlaut_edit, AboveAscii>(working, length);
}

// ---------------------------------------------------------------------------
// The three contractions in one scan. No two groups share a letter but ‹sch› and
// ‹ch›, and no sign is a letter of any group, so a contraction never makes or breaks
// an occurrence of another group; where ‹sch› and ‹ch› overlap, the sch sign, which
// its pass writes first, takes the c h.

template <const std::string_view& and_group>
Edit any_contraction(const char* working, std::size_t length, std::size_t position) {
  const Edit and_sign = contraction<and_group, '&'>(working, length, position);
  if (and_sign.removed != 0) return and_sign;
  const Edit sch_sign = contraction<kSchGroup, 'C'>(working, length, position);
  if (sch_sign.removed != 0) return sch_sign;
  return contraction<kChGroup, '0'>(working, length, position);
}

template <const std::string_view& and_group>
struct StartsOfAnyGroup {
  static constexpr Reach kReach{0, 2};
  static_assert(and_group.size() - 1 <= kReach.ahead && kSchGroup.size() - 1 <= kReach.ahead);
  static unsigned marks(const char* at) {
    return StartsOf<and_group>::marks(at) | StartsOf<kSchGroup>::marks(at) |
           StartsOf<kChGroup>::marks(at);
  }
};

std::size_t contract_all(char* working, std::size_t length, Language language) {
  if (language == Language::kEnglish) {
    return rebuild<any_contraction<kEnglishAndGroup>, StartsOfAnyGroup<kEnglishAndGroup>>(working,
                                                                                          length);
  }
  return rebuild<any_contraction<kGermanAndGroup>, StartsOfAnyGroup<kGermanAndGroup>>(working,
                                                                                      length);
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
        return position + 1;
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
        return position + 1;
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
    {"normalisation", normalise, "cap_to_small", 3},
    {"contractions", contract_all, "und_and_to_sign", 3},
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

std::size_t run_fast_pipeline(char* working, std::size_t length, Language language) {
  for (const Step& step : fast_pipeline(language))
    length = step.run(working, length, language);
  return length;
}

}  // namespace scribora::engine
