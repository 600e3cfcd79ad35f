// The pipeline: the order of the passes in each language, the one table that
// `translation`, the short pipeline, the tests and the benchmarks run.
#ifndef SCRIBORA_ENGINE_RULES_PIPELINE_H_
#define SCRIBORA_ENGINE_RULES_PIPELINE_H_

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/language.h"
#include "engine/rules/passes.h"

namespace scribora::engine {

using PassFunction = std::size_t (*)(char* working, std::size_t length, Language language);

struct Pass {
  std::string_view name;
  PassFunction run;
  // Whether the pass can change a line of at most one byte; the short pipeline runs
  // only these. Every other pass needs a neighbour.
  bool changes_a_single_symbol;
};

inline constexpr std::size_t kPassCount = 22;
using Pipeline = std::array<Pass, kPassCount>;

// The passes in the order they run, each seeing the result of all earlier ones.
constexpr Pipeline pipeline_of(Language language) {
  constexpr Pass kDoubling{"db", db, false};
  constexpr Pass kRepeat{"wh", wh, false};
  // Where a doubled consonant wins over a repeat the pairs are marked first.
  const bool doubling_first = rules_of(language).doubling_wins;
  return {{
      {"cap_to_small", cap_to_small, true},
      {"specialsigns", specialsigns, true},
      {"uml_r", uml_r, true},
      {"und_and_to_sign", und_and_to_sign, false},
      {"sch_to_C", sch_to_C, false},
      {"ch_to_0", ch_to_0, false},
      doubling_first ? kDoubling : kRepeat,
      doubling_first ? kRepeat : kDoubling,
      {"vowel_first_letter", vowel_first_letter, true},
      {"dv", dv, false},
      {"design_g_G", design_g_G, false},
      {"design_sch", design_sch, false},
      {"design_db", design_db, false},
      {"design_wh", design_wh, false},
      {"design_uml", design_uml, false},
      {"design_va", design_va, false},
      {"design_ve", design_ve, false},
      {"design_vi", design_vi, false},
      {"design_vo", design_vo, false},
      {"design_vu", design_vu, false},
      {"design_space_r", design_space_r, false},
      {"design_und", design_und, false},
  }};
}

inline constexpr Pipeline kGermanPipeline = pipeline_of(Language::kGerman);
inline constexpr Pipeline kEnglishPipeline = pipeline_of(Language::kEnglish);

constexpr const Pipeline& pipeline(Language language) {
  return language == Language::kEnglish ? kEnglishPipeline : kGermanPipeline;
}

// A pass as a type, so that the build tells two passes apart by the identity of template
// arguments: comparing the addresses of two functions is no constant expression where
// the null pointer checks of UndefinedBehaviorSanitizer are on.
template <PassFunction pass>
struct PassConstant {};

// Whether `pass` runs at `index` of the pipeline of `language`, decided when compiling.
template <Language language, std::size_t index, PassFunction pass>
inline constexpr bool kRunsAt =
    std::is_same_v<PassConstant<pipeline(language)[index].run>, PassConstant<pass>>;

// Where `pass` runs in the pipeline of `language`, decided when compiling; `kPassCount`
// where it does not.
template <Language language, PassFunction pass>
constexpr std::size_t index_of() {
  return []<std::size_t... index>(std::index_sequence<index...>) {
    std::size_t found = kPassCount;
    ((found = found == kPassCount && kRunsAt<language, index, pass> ? index : found), ...);
    return found;
  }
  (std::make_index_sequence<kPassCount>{});
}

// Runs `pass` on its own on the zero-terminated `working`, which has room for twice
// its length and the terminator, on a padded copy of it.
void run_alone(PassFunction pass, char* working, Language language);

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_RULES_PIPELINE_H_
