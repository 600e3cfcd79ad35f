// The language setting, fixed when the program is built (CMake option SCRIBORA_LANGUAGE).
#ifndef SCRIBORA_ENGINE_LANGUAGE_H_
#define SCRIBORA_ENGINE_LANGUAGE_H_

namespace scribora {

enum class Language { kGerman, kEnglish };

#if defined(SCRIBORA_LANGUAGE_ENGLISH) && SCRIBORA_LANGUAGE_ENGLISH
inline constexpr Language kLanguage = Language::kEnglish;
#else
inline constexpr Language kLanguage = Language::kGerman;
#endif

inline constexpr bool kEnglish = kLanguage == Language::kEnglish;

// The language as the start-up banner names it.
inline constexpr const char* kLanguageName = kEnglish ? "English" : "German";

}  // namespace scribora

#endif  // SCRIBORA_ENGINE_LANGUAGE_H_
