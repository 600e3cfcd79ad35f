// What the user can choose for a run, on the command line or by the build.
#ifndef SCRIBORA_APP_SETTINGS_H_
#define SCRIBORA_APP_SETTINGS_H_

#include <optional>

#include "app/encoding.h"
#include "engine/language.h"

namespace scribora {

// The rules of a run that names none: the build setting (CMake option SCRIBORA_LANGUAGE).
#if defined(SCRIBORA_LANGUAGE_ENGLISH) && SCRIBORA_LANGUAGE_ENGLISH
inline constexpr Language kDefaultLanguage = Language::kEnglish;
#else
inline constexpr Language kDefaultLanguage = Language::kGerman;
#endif

struct Settings {
  Language language = kDefaultLanguage;
  // The encoding of the text read, or none to decide it from the text's start.
  std::optional<Encoding> encoding;
};

}  // namespace scribora

#endif  // SCRIBORA_APP_SETTINGS_H_
