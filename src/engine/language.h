// The two rule sets, German and English. Every function of the engine takes the one
// to use; the program chooses its default.
#ifndef SCRIBORA_ENGINE_LANGUAGE_H_
#define SCRIBORA_ENGINE_LANGUAGE_H_

#include <string_view>

namespace scribora {

enum class Language { kGerman, kEnglish };

// The language as the start-up banner names it: "German" or "English".
constexpr const char* language_name(Language language) {
  return language == Language::kEnglish ? "English" : "German";
}

namespace engine {

// Everything the two rule sets do differently.
struct LanguageRules {
  // The letters that the and-sign stands for.
  std::string_view and_group;
  // German: a doubled consonant wins over a repeat. The pairs are marked first, a
  // repeat group that holds or precedes a doubling mark, or is a triple, stays, and
  // the first two of a triple pair. English: the repeats are marked first, and of a
  // triple the last two pair.
  bool doubling_wins;
};

constexpr LanguageRules rules_of(Language language) {
  if (language == Language::kEnglish) return {"and", false};
  return {"und", true};
}

}  // namespace engine
}  // namespace scribora

#endif  // SCRIBORA_ENGINE_LANGUAGE_H_
