#include "app/filter.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "app/console.h"
#include "app/files.h"
#include "app/memory.h"
#include "app/quoting.h"
#include "app/text_input.h"
#include "app/transcription.h"
#include "app/transcription_pool.h"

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

// Transcribes the text batch by batch on this thread; false when a write fails.
bool transcribe_here(TextInput& input, TextOutput& output, LineBatch& batch) {
  while (const std::optional<SymbolText> lines = input.next_lines(kBatchSymbols)) {
    batch.add(*lines);
    input.drop_handed_out();
    if (!output.write(batch.transcribe())) return false;
  }
  return true;
}

// The same with the batches transcribed on `settings.jobs` threads and written, in
// their order, by one more, while this one reads the text; false when a write fails.
bool transcribe_on_threads(TextInput& input, TextOutput& output, LineBatch& batch,
                           const Settings& settings) {
  // Lines that come one at a time are gathered into blocks of at least this many
  // symbols, so that the threads are not woken for each of them.
  constexpr std::size_t kLeastBlock = kBatchSymbols / 2;
  std::optional<TranscriptionPool> threads;
  try {
    threads.emplace(settings.language, settings.jobs,
                    [&output](const SymbolText& text) { return output.write(text); });
  } catch (const std::system_error&) {
    // The system starts no more threads (its limit of them, or of memory for their
    // stacks): the text is transcribed on this one.
    return transcribe_here(input, output, batch);
  }
  TranscriptionPool& pool = *threads;
  while (const std::optional<SymbolText> lines = input.next_lines(kBatchSymbols)) {
    // A line longer than a batch is transcribed here, after the blocks before it are
    // written, so that no more than one such line is held at a time.
    if (lines->symbols.size() > kBatchSymbols) {
      if (!pool.finish()) return false;
      batch.add(*lines);
      input.drop_handed_out();
      if (!output.write(batch.transcribe())) return false;
      continue;
    }
    if (!pool.add(*lines)) return false;
    // Lines without a line feed at their end have to be the last of their block.
    if (pool.filled() >= kLeastBlock || !lines->symbols.ends_with('\n')) pool.submit();
  }
  return pool.finish();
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
    const bool written = settings.jobs > 1 ? transcribe_on_threads(input, *output, batch, settings)
                                           : transcribe_here(input, *output, batch);
    if (!written) return report(output_shown, output_file.error());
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
