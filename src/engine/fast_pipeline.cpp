// The pipeline as the engine runs it: the fused steps of engine/fast_steps.h where the
// pipeline has a run of passes they stand for, the passes themselves elsewhere, and the
// chunks of lines they run on.
#include "engine/fast_pipeline.h"

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/fast_steps.h"
#include "engine/language.h"
#include "engine/pipeline.h"

namespace scribora::engine {
namespace {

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
