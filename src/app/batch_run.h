// The batch run: the whole life of the program, from the cleared console to the
// final pause. It is the only part that touches files and the console.
#ifndef SCRIBORA_APP_BATCH_RUN_H_
#define SCRIBORA_APP_BATCH_RUN_H_

#include <cstdio>

namespace scribora {

// The text read and the transcription written.
struct BatchFiles {
  const char* input;
  const char* output;
};

// The files of a run: both in the working directory.
inline constexpr BatchFiles kBatchFiles{"input.txt", "output.txt"};

// Transcribes `files.input` line by line into `files.output`, reporting on `console`,
// and returns the exit status: 0 when the output was written, also after a limit
// stopped the reading; 1 when a file could not be opened, read or written.
int run_batch(const BatchFiles& files, std::FILE* console);

}  // namespace scribora

#endif  // SCRIBORA_APP_BATCH_RUN_H_
