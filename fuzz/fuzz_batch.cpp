// Runs the whole batch run on arbitrary input files: many lines, empty lines, lines
// past the per-line limit, carriage returns and zero bytes, in Windows-1252, UTF-8 and
// UTF-16 with and without a byte order mark. The first byte chooses the byte order mark
// the file starts with, if any, or that each byte is widened to a UTF-16 unit without
// one, and the language. The
// run must always end with exit status 0 and a written output file whose symbols keep
// the growth bound and hold none of the bytes that never reach the output.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "app/batch_run.h"
#include "app/encoding.h"
#include "app/settings.h"
#include "line_checks.h"

namespace {

std::string folder;
std::string input_name;
std::string output_name;
std::FILE* console = nullptr;

void remove_files() {
  std::remove(input_name.c_str());
  std::remove(output_name.c_str());
  rmdir(folder.c_str());
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "batch check failed: %s\n", what);
  std::abort();
}

// The symbols of a text as the run reads it.
std::string symbols_of(const std::string& bytes, scribora::DetectedEncoding detected) {
  scribora::Decoder decoder(detected.encoding);
  std::string symbols;
  std::u32string kept;
  decoder.decode(std::string_view(bytes).substr(detected.bom_length), symbols, kept);
  decoder.finish(symbols, kept);
  return symbols;
}

// What the run must write for `symbols`, made line by line without the batch run: each
// line up to its line feed (a carriage return before it is part of the line end, and
// written back before it) goes through the engine on its own, and a line of more than
// the per-line limit stops the reading. The inputs are too short to fill the output
// text.
std::string expected_transcription(const std::string& symbols, scribora::Language language) {
  std::string result;
  for (std::size_t from = 0; from < symbols.size();) {
    std::size_t end = symbols.find('\n', from);
    end = end == std::string::npos ? symbols.size() : end + 1;
    std::string line = symbols.substr(from, end - from);
    from = end;
    const bool crlf = line.size() >= 2 && line.ends_with("\r\n");
    if (crlf) line.erase(line.size() - 2, 1);
    if (line.size() > scribora::kPerLineLimit) break;
    std::string transcribed = scribora::checks::transcribe(
        line,
        line.size() > 1 ? scribora::checks::Pipeline::kFull : scribora::checks::Pipeline::kShort,
        language);
    if (crlf) transcribed.insert(transcribed.size() - 1, 1, '\r');
    result += transcribed;
  }
  return result;
}

// How the file starts: no mark, a byte order mark, or each byte of the rest widened to
// a UTF-16 unit, little- or big-endian, without a mark.
enum class Start { kAsIs, kUtf8Mark, kUtf16LEMark, kUtf16BEMark, kWidenedLE, kWidenedBE };
constexpr Start kStarts[] = {Start::kAsIs,        Start::kUtf8Mark,  Start::kUtf16LEMark,
                             Start::kUtf16BEMark, Start::kWidenedLE, Start::kWidenedBE};

std::string file_of(Start start, std::string_view rest) {
  switch (start) {
    case Start::kAsIs:
      return std::string(rest);
    case Start::kUtf8Mark:
      return "\xEF\xBB\xBF" + std::string(rest);
    case Start::kUtf16LEMark:
      return "\xFF\xFE" + std::string(rest);
    case Start::kUtf16BEMark:
      return "\xFE\xFF" + std::string(rest);
    case Start::kWidenedLE:
    case Start::kWidenedBE: {
      std::string widened;
      for (const char byte : rest) {
        widened += start == Start::kWidenedLE ? byte : '\0';
        widened += start == Start::kWidenedLE ? '\0' : byte;
      }
      return widened;
    }
  }
  return std::string(rest);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every run syncs output.txt to the disk; in a folder held in memory that costs nothing.
  const std::filesystem::path in_memory = "/dev/shm";
  const std::filesystem::path base =
      std::filesystem::is_directory(in_memory) && access(in_memory.c_str(), W_OK) == 0
          ? in_memory
          : std::filesystem::temp_directory_path();
  std::string pattern = (base / "scribora-fuzz-batch-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a temporary folder");
  folder = pattern;
  input_name = folder + "/input.txt";
  output_name = folder + "/output.txt";
  std::atexit(remove_files);
  console = std::fopen("/dev/null", "w");
  if (console == nullptr) fail("cannot open /dev/null for the console");
  // The pause waits for a key when standard input is a terminal; a fuzzing run never may.
  if (std::freopen("/dev/null", "r", stdin) == nullptr) fail("cannot close standard input");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text =
      file_of(kStarts[data[0] % std::size(kStarts)],
              std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  scribora::Settings settings;
  settings.language = data[0] / std::size(kStarts) % 2 == 0 ? scribora::Language::kGerman
                                                            : scribora::Language::kEnglish;
  std::FILE* input = std::fopen(input_name.c_str(), "wb");
  if (input == nullptr || std::fwrite(text.data(), 1, text.size(), input) != text.size() ||
      std::fclose(input) != 0) {
    fail("cannot write the input file");
  }
  std::remove(output_name.c_str());

  if (scribora::run_batch({input_name.c_str(), output_name.c_str()}, console, settings) != 0) {
    fail("the batch run did not return 0");
  }
  struct stat output_status;
  if (stat(output_name.c_str(), &output_status) != 0) fail("no output file");

  std::ifstream stream(output_name, std::ios::binary);
  const std::string output{std::istreambuf_iterator<char>(stream),
                           std::istreambuf_iterator<char>()};
  // The output is written in the encoding the input was read in.
  const scribora::DetectedEncoding detected = scribora::detect_encoding(text);
  if (!std::string_view(output).starts_with(text.substr(0, detected.bom_length))) {
    fail("the output does not start with the byte order mark of the input");
  }
  const std::string symbols = symbols_of(output, detected);
  if (symbols.size() > 2 * symbols_of(text, detected).size()) {
    fail("the output is more than twice as long as the input");
  }
  if (scribora::checks::holds_a_byte_never_in_the_output(symbols)) {
    fail("the output holds a byte that never reaches the output");
  }
  if (symbols != expected_transcription(symbols_of(text, detected), settings.language)) {
    fail("the output is not the transcription of the input line by line");
  }
  return 0;
}
