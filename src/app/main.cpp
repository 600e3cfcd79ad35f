// SCRIBORA: transcribes "input.txt" into the glyph codes of the script font in
// "output.txt". Arguments and the environment are ignored.
#include <cstdio>

#include "app/batch_run.h"
#include "app/console.h"

int main() {
  scribora::console::guard_standard_streams();
  return scribora::run_batch(scribora::kBatchFiles, stdout);
}
