#include "app/filter.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "app/files.h"
#include "app/memory.h"
#include "app/text_input.h"
#include "app/transcription.h"

namespace scribora {
namespace {

constexpr int kFailure = 1;
constexpr int kSuccess = 0;

bool is_standard_stream(const char* name) {
  return std::strcmp(name, "-") == 0;
}

int report(const char* name, const std::string& reason) {
  std::fprintf(stderr, "scribora: %s: %s\n", name, reason.c_str());
  return kFailure;
}

int transcribe(const char* input_name, const char* output_name, const Settings& settings) {
  const char* const input_shown = is_standard_stream(input_name) ? "standard input" : input_name;
  const char* const output_shown =
      is_standard_stream(output_name) ? "standard output" : output_name;

  files::InputFile input_file;
  if (is_standard_stream(input_name) ? !input_file.use_standard_input()
                                     : !input_file.open(input_name)) {
    return report(input_shown, input_file.error());
  }
  files::OutputFile output_file;
  if (is_standard_stream(output_name) ? !output_file.use_standard_output()
                                      : !output_file.open(output_name)) {
    return report(output_shown, output_file.error());
  }
  // Standard output appended to the input file would feed the run its own output.
  if (output_file.overwrites(input_file)) return report(input_shown, "input file is output file");

  TextInput input(input_file, settings.encoding);
  if (!input.start()) return report(input_shown, input_file.error());
  TextOutput output(output_file, input.encoding(), input.has_byte_order_mark());
  LineBatch batch(settings.language);
  while (const std::optional<SymbolText> lines = input.next_lines(kBatchSymbols)) {
    batch.add(*lines);
    if (!output.write(batch.transcribe())) return report(output_shown, output_file.error());
  }
  if (input.failed()) return report(input_shown, input_file.error());
  // The end is written even with no line at all, so that an empty text still gets its
  // byte order mark.
  if (!output.write(batch.transcribe()) || !output_file.commit()) {
    return report(output_shown, output_file.error());
  }
  return kSuccess;
}

}  // namespace

int run_filter(const char* input, const char* output, const Settings& settings) {
  try {
    return transcribe(input, output, settings);
  } catch (const std::bad_alloc&) {
    std::fputs(memory::kShortageMessage, stderr);
    return kFailure;
  }
}

}  // namespace scribora
