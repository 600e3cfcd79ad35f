#include "app/batch_run.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/console.h"
#include "engine/language.h"
#include "engine/translation.h"

namespace scribora {
namespace {

// The count handed to the line read: a line arrives with at most 999,999 bytes.
constexpr int kLineReadCount = 1000000;
// Most bytes a line may have before translation, its line feed included.
constexpr std::int32_t kPerLineLimit = 10000;
// Most characters the output text may hold.
constexpr std::int32_t kOutputCapacity = 1000000;
constexpr double kTicksPerSecond = 1000.0;

constexpr int kFailure = 1;
constexpr int kSuccess = 0;

// Line output: the text and a line feed.
void put_line(std::FILE* console, const char* text) {
  std::fputs(text, console);
  std::fputc('\n', console);
}

template <class... Values>
std::string format(const char* pattern, Values... values) {
  const int size = std::snprintf(nullptr, 0, pattern, values...);
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, pattern, values...);
  return text;
}

// Shows a limit stop: the warning, the pause, a cleared console that no longer
// shows the banner, and the warning again.
void report_limit_stop(std::FILE* console, const std::string& warning, std::int32_t line_number) {
  std::fputs(warning.c_str(), console);
  console::pause(console);
  console::clear(console);
  put_line(console, "Translating...\n");
  std::fputs(warning.c_str(), console);
  std::fprintf(console, "Translated till line %d:\n\n", line_number - 1);
}

// The counters of the run.
struct Reading {
  std::int32_t input_characters = 0;
  std::int32_t output_length = 0;
  bool limit_stop = false;
  std::int64_t end_reading = 0;
};

// The line loop: reads `input` into `line`, transcribes each line and appends it to
// `output` until the end of the file or a limit stops it. False on a read error.
bool transcribe_lines(std::FILE* input, std::FILE* console, char* line, char* output,
                      Reading& reading) {
  std::int32_t line_number = 1;
  while (console::read_line(line, kLineReadCount, input)) {
    std::int32_t line_length = static_cast<std::int32_t>(std::strlen(line));
    if (line_length > kPerLineLimit) {
      reading.end_reading = console::milliseconds();
      reading.limit_stop = true;
      const std::string warning = format(
          "WARNING:\n%d character(s) too much (before translation) in line %d.\n"
          "Maximum amount of characters allowed for one line: 10'000 (before translation)\n\n\n",
          line_length - kPerLineLimit, line_number);
      report_limit_stop(console, warning, line_number);
      return true;
    }

    if (line_length > 1) {
      translation(line);
    } else {
      short_pipeline(line);
    }
    reading.input_characters += line_length;
    const std::int32_t remaining_capacity = kOutputCapacity - reading.output_length;
    line_length = static_cast<std::int32_t>(std::strlen(line));

    if (line_length > remaining_capacity) {
      reading.end_reading = console::milliseconds();
      reading.limit_stop = true;
      const std::string warning = format(
          "WARNING:\nMaximum amount of total characters reached on line %d:\n"
          "%d character(s) too much (after translation) in line %d.\n\n"
          "Maximum amount of characters allowed for this line: %d (after translation)\n\n\n",
          line_number, line_length - remaining_capacity, line_number, remaining_capacity);
      report_limit_stop(console, warning, line_number);
      return true;
    }

    std::memcpy(output + reading.output_length, line, static_cast<std::size_t>(line_length) + 1);
    reading.output_length += line_length;
    ++line_number;
  }
  return !std::ferror(input);
}

// Writes the whole output text; false when the file could not be opened, written or closed.
bool write_output(const char* name, const char* output, std::int32_t output_length) {
  std::FILE* file = console::open_text(name, "w");
  if (file == nullptr) return false;
  const std::size_t length = static_cast<std::size_t>(output_length);
  const bool written = std::fwrite(output, 1, length, file) == length;
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  const bool closed = std::fclose(file) == 0;
  return written && flushed && closed;
}

int fail(std::FILE* console, const std::string& message) {
  std::fputs(message.c_str(), console);
  console::pause(console);
  return kFailure;
}

}  // namespace

int run_batch(const BatchFiles& files, std::FILE* console) {
  console::clear(console);
  const std::int64_t start_reading = console::milliseconds();
  put_line(console, format("SCRIBORA | Version 1.0 | %s\n", language_name(kBuiltLanguage)).c_str());
  put_line(console, "Translating...\n");

  std::FILE* input = console::open_text(files.input, "r");
  if (input == nullptr) {
    return fail(console,
                format("Could not open/find %s. Please name your inputfile \"input.txt\".\n\n",
                       files.input));
  }

  // Both buffers live for the whole run. The working string can grow to twice a
  // line of the per-line limit, far inside the line buffer.
  const std::unique_ptr<char[]> line(new char[kLineReadCount]);
  const std::unique_ptr<char[]> output(new char[kOutputCapacity + 1]);
  output[0] = '\0';

  Reading reading;
  const bool read_to_the_end = transcribe_lines(input, console, line.get(), output.get(), reading);
  std::fclose(input);
  // A read error must not pass for the end of the file: the text would be cut short.
  if (!read_to_the_end) return fail(console, format("Could not read \"%s\"\n\n", files.input));
  std::fprintf(console, "Translating %d character(s) from %s was successful.\n",
               reading.input_characters, files.input);

  if (!write_output(files.output, output.get(), reading.output_length)) {
    return fail(console, format("Could not write \"%s\"\n\n", files.output));
  }
  std::fprintf(console, "Writing %d character(s) to %s was successful.\n\n", reading.output_length,
               files.output);

  if (!reading.limit_stop) reading.end_reading = console::milliseconds();
  std::fprintf(console, "Length of old string: %d\n", reading.input_characters);
  std::fprintf(console, "Length of new string: %d\n", reading.output_length);
  std::fprintf(console, "Amount of new character(s): %d\n\n",
               reading.output_length - reading.input_characters);
  const double seconds = static_cast<double>(reading.end_reading - start_reading) / kTicksPerSecond;
  std::fprintf(console, "Translated in %.3f seconds.\n\n\n", seconds);
  console::pause(console);
  return kSuccess;
}

}  // namespace scribora
