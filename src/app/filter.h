// The filter: the program with operands, transcribing one text into another with
// nothing on the console but errors.
#ifndef SCRIBORA_APP_FILTER_H_
#define SCRIBORA_APP_FILTER_H_

#include "app/settings.h"

namespace scribora {

// Transcribes the file `input` into the file `output`, where "-" stands for standard
// input or standard output, and returns the exit status: 0, or 1 after an error,
// reported on standard error as "scribora: NAME: reason". Lines may have any length
// and the output has no cap; the memory taken is bounded by the longest line and the
// blocks of lines on their way through `settings.jobs` threads. The output file is
// replaced whole or not at all.
int run_filter(const char* input, const char* output, const Settings& settings);

}  // namespace scribora

#endif  // SCRIBORA_APP_FILTER_H_
