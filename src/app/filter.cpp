#include "app/filter.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "app/console.h"
#include "app/files.h"
#include "app/memory.h"
#include "app/quoting.h"
#include "app/text_input.h"
#include "app/transcription.h"

namespace scribora {
namespace {

constexpr int kFailure = 1;
constexpr int kSuccess = 0;

bool is_standard_stream(const char* name) {
  return std::strcmp(name, "-") == 0;
}

int report(const std::string& name, const std::string& reason) {
  console::write_text(stderr, "scribora: " + name + ": " + reason + "\n");
  return kFailure;
}

int transcribe(const char* input_name, const char* output_name, const Settings& settings) {
  const std::string input_shown =
      is_standard_stream(input_name) ? "standard input" : quoted_name(input_name);
  const std::string output_shown =
      is_standard_stream(output_name) ? "standard output" : quoted_name(output_name);

  files::OutputFile output_file;
  std::optional<TextOutput> output;
  LineBatch batch(settings.language);
  {
    files::InputFile input_file;
    if (is_standard_stream(input_name) ? !input_file.use_standard_input()
                                       : !input_file.open(input_name)) {
      return report(input_shown, input_file.error());
    }
    if (is_standard_stream(output_name) ? !output_file.use_standard_output()
                                        : !output_file.open(output_name)) {
      return report(output_shown, output_file.error());
    }
    // Standard output appended to the input file would feed the run its own output.
    if (output_file.overwrites(input_file)) return report(input_shown, "input file is output file");

    TextInput input(input_file, settings.encoding);
    if (!input.start()) return report(input_shown, input_file.error());
    output.emplace(output_file, input.encoding(), input.has_byte_order_mark());
    while (const std::optional<SymbolText> lines = input.next_lines(kBatchSymbols)) {
      batch.add(*lines);
      input.drop_handed_out();
      if (!output->write(batch.transcribe())) return report(output_shown, output_file.error());
    }
    if (input.failed()) return report(input_shown, input_file.error());
  }
  // The input is closed by now: the output may replace it, and Windows replaces no file
  // that is open. The end is written even with no line at all, so that an empty text
  // still gets its byte order mark.
  if (!output->write(batch.transcribe()) || !output_file.commit()) {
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
