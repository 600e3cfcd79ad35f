// The pipeline as the engine runs it: the fused steps of engine/fast/fast_steps.h where the
// pipeline has a run of passes they stand for, the passes themselves elsewhere, and the
// chunks of lines they run on.
#include "engine/fast/fast_pipeline.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/fast/fast_steps.h"
#include "engine/fast/positions.h"
#include "engine/language.h"
#include "engine/rules/passes.h"
#include "engine/rules/pipeline.h"

namespace scribora::engine {
namespace {

// The steps: the fused ones where the pipeline has a run of passes they stand for,
// the passes themselves elsewhere.

// The most passes a fused step stands for.
constexpr std::size_t kMostFused = 6;

struct Fused {
  std::string_view name;
  PassFunction run;
  PassFunction run_with_avx2;
  // The passes it stands for, in the order they run.
  std::array<PassFunction, kMostFused> passes;
  std::size_t count;
};

// The step's build for the processors with AVX2, where there is one.
template <PassFunction step>
constexpr PassFunction avx2_build() {
#if SCRIBORA_AVX2_BUILD
  return with_avx2<step>;
#else
  return step;
#endif
}

// Whether `passes` run one after the other, in this order, in a pipeline, decided when
// compiling, so that a change of the pipeline that leaves a fused step unused does not
// compile.
template <PassFunction first, PassFunction... rest>
struct PassRun {
  // Whether `first` runs in the pipeline of `language` and `rest` right after it. Past
  // the end of the pipeline no pass runs; the index looked at is kept inside it.
  template <Language language, std::size_t... k>
  static constexpr bool runs_in(std::index_sequence<k...>) {
    constexpr std::size_t at = index_of<language, first>();
    return at < kPassCount &&
           ((at + 1 + k < kPassCount &&
             kRunsAt<language, (at + 1 + k < kPassCount ? at + 1 + k : 0), rest>)&&...);
  }

  static constexpr bool kInAPipeline =
      runs_in<Language::kGerman>(std::make_index_sequence<sizeof...(rest)>{}) ||
      runs_in<Language::kEnglish>(std::make_index_sequence<sizeof...(rest)>{});
};

template <PassFunction step, PassFunction... passes>
constexpr Fused fused(std::string_view name) {
  static_assert(sizeof...(passes) <= kMostFused);
  static_assert(PassRun<passes...>::kInAPipeline,
                "a fused step stands for a run of passes of a pipeline");
  return {name, step, avx2_build<step>(), {passes...}, sizeof...(passes)};
}

constexpr Fused kFused[] = {
    fused<normalise_and_contract, cap_to_small, specialsigns, uml_r, und_and_to_sign, sch_to_C,
          ch_to_0>("normalisation_and_contractions"),
    fused<mark_pairs_and_groups, db, wh>("marks"),
    fused<mark_pairs_and_groups, wh, db>("marks"),
    fused<both_carriers, vowel_first_letter, dv>("carriers"),
    fused<shape_consonants_and_marks, design_g_G, design_sch, design_db, design_wh>(
        "consonant_shapes"),
    fused<shape_umlaut_markers, design_uml>("design_uml"),
    fused<shape_all_vowels, design_va, design_ve, design_vi, design_vo, design_vu>("vowel_shapes"),
    fused<adjust_word_boundaries, design_space_r, design_und>("word_boundaries"),
};

// Whether `fused` stands for the passes of `passes` from `index` on.
bool stands_at(const Fused& fused, const Pipeline& passes, std::size_t index) {
  if (index + fused.count > passes.size()) return false;
  for (std::size_t k = 0; k < fused.count; ++k) {
    if (passes[index + k].run != fused.passes[k]) return false;
  }
  return true;
}

std::vector<Step> steps_of(Language language, Build build) {
  const Pipeline& passes = pipeline(language);
  std::vector<Step> steps;
  for (std::size_t index = 0; index < passes.size();) {
    Step step{passes[index].name, passes[index].run, index, 1};
    for (const Fused& fused : kFused) {
      if (stands_at(fused, passes, index)) {
        step = {fused.name, build == Build::kAvx2 ? fused.run_with_avx2 : fused.run, index,
                fused.count};
      }
    }
    steps.push_back(step);
    index += step.count;
  }
  return steps;
}

// The build the pipeline takes on this processor, asked for once.
Build fastest_build_here() {
  static const Build build = runs_here(Build::kAvx2) ? Build::kAvx2 : Build::kEveryProcessor;
  return build;
}

}  // namespace

bool runs_here(Build build) {
  if (build == Build::kEveryProcessor) return true;
  return SCRIBORA_AVX2_BUILD && avx2_runs_here();
}

const std::vector<Step>& fast_pipeline(Language language, Build build) {
  static const std::vector<Step> german = steps_of(Language::kGerman, Build::kEveryProcessor);
  static const std::vector<Step> english = steps_of(Language::kEnglish, Build::kEveryProcessor);
  static const std::vector<Step> german_avx2 = steps_of(Language::kGerman, Build::kAvx2);
  static const std::vector<Step> english_avx2 = steps_of(Language::kEnglish, Build::kAvx2);
  if (build == Build::kAvx2) return language == Language::kEnglish ? english_avx2 : german_avx2;
  return language == Language::kEnglish ? english : german;
}

const std::vector<Step>& fast_pipeline(Language language) {
  return fast_pipeline(language, fastest_build_here());
}

// The last line feed is looked for sixteen symbols at a time, back from the chunk's
// longest end: a line of thousands of symbols lies before it.
std::size_t chunk_end(const char* lines, std::size_t start, std::size_t length) {
  if (length - start <= kChunkSymbols) return length;
  static_assert(kChunkSymbols % 16 == 0);
  for (std::size_t end = start + kChunkSymbols; end > start; end -= 16) {
    const unsigned feeds = equal(load(lines + end - 16), every_byte('\n'));
    if (feeds != 0) return end - 16 + static_cast<std::size_t>(std::bit_width(feeds));
  }
  const void* feed = std::memchr(lines + start, '\n', length - start);
  return feed == nullptr ? length
                         : static_cast<std::size_t>(static_cast<const char*>(feed) - lines) + 1;
}

std::size_t run_fast_pipeline(char* working, std::size_t length, Language language, Build build) {
  for (const Step& step : fast_pipeline(language, build))
    length = step.run(working, length, language);
  return length;
}

std::size_t run_fast_pipeline(char* working, std::size_t length, Language language) {
  return run_fast_pipeline(working, length, language, fastest_build_here());
}

}  // namespace scribora::engine
