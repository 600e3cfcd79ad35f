// The fused steps: each scans once for what a run of passes scans for one pass at a
// time, and applies the same rules, taken from the rules' own headers.
#include "engine/fast_pipeline.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "engine/candidates.h"
#include "engine/carrier_rules.h"
#include "engine/pipeline.h"
#include "engine/positions.h"
#include "engine/symbols.h"
#include "engine/vowel_rules.h"
#include "engine/working_string.h"

namespace scribora::engine {
namespace {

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

struct PlainVowels {
  static constexpr Reach kReach{0, 0};
  static unsigned marks(const char* at) { return members_of(kVowels, load(at)); }
};

std::size_t shape_all_vowels(char* working, std::size_t length, Language) {
  for_each_candidate<PlainVowels::kReach>(
      working, length, PlainVowels::marks, [&](std::size_t position) {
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

Edit either_carrier(const char* working, std::size_t length, std::size_t position) {
  const Edit initial = initial_carrier(working, length, position);
  return initial.inserted_count != 0 ? initial : inner_carrier(working, length, position);
}

struct VowelsTakingACarrier {
  static constexpr Reach kReach{1, 0};
  static unsigned marks(const char* at) {
    return VowelsAfterOtherThanSmallLetters::marks(at) | VowelsAfterCarrierContext::marks(at);
  }
};
static_assert(VowelsAfterOtherThanSmallLetters::kReach.behind <=
                  VowelsTakingACarrier::kReach.behind &&
              VowelsAfterCarrierContext::kReach.behind <= VowelsTakingACarrier::kReach.behind);

std::size_t both_carriers(char* working, std::size_t length, Language) {
  return rebuild<either_carrier, VowelsTakingACarrier>(working, length);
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
    {"carriers", both_carriers, "vowel_first_letter", 2},
    {"vowel_shapes", shape_all_vowels, "design_va", 5},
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
