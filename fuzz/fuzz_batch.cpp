// Runs the whole batch run on arbitrary input files: many lines, empty lines, lines
// past the per-line limit, carriage returns and zero bytes. The run must always end
// with exit status 0 and a written output file whose text keeps the growth bound and
// holds none of the bytes that never reach the output.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/batch_run.h"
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "scribora-fuzz-batch-XXXXXX").string();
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
  std::FILE* input = std::fopen(input_name.c_str(), "wb");
  if (input == nullptr || std::fwrite(data, 1, size, input) != size || std::fclose(input) != 0) {
    fail("cannot write the input file");
  }
  std::remove(output_name.c_str());

  if (scribora::run_batch({input_name.c_str(), output_name.c_str()}, console) != 0) {
    fail("the batch run did not return 0");
  }
  struct stat output_status;
  if (stat(output_name.c_str(), &output_status) != 0) fail("no output file");

  std::ifstream stream(output_name, std::ios::binary);
  const std::string output{std::istreambuf_iterator<char>(stream),
                           std::istreambuf_iterator<char>()};
  if (output.size() > 2 * size) fail("the output is more than twice as long as the input");
  if (scribora::checks::holds_a_byte_never_in_the_output(output)) {
    fail("the output holds a byte that never reaches the output");
  }
  return 0;
}
