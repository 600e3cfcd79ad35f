// The console run: the whole life of the program without operands, from the cleared
// console to the final pause.
#ifndef SCRIBORA_APP_BATCH_RUN_H_
#define SCRIBORA_APP_BATCH_RUN_H_

#include <cstddef>
#include <cstdio>

#include "app/settings.h"

namespace scribora {

// The text read and the transcription written.
struct BatchFiles {
  const char* input;
  const char* output;
};

// Most characters a line may have before translation, its line feed included; the
// warning writes it with a thousands mark.
inline constexpr std::size_t kPerLineLimit = 10000;
static_assert(kPerLineLimit >= 1000 && kPerLineLimit < 1000000);

// The files of a run: both in the working directory.
inline constexpr BatchFiles kBatchFiles{"input.txt", "output.txt"};

// Transcribes `files.input` into `files.output`, reporting on `console`,
// and returns the exit status: 0 when the output was written, also after a limit
// stopped the reading; 1 when a file could not be opened, read or written, or memory
// ran out. The output is replaced whole or not at all.
int run_batch(const BatchFiles& files, std::FILE* console, const Settings& settings = {});

}  // namespace scribora

#endif  // SCRIBORA_APP_BATCH_RUN_H_
