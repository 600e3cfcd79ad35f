#include "app/batch_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/console.h"
#include "app/files.h"
#include "app/memory.h"
#include "app/quoting.h"
#include "app/text_input.h"
#include "app/transcription.h"

namespace scribora {
namespace {

// The longest piece of a line the run reads at once: a longer line is stopped by the
// per-line limit at its first piece.
constexpr std::size_t kLongestPiece = 999999;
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

// How a file is named in the two success lines: with its encoding unless it is the
// Windows-1252 the program has always read.
std::string named(const char* file, Encoding encoding) {
  if (encoding == Encoding::kWindows1252) return quoted_name(file);
  return format("%s (%s)", quoted_name(file).c_str(), encoding_name(encoding));
}

// A name in the messages that put it in double quotes: so when it is plain, else in the
// shell's quotes alone.
std::string in_quotes(const char* file) {
  const std::string shown = quoted_name(file);
  return shown == file ? "\"" + shown + "\"" : shown;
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

// Where the first line of `symbols` longer than the per-line limit starts, or npos.
// Each search looks back from the end of the longest line allowed, so that the short
// lines of a text are stepped over many at a time.
std::size_t first_long_line(std::string_view symbols) {
  std::size_t start = 0;
  while (symbols.size() - start > kPerLineLimit) {
    const std::size_t last_line_feed = symbols.rfind('\n', start + kPerLineLimit - 1);
    if (last_line_feed == std::string_view::npos || last_line_feed < start) return start;
    start = last_line_feed + 1;
  }
  return std::string_view::npos;
}

// The length of the line of `symbols` that starts at `start`, its line feed included.
std::int32_t line_length(std::string_view symbols, std::size_t start) {
  const std::size_t line_feed = symbols.find('\n', start);
  const std::size_t end = line_feed == std::string_view::npos ? symbols.size() : line_feed + 1;
  return static_cast<std::int32_t>(end - start);
}

// The lines of `symbols`: a line feed ends each but perhaps the last.
std::size_t line_count(std::string_view symbols) {
  // Blocks of a fixed size, which the compiler compares many symbols at a time.
  constexpr std::size_t kBlock = 64;
  std::size_t line_feeds = 0;
  std::size_t at = 0;
  for (; symbols.size() - at >= kBlock; at += kBlock) {
    unsigned char in_block = 0;
    for (std::size_t i = 0; i < kBlock; ++i)
      in_block += symbols[at + i] == '\n';
    line_feeds += in_block;
  }
  for (; at < symbols.size(); ++at)
    line_feeds += symbols[at] == '\n';
  return line_feeds + (symbols.ends_with('\n') ? 0 : 1);
}

// The first `count` symbols of `text`, with their kept characters and line ends.
SymbolText first_symbols(const SymbolText& text, std::size_t count) {
  const std::string_view symbols = text.symbols.substr(0, count);
  const auto kept =
      static_cast<std::size_t>(std::count(symbols.begin(), symbols.end(), kKeptSymbol));
  if (text.every_line_end_crlf) return SymbolText{symbols, text.kept.substr(0, kept), {}, true};
  const auto line_feeds =
      static_cast<std::size_t>(std::count(symbols.begin(), symbols.end(), '\n'));
  const auto crlf_line_ends = static_cast<std::size_t>(
      std::lower_bound(text.crlf_line_ends.begin(), text.crlf_line_ends.end(), line_feeds) -
      text.crlf_line_ends.begin());
  return SymbolText{symbols, text.kept.substr(0, kept), text.crlf_line_ends.first(crlf_line_ends),
                    false};
}

// The reading of the text: the line loop, its counters and the output, written as it
// is transcribed.
class Reading {
 public:
  explicit Reading(Language language) : batch_(language) {
    // The buffer of the run is taken up front.
    batch_.reserve(kBatchSymbols);
  }

  // Transcribes the lines of `input` into `output` until its end or a limit stop. False
  // on a read failure. `output` is null when the output file could not be opened: the
  // text is still read for the report, and nothing is written.
  bool read(TextInput& input, TextOutput* output) {
    output_ = output;
    while (const std::optional<SymbolText> lines = input.next_lines(lines_taken(), kLongestPiece)) {
      const std::size_t long_line = first_long_line(lines->symbols);
      if (long_line == std::string_view::npos) {
        if (!transcribe(*lines)) return true;
        continue;
      }
      // The lines before the long one are transcribed, and the reading stops at it.
      if (long_line == 0 || transcribe(first_symbols(*lines, long_line))) {
        stop_before_translation(line_length(lines->symbols, long_line));
      }
      return true;
    }
    return !input.failed();
  }

  std::int32_t input_characters() const { return input_characters_; }
  std::int32_t output_length() const { return static_cast<std::int32_t>(output_length_); }
  bool limit_stop() const { return limit_stop_; }
  // After a limit stop: its warning, and the number of the line it stopped at.
  const std::string& warning() const { return warning_; }
  std::int32_t line_number() const { return line_number_; }
  std::int64_t end_reading() const { return end_reading_; }
  // Whether the output holds the whole transcription so far: no open or write failed.
  bool written() const { return output_ != nullptr; }

 private:
  std::size_t remaining() const { return kOutputCapacity - output_length_; }
  // The symbols of whole lines taken at once: what the engine is handed at a time, while
  // their transcription, at most twice as long, fits the output text for sure. A line
  // that does not fit comes alone and is checked against what is left.
  std::size_t lines_taken() const {
    return std::max<std::size_t>(1, std::min(kBatchSymbols, remaining() / 2));
  }

  // Transcribes `lines` and writes them out; false when the capacity stopped the reading
  // at the one line they are.
  bool transcribe(const SymbolText& lines) {
    input_characters_ += static_cast<std::int32_t>(lines.symbols.size());
    batch_.add(lines);
    const SymbolText transcribed = batch_.transcribe();
    if (transcribed.symbols.size() > remaining()) {
      stop_after_translation(static_cast<std::int32_t>(transcribed.symbols.size()));
      return false;
    }
    output_length_ += transcribed.symbols.size();
    // After a failed write the reading goes on, so that the report still tells what was read.
    if (output_ != nullptr && !output_->write(transcribed)) output_ = nullptr;
    line_number_ += static_cast<std::int32_t>(line_count(lines.symbols));
    return true;
  }

  void stop_before_translation(std::int32_t length) {
    stop(
        format("WARNING:\n%d character(s) too much (before translation) in line %d.\n"
               "Maximum amount of characters allowed for one line: %d'%03d (before "
               "translation)\n\n\n",
               length - static_cast<std::int32_t>(kPerLineLimit), line_number_,
               static_cast<int>(kPerLineLimit / 1000), static_cast<int>(kPerLineLimit % 1000)));
  }

  void stop_after_translation(std::int32_t length) {
    const auto allowed = static_cast<std::int32_t>(remaining());
    stop(
        format("WARNING:\nMaximum amount of total characters reached on line %d:\n"
               "%d character(s) too much (after translation) in line %d.\n\n"
               "Maximum amount of characters allowed for this line: %d (after translation)\n\n\n",
               line_number_, length - allowed, line_number_, allowed));
  }

  void stop(std::string warning) {
    end_reading_ = console::milliseconds();
    limit_stop_ = true;
    warning_ = std::move(warning);
  }

  LineBatch batch_;
  TextOutput* output_ = nullptr;
  std::size_t output_length_ = 0;
  std::int32_t line_number_ = 1;
  std::int32_t input_characters_ = 0;
  bool limit_stop_ = false;
  std::string warning_;
  std::int64_t end_reading_ = 0;
};

int fail(std::FILE* console, const std::string& message) {
  console::write_text(console, message);
  console::pause(console);
  return kFailure;
}

// The run from the opening of the input on.
int transcribe_files(const BatchFiles& files, std::FILE* console, const Settings& settings,
                     std::int64_t start_reading) {
  // The output goes to a temporary file, which replaces output.txt only at the commit,
  // once the whole text is read and written; a failure before that leaves output.txt alone.
  files::OutputFile output_file;
  std::optional<TextOutput> output;
  Reading reading(settings.language);
  Encoding encoding;
  {
    files::InputFile input_file;
    if (!input_file.open(files.input)) {
      return fail(console,
                  format("Could not open/find %s. Please name your inputfile \"input.txt\".\n\n",
                         quoted_name(files.input).c_str()));
    }
    TextInput input(input_file, settings.encoding);
    // A read error must not pass for the end of the file: the text would be cut short.
    if (!input.start())
      return fail(console, format("Could not read %s\n\n", in_quotes(files.input).c_str()));
    encoding = input.encoding();
    if (output_file.open(files.output)) {
      output.emplace(output_file, encoding, input.has_byte_order_mark());
    }
    if (!reading.read(input, output ? &*output : nullptr)) {
      output_file.abandon();
      return fail(console, format("Could not read %s\n\n", in_quotes(files.input).c_str()));
    }
  }
  // The end is written even with no line at all, so that an empty text still gets its
  // byte order mark. output.txt is replaced before the pause of a limit stop, so that a
  // run ended there (Ctrl-C, a closed terminal) still leaves the lines the warning says
  // are written.
  const bool written = reading.written() && output->write(SymbolText{}) && output_file.commit();
  if (reading.limit_stop()) {
    report_limit_stop(console, reading.warning(), reading.line_number());
  }
  console::write_text(console,
                      format("Translating %d character(s) from %s was successful.\n",
                             reading.input_characters(), named(files.input, encoding).c_str()));
  if (!written) {
    return fail(console, format("Could not write %s\n\n", in_quotes(files.output).c_str()));
  }
  console::write_text(
      console, format("Writing %d character(s) to %s was successful.\n\n", reading.output_length(),
                      named(files.output, encoding).c_str()));

  const std::int64_t end_reading =
      reading.limit_stop() ? reading.end_reading() : console::milliseconds();
  std::fprintf(console, "Length of old string: %d\n", reading.input_characters());
  std::fprintf(console, "Length of new string: %d\n", reading.output_length());
  std::fprintf(console, "Amount of new character(s): %d\n\n",
               reading.output_length() - reading.input_characters());
  const double seconds = static_cast<double>(end_reading - start_reading) / kTicksPerSecond;
  std::fprintf(console, "Translated in %.3f seconds.\n\n\n", seconds);
  console::pause(console);
  return kSuccess;
}

// The run's report of a shortage of memory, which may have to be made where no memory
// is left at all, so it allocates nothing: its message is made at the start of the run,
// and where even that found no memory, the name is shown as it is.
std::FILE* shortage_console = nullptr;
const char* shortage_input = nullptr;
std::string shortage_message;

void report_shortage() {
  if (shortage_message.empty()) {
    std::fprintf(shortage_console, "Not enough memory to translate \"%s\"\n\n", shortage_input);
  } else {
    std::fputs(shortage_message.c_str(), shortage_console);
  }
  console::pause(shortage_console);
}

}  // namespace

int run_batch(const BatchFiles& files, std::FILE* console, const Settings& settings) {
  shortage_console = console;
  shortage_input = files.input;
  shortage_message.clear();
  memory::set_shortage_report(report_shortage);
  console::clear(console);
  const std::int64_t start_reading = console::milliseconds();
  std::fprintf(console, "SCRIBORA | Version %s | %s\n\n", SCRIBORA_VERSION,
               language_name(settings.language));
  put_line(console, "Translating...\n");
  int status;
  try {
    shortage_message =
        format("Not enough memory to translate %s\n\n", in_quotes(files.input).c_str());
    status = transcribe_files(files, console, settings, start_reading);
  } catch (const std::bad_alloc&) {
    // output.txt is as it was: the temporary file is dropped with the output of the run.
    report_shortage();
    status = kFailure;
  }
  memory::set_shortage_report(nullptr);
  return status;
}

}  // namespace scribora
