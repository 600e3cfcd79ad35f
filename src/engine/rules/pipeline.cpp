// A pass run on its own, as the tests and the benchmarks run each.
#include "engine/rules/pipeline.h"

#include "engine/language.h"
#include "engine/text/padded_line.h"

namespace scribora::engine {

void run_alone(PassFunction pass, char* working, Language language) {
  PaddedLine line(working);
  line.write_back(working, pass(line.symbols(), line.length(), language));
}

}  // namespace scribora::engine
