// The fused steps of the consonant and mark shapes, the umlaut markers and the vowel
// shapes.
#include <array>
#include <bit>
#include <cstddef>
#include <iterator>
#include <utility>

#include "engine/fast/avx2_build.h"
#include "engine/fast/fast_steps.h"
#include "engine/fast/positions.h"
#include "engine/language.h"
#include "engine/rules/carrier_rules.h"
#include "engine/rules/consonant_rules.h"
#include "engine/rules/shapes.h"
#include "engine/rules/vowel_rules.h"
#include "engine/text/symbols.h"

namespace scribora::engine {
namespace {

// ---------------------------------------------------------------------------
// The g, the sch sign and the two marks shaped in one scan. Each pass writes only its
// own symbol and reads one neighbour: the g and the sch sign the one after, which the
// scan has not yet shaped, the marks the one before, which it has. Each reads there
// what its pass reads (checked below). The visit has no branch: which symbol it is,
// which neighbour it reads and whether a form applies come from tables, and the store
// is made whether or not the symbol changes.

// The symbols shaped in this scan, and how, in the order of their passes.
constexpr const auto& kShapedSymbols = kConsonantShapes;

// A symbol's pass reads its neighbour as the scan finds it: a neighbour after it is
// not yet shaped, where its pass sees it shaped if that neighbour's pass runs first; a
// neighbour before it is shaped, where its pass sees it as it was if that neighbour's
// pass runs later. Either way each form the neighbour may take calls for the same
// form as the neighbour itself. No form is itself a shaped symbol, so no symbol is
// shaped twice.
static_assert([] {
  const std::size_t count = std::size(kShapedSymbols);
  for (std::size_t reader = 0; reader < count; ++reader) {
    const ConsonantShape& shape = kShapedSymbols[reader];
    for (std::size_t neighbour = 0; neighbour < count; ++neighbour) {
      const bool by_next_symbol = shape.chosen_by == ChosenBy::kNextSymbol;
      const bool seen_otherwise = by_next_symbol ? neighbour < reader : neighbour > reader;
      const char symbol = kShapedSymbols[neighbour].symbol;
      const FormTable& neighbour_forms = *kShapedSymbols[neighbour].forms;
      for (int byte = 0; byte < 256; ++byte) {
        const char form = neighbour_forms[static_cast<char>(byte)];
        if (form == kNone) continue;
        for (const ConsonantShape& shaped : kShapedSymbols) {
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
    offsets[i] = kShapedSymbols[i].chosen_by == ChosenBy::kNextSymbol ? 1 : -1;
  offsets[kUnshaped] = 0;
  return offsets;
}();

// What each symbol becomes, by its place and its neighbour: its form, or itself where
// no form applies. A symbol that is not shaped is its own neighbour and stays.
constexpr auto kShapedForms = [] {
  std::array<std::array<char, 256>, kUnshaped + 1> forms{};
  for (std::size_t i = 0; i < kUnshaped; ++i) {
    for (int byte = 0; byte < 256; ++byte) {
      const char form = (*kShapedSymbols[i].forms)[static_cast<char>(byte)];
      forms[i][byte] = form != kNone ? form : kShapedSymbols[i].symbol;
    }
  }
  for (int byte = 0; byte < 256; ++byte)
    forms[kUnshaped][byte] = static_cast<char>(byte);
  return forms;
}();

// The symbols that `field` holds in each of `rows`, in their order, as the members of a
// set of candidates.
template <const auto& rows, auto field>
constexpr auto kColumn = [] {
  std::array<char, std::size(rows)> column{};
  for (std::size_t i = 0; i < column.size(); ++i)
    column[i] = rows[i].*field;
  return column;
}();

constexpr auto kShaped = kColumn<kConsonantShapes, &ConsonantShape::symbol>;

struct ShapedBeforeMarks {
  static constexpr Reach kReach{0, 0};
  static unsigned marks(const char* at) {
    static constexpr SymbolSet kShapedSet{{kShaped.data(), kShaped.size()}};
    return members_of<kShapedSet>(load(at));
  }
};

}  // namespace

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

namespace {

// ---------------------------------------------------------------------------
// The umlaut markers that a pair calling for the alternative umlaut follows two places
// on, found sixteen at a time by compares of the pairs and written with no visit: where
// every letter is an umlaut, nearly every other symbol is a marker. In prose a marker
// seldom has a pair's second symbol two places on, so the pairs are compared only where
// one has.

constexpr auto kUmlautPairSeconds =
    kColumn<kAlternativeUmlautPairs, &AlternativeUmlautPair::second>;

// The pairs as the compares take them.
constexpr auto kPairsToCompare = [] {
  std::array<SymbolPair, std::size(kAlternativeUmlautPairs)> pairs{};
  for (std::size_t i = 0; i < pairs.size(); ++i)
    pairs[i] = {kAlternativeUmlautPairs[i].second, kAlternativeUmlautPairs[i].third};
  return pairs;
}();

// The places among sixteen symbols at `at` where a pair starts.
template <std::size_t... pair>
unsigned pairs_at(const char* at, std::index_sequence<pair...>) {
  return equal_to_any_pair<kPairsToCompare[pair]...>(load(at), load(at + 1));
}

// The markers among the sixteen symbols at `at` with a pair's second symbol two places
// on, and of those the ones that the pair follows.
unsigned markers_before_a_second(const char* at) {
  static constexpr SymbolSet kSeconds{{kUmlautPairSeconds.data(), kUmlautPairSeconds.size()}};
  return equal(load(at), every_byte(kUmlautMarker)) & members_of<kSeconds>(load(at + 2));
}

unsigned markers_before_a_pair(const char* at, unsigned before_a_second) {
  return before_a_second & pairs_at(at + 2, std::make_index_sequence<kPairsToCompare.size()>{});
}

// The symbols after the alternative umlaut marker are a plain vowel and the pair, none of
// them a marker, a pair's symbol or an umlaut byte, and what a marker becomes is neither,
// so the markers of sixteen symbols found before any is written are those the pass finds
// one after the other.
static_assert([] {
  for (const AlternativeUmlautPair& pair : kAlternativeUmlautPairs) {
    for (const char written : {kAlternativeUmlautMarker, 'a', 'o', 'u', '\xE4', '\xF6', '\xFC'}) {
      if (written == pair.second || written == pair.third || written == kUmlautMarker) return false;
    }
  }
  return kPlainVowelOfUmlaut['\xE4'] == 'a' && kPlainVowelOfUmlaut['\xF6'] == 'o' &&
         kPlainVowelOfUmlaut['\xFC'] == 'u';
}());

}  // namespace

// A pair must lie inside the string: the sixteen symbols whose pairs can reach no further
// than its end are written by the compares, the rest, at the end of the string, by the
// pass's own test of each marker (and all of them where every position is a candidate).
std::size_t shape_umlaut_markers(char* working, std::size_t length, Language) {
  constexpr std::size_t kPairReach = 3;
  std::size_t at = 0;
  if constexpr (!kEveryPosition) {
    for (; at + kBlockSize + kPairReach <= length; at += kBlockSize) {
      PositionMask before_a_second = 0;
      for (std::size_t sixteen = 0; sixteen < kBlockSize; sixteen += 16)
        before_a_second |= PositionMask{markers_before_a_second(working + at + sixteen)} << sixteen;
      if (before_a_second == 0) continue;
      for (std::size_t sixteen = 0; sixteen < kBlockSize; sixteen += 16) {
        for (unsigned markers =
                 markers_before_a_pair(working + at + sixteen,
                                       static_cast<unsigned>(before_a_second >> sixteen) & 0xFFFFu);
             markers != 0; markers &= markers - 1) {
          const std::size_t marker =
              at + sixteen + static_cast<std::size_t>(std::countr_zero(markers));
          working[marker] = kAlternativeUmlautMarker;
          working[marker + 1] = kPlainVowelOfUmlaut[working[marker + 1]];
        }
      }
    }
  }
  for (; at < length; at += 16) {
    unsigned markers =
        kEveryPosition ? 0xFFFFu : equal(load(working + at), every_byte(kUmlautMarker));
    if (length - at < 16) markers &= 0xFFFFu >> (16 - (length - at));
    for (; markers != 0; markers &= markers - 1) {
      const std::size_t marker = at + static_cast<std::size_t>(std::countr_zero(markers));
      if (working[marker] == kUmlautMarker) shape_umlaut_marker(working, length, marker);
    }
  }
  return length;
}

namespace {

// ---------------------------------------------------------------------------
// The five vowel shapes in one scan: the shape of every vowel depends only on what
// stood before it when the first vowel pass began (engine/rules/vowel_rules.h), since
// the rules only look back and nothing they look at is a plain vowel or a shape.
static_assert(
    [] {
      bool written[256] = {};
      for (const VowelRules& rules : kVowelRules) {
        written[static_cast<unsigned char>(rules.vowel)] = true;
        written[static_cast<unsigned char>(rules.after_l)] = true;
        for (int byte = 1; byte < 256; ++byte) {
          written[static_cast<unsigned char>(rules.by_symbol_before[static_cast<char>(byte)])] =
              true;
          written[static_cast<unsigned char>(
              rules.by_consonant_before_mark[static_cast<char>(byte)])] = true;
        }
      }
      written[static_cast<unsigned char>(kNone)] = false;
      for (int byte = 1; byte < 256; ++byte) {
        if (!written[byte]) continue;
        const char symbol = static_cast<char>(byte);
        if (kMarks.contains(symbol) || kLRuleSet.contains(symbol) || symbol == kLRuleLetter)
          return false;
        for (const VowelRules& rules : kVowelRules) {
          if (rules.by_symbol_before[symbol] != kNone ||
              rules.by_consonant_before_mark[symbol] != kNone)
            return false;
        }
      }
      return true;
    }(),
    "no vowel rule looks at a plain vowel or a shape");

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
    if (rules.after_l != kNone)
      shapes.by_symbol_before[pair_index(kLRuleLetter, rules.vowel)] = kNone;
  }
  return shapes;
}();

// The l-rules by the classes of the three symbols two to four places before the vowel,
// as the word boundaries' rules are looked up: each set the rules test is a bit of a
// symbol's class, the line feed one more, and a table by the three classes tells whether
// a rule matches, the symbols from a line feed on counting as none, as the rules see them.
// A line of "e\xDCl" or "AiL" has an 'l' before every third vowel.
struct LRuleSets {
  const SymbolSet* sets[3];
  std::size_t count;
};
constexpr LRuleSets kLRuleSets = [] {
  LRuleSets distinct{};
  for (const Pattern& rule : kLRules) {
    for (std::size_t k = 0; k < 3; ++k) {
      bool named = !rule.tests(k);
      for (std::size_t i = 0; i < distinct.count; ++i)
        named = named || distinct.sets[i]->members() == rule.sets[k]->members();
      if (!named) distinct.sets[distinct.count++] = rule.sets[k];
    }
  }
  return distinct;
}();

constexpr unsigned l_rule_bit(const SymbolSet& set) {
  for (std::size_t i = 0; i < kLRuleSets.count; ++i) {
    if (kLRuleSets.sets[i]->members() == set.members()) return 1u << i;
  }
  return 0;
}

constexpr unsigned kLineStartBit = 1u << kLRuleSets.count;
constexpr std::size_t kLClasses = 16;
static_assert(2 * kLineStartBit <= kLClasses);

constexpr std::array<unsigned char, 256> kLClassOf = [] {
  std::array<unsigned char, 256> classes{};
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t i = 0; i < kLRuleSets.count; ++i) {
      if (kLRuleSets.sets[i]->contains(static_cast<char>(byte)))
        classes[static_cast<std::size_t>(byte)] |= static_cast<unsigned char>(1u << i);
    }
  }
  classes['\n'] = static_cast<unsigned char>(kLineStartBit);
  return classes;
}();
// The line feed and what lies before the start of the string are in no set.
static_assert(!kLClassOf[static_cast<unsigned char>(kNone)] && [] {
  for (std::size_t i = 0; i < kLRuleSets.count; ++i) {
    if (kLRuleSets.sets[i]->contains('\n')) return false;
  }
  return true;
}());

// The class bit of the set of each rule at each distance, 0 where it tests none.
constexpr auto kLRuleBits = [] {
  std::array<std::array<unsigned, 3>, std::size(kLRules)> bits{};
  for (std::size_t rule = 0; rule < bits.size(); ++rule) {
    for (std::size_t k = 0; k < 3; ++k)
      bits[rule][k] = kLRules[rule].tests(k) ? l_rule_bit(*kLRules[rule].sets[k]) : 0;
  }
  return bits;
}();
static_assert([] {
  for (std::size_t rule = 0; rule < std::size(kLRules); ++rule) {
    for (std::size_t k = 0; k < 3; ++k) {
      if (kLRules[rule].tests(k) && kLRuleBits[rule][k] == 0) return false;
    }
  }
  return true;
}());

constexpr std::array<bool, kLClasses* kLClasses* kLClasses> kLRuleMatches = [] {
  std::array<bool, kLClasses * kLClasses * kLClasses> matches{};
  for (std::size_t index = 0; index < matches.size(); ++index) {
    unsigned classes[3] = {static_cast<unsigned>(index / (kLClasses * kLClasses)),
                           static_cast<unsigned>(index / kLClasses % kLClasses),
                           static_cast<unsigned>(index % kLClasses)};
    bool line_start_passed = false;
    for (unsigned& symbol_class : classes) {
      line_start_passed = line_start_passed || (symbol_class & kLineStartBit) != 0;
      if (line_start_passed) symbol_class = 0;
    }
    for (const auto& rule_bits : kLRuleBits) {
      bool all = true;
      for (std::size_t k = 0; k < 3; ++k)
        all = all && (rule_bits[k] == 0 || (classes[k] & rule_bits[k]) != 0);
      matches[index] = matches[index] || all;
    }
  }
  return matches;
}();

bool l_rules_match(const char* working, std::size_t position) {
  const auto class_at = [&](std::size_t distance) {
    return std::size_t{
        kLClassOf[static_cast<unsigned char>(symbol_before(working, position, distance))]};
  };
  return kLRuleMatches[(class_at(2) * kLClasses + class_at(3)) * kLClasses + class_at(4)];
}

// After 'l' the a and e have no shape but the l-rules' (which `shaped_vowel` tries
// only where the symbol before gives none), so there each is its l-rules' shape or
// itself.
static_assert([] {
  for (const VowelRules& rules : kVowelRules) {
    if (rules.after_l != kNone && rules.by_symbol_before[kLRuleLetter] != kNone) return false;
  }
  return true;
}());

// What each symbol becomes where `kShapes` gives none, by whether the l-rules match: an a
// or e after 'l' its l-rules' shape or itself, and every other symbol, which only the
// build in which every position is a candidate visits, itself.
constexpr auto kShapesAfterL = [] {
  std::array<std::array<char, 256>, 2> shapes{};
  for (int byte = 0; byte < 256; ++byte) {
    shapes[0][static_cast<std::size_t>(byte)] = static_cast<char>(byte);
    shapes[1][static_cast<std::size_t>(byte)] = static_cast<char>(byte);
  }
  for (const VowelRules& rules : kVowelRules) {
    if (rules.after_l != kNone) shapes[1][static_cast<unsigned char>(rules.vowel)] = rules.after_l;
  }
  return shapes;
}();

// What the rules make of the symbol at `position` where `kShapes` gives none. Kept out of
// line, so that the visits that need no rules keep their registers.
[[gnu::noinline]] char shaped_by_the_l_rules(const char* working, std::size_t position) {
  return kShapesAfterL[l_rules_match(working, position)]
                      [static_cast<unsigned char>(working[position])];
}

// A mark before a vowel is never 'l', so the shape past a mark is never the l-rules'.
static_assert(!kMarks.contains(kLRuleLetter));

// The symbols before a vowel that the candidates leave out, since no vowel changes
// after them: the carriers, which stand before every vowel that begins a word or
// follows a vowel, 'r', the letter most often before a vowel in German prose that
// shapes none, and the alternative umlaut marker, which stands before the plain vowel
// of every alternative umlaut (in a line of "S\xF6s" or "1\xE4Z" every fourth symbol).
constexpr char kBeforeNoShape[] = {kInitialCarrier, kInnerCarrier, 'r', kAlternativeUmlautMarker};
static_assert(
    [] {
      for (char before : kBeforeNoShape) {
        for (const VowelRules& rules : kVowelRules) {
          if (rules.by_symbol_before[before] != kNone || kMarks.contains(before) ||
              before == kLRuleLetter)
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
    return members_of<kVowels>(load(at)) & ~members_of<kLeftOut>(load(at - 1));
  }
};

// Of the vowels only the a and e after 'l' are left to their rules.

}  // namespace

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
        if (shape == kNone) shape = shaped_by_the_l_rules(working, position);
        working[position] = shape;
      });
  return length;
}

#if SCRIBORA_AVX2_BUILD
template std::size_t with_avx2<shape_consonants_and_marks>(char*, std::size_t, Language);
template std::size_t with_avx2<shape_umlaut_markers>(char*, std::size_t, Language);
template std::size_t with_avx2<shape_all_vowels>(char*, std::size_t, Language);
#endif

}  // namespace scribora::engine
