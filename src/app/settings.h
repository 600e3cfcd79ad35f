// What the user can choose for a run, on the command line or by the build.
#ifndef SCRIBORA_APP_SETTINGS_H_
#define SCRIBORA_APP_SETTINGS_H_

#include <cstddef>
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

// Each thread has kBlocksPerThread blocks of lines in flight: a limit keeps that memory small.
inline constexpr std::size_t kMostJobs = 64;

struct Settings {
  Language language = kDefaultLanguage;
  // The encoding of the text read, or none to decide it from the text's start.
  std::optional<Encoding> encoding;
  // The threads the filter transcribes on, at most kMostJobs; 1 transcribes on the
  // thread that reads.
  std::size_t jobs = 1;
};

}  // namespace scribora

#endif  // SCRIBORA_APP_SETTINGS_H_
