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
