// The two rule sets, German and English. Both are in every build; the build setting
// (CMake option SCRIBORA_LANGUAGE) picks only the default.
#ifndef SCRIBORA_ENGINE_LANGUAGE_H_
#define SCRIBORA_ENGINE_LANGUAGE_H_

#include <string_view>

namespace scribora {

enum class Language { kGerman, kEnglish };

// The rules of `translation(char*)` and of the console run.
#if defined(SCRIBORA_LANGUAGE_ENGLISH) && SCRIBORA_LANGUAGE_ENGLISH
inline constexpr Language kBuiltLanguage = Language::kEnglish;
#else
inline constexpr Language kBuiltLanguage = Language::kGerman;
#endif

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
