// Runs the built program as a user would: in a fresh folder that holds input.txt,
// with no shell in between, and collects everything the run leaves behind.
#ifndef SCRIBORA_TESTS_SYSTEM_PROGRAM_RUN_H_
#define SCRIBORA_TESTS_SYSTEM_PROGRAM_RUN_H_

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scribora::system_test {

// What standard input is while the program runs: /dev/null, closed, or a pipe that
// delivers `RunOptions::piped_input` and then its end.
enum class Input { kDevNull, kClosed, kPipe };

// Where standard output goes while the program runs. Only kCaptured keeps the console text.
enum class Console { kCaptured, kClosed, kDevFull, kBrokenPipe };

struct RunOptions {
  Input input = Input::kDevNull;
  Console console = Console::kCaptured;
  std::vector<std::string> arguments;  // after the program name
  std::string piped_input;             // with Input::kPipe
  // Limits of the run's address space and of the size of the files it writes, in
  // bytes; none when 0.
  unsigned long long address_space_limit = 0;
  unsigned long long file_size_limit = 0;
  // The environment of the run; the test process's own when absent.
  std::optional<std::vector<std::string>> environment;
};

struct RunResult {
  bool exited = false;                // false when a signal ended the run
  int exit_status = -1;               // valid when exited
  bool hung = false;                  // the run did not end in time and was killed
  std::string console;                // standard output, when captured
  std::string errors;                 // standard error
  std::optional<std::string> output;  // the bytes of output.txt, absent when it is no regular file
};

// A fresh temporary folder, removed with everything in it when the object goes.
// The program runs in its subfolder work/; the captured streams lie beside it.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  // The working directory of the run, where input.txt and output.txt lie.
  const std::filesystem::path& work() const { return work_; }

  // Writes `bytes` exactly as given into the file `name` of the working directory.
  void write(const std::string& name, const std::string& bytes) const;

  RunResult run(const RunOptions& options = {}) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path work_;
};

// Throws the system's error for the last failed call, naming `what` was tried.
[[noreturn]] void fail_with_errno(const std::string& what);

// Opens `path` with `flags` (and O_CLOEXEC), creating it as 0644; throws on failure.
int open_or_fail(const std::filesystem::path& path, int flags);

// Whether the tests run under AddressSanitizer, which needs far more address space
// than a limit of the run's own allows.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// The whole content of a file, byte for byte.
std::string read_bytes(const std::filesystem::path& path);

}  // namespace scribora::system_test

#endif  // SCRIBORA_TESTS_SYSTEM_PROGRAM_RUN_H_
