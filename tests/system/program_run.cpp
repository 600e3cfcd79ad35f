/*
 * Starts the program under test as a child process and gathers its exit state, streams and output
 * file into one result. A run prepares the descriptors, argument list and environment in the
 * parent, then forks; the child applies directory, limits and streams in that order before execve.
 * The parent drops its copies of the child's descriptors, feeds the pipe from a thread while
 * polling for the end, and reads the captured files only once the child is gone. Failed system
 * calls in the parent surface as exceptions, those in the child as exit status 126 or 127.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace scribora::system_test {
namespace {

namespace fs = std::filesystem;

// Far more than any run of the tests needs; a run that takes longer hangs.
constexpr std::chrono::seconds kRunTimeLimit{20};

// Pointers into `texts` with the null entry that execve wants at the end.
std::vector<char*> null_terminated(std::vector<std::string>& texts) {
  // The pointers lead into the strings' own storage, so `texts` must outlive the result and stay
  // unmodified while it is in use.
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The descriptors the child takes as its standard streams; -1 leaves the stream closed.
struct ChildStreams {
  int input = -1;
  int console = -1;
  int errors = -1;
};

// Runs in the child between fork and exec, so it only makes system calls.
[[noreturn]] void exec_child(const char* work, const ChildStreams& streams, char* const* argv,
                             char* const* envp, const RunOptions& options) {
  if (chdir(work) != 0) _exit(126);
  const std::pair<int, unsigned long long> limits[] = {{RLIMIT_AS, options.address_space_limit},
                                                       {RLIMIT_FSIZE, options.file_size_limit}};
  for (const auto& [resource, bytes] : limits) {
    // Soft and hard limit are set alike, so an unprivileged program cannot raise its own limit
    // again.
    const rlimit limit{bytes, bytes};
    if (bytes != 0 && setrlimit(resource, &limit) != 0) _exit(126);
  }
  const int targets[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const int sources[] = {streams.input, streams.console, streams.errors};
  for (int i = 0; i < 3; ++i) {
    if (sources[i] < 0) {
      close(targets[i]);
    } else if (dup2(sources[i], targets[i]) < 0) {
      // The sources were opened close-on-exec; a copy made by dup2 onto another number lacks that
      // flag, so the standard streams survive execve while the originals vanish.
      _exit(126);
    }
  }
  execve(argv[0], argv, envp);
  // Reached only when execve failed, since a successful call does not return; 127 thus differs
  // from the 126 of a failed setup.
  _exit(127);
}

// Waits for the child; kills it when it outlives the time limit.
void wait_for(pid_t child, RunResult& result) {
  const auto deadline = std::chrono::steady_clock::now() + kRunTimeLimit;
  int status = 0;
  for (;;) {
    // With WNOHANG the call returns 0 while the child still runs, which falls through to the
    // deadline check and the short sleep.
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) fail_with_errno("waitpid");
    if (std::chrono::steady_clock::now() > deadline) {
      result.hung = true;
      kill(child, SIGKILL);
      // Collects the killed child so that no zombie remains; the status then normally reports a
      // signal, which leaves `exit_status` at -1.
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.exited = WIFEXITED(status);
  if (result.exited) result.exit_status = WEXITSTATUS(status);
}

}  // namespace

[[noreturn]] void fail_with_errno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int open_or_fail(const std::filesystem::path& path, int flags) {
  const int descriptor = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (descriptor < 0) fail_with_errno("open " + path.string());
  return descriptor;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  // Stream buffer iterators skip no whitespace, so line ends and blanks arrive unchanged.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

ProgramFolder::ProgramFolder() {
  std::string pattern = (fs::temp_directory_path() / "scribora-system-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) fail_with_errno("mkdtemp");
  // mkdtemp has replaced the X's in `pattern` in place, so the path is taken only after the call.
  root_ = pattern;
  work_ = root_ / "work";
  fs::create_directory(work_);
}

ProgramFolder::~ProgramFolder() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void ProgramFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream file(work_ / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings a failed write to light; the stream's destructor would swallow it.
  if (!file.flush()) throw std::runtime_error("cannot write " + name);
}

RunResult ProgramFolder::run(const RunOptions& options) const {
  // A child that stops reading its piped input must fail the feeding, not end the tests.
  signal(SIGPIPE, SIG_IGN);
  const fs::path console_path = root_ / "console.txt";
  const fs::path errors_path = root_ / "errors.txt";
  const int write_new = O_WRONLY | O_CREAT | O_TRUNC;

  ChildStreams streams;
  int pipe_to_child = -1;
  if (options.input == Input::kDevNull) streams.input = open_or_fail("/dev/null", O_RDONLY);
  if (options.input == Input::kPipe) {
    int ends[2];
    // Without close-on-exec the child would keep the writing end open itself and never see the end
    // of its input.
    if (pipe2(ends, O_CLOEXEC) != 0) fail_with_errno("pipe2");
    streams.input = ends[0];
    pipe_to_child = ends[1];
  }
  switch (options.console) {
    case Console::kCaptured:
      streams.console = open_or_fail(console_path, write_new);
      break;
    case Console::kClosed:
      break;
    case Console::kDevFull:
      streams.console = open_or_fail("/dev/full", O_WRONLY);
      break;
    case Console::kBrokenPipe: {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) fail_with_errno("pipe2");
      close(ends[0]);  // no reader: every write to the console fails
      // The ignored SIGPIPE passes through execve, so unless the program changes that, its writes
      // fail with EPIPE instead of killing it.
      streams.console = ends[1];
      break;
    }
  }
  streams.errors = open_or_fail(errors_path, write_new);

  std::vector<std::string> arguments{SCRIBORA_BINARY};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  // Both pointer arrays are built before the fork, because the child must not allocate memory.
  std::vector<char*> argv = null_terminated(arguments);
  std::vector<std::string> environment = options.environment.value_or(std::vector<std::string>{});
  std::vector<char*> envp = null_terminated(environment);
  // A present but empty list gives the child an empty environment; only an absent one passes on
  // the caller's.
  char* const* child_environment = options.environment ? envp.data() : environ;

  RunResult result;
  const pid_t child = fork();
  if (child < 0) fail_with_errno("fork");
  if (child == 0) {
    exec_child(work_.c_str(), streams, argv.data(), child_environment, options);
  }
  for (const int descriptor : {streams.input, streams.console, streams.errors}) {
    // If the parent kept the pipe's reading end, a child that quit early would cause no write
    // error, and the feeder could block forever on a full pipe.
    if (descriptor >= 0) close(descriptor);
  }
  // The pipe is fed while the child reads it, so that a text larger than the pipe
  // holds gets through; a child that stops reading ends the feeding.
  std::thread feeder;
  if (pipe_to_child >= 0) {
    feeder = std::thread([pipe_to_child, &options] {
      std::size_t written = 0;
      while (written < options.piped_input.size()) {
        // A write may take only part of the text: if 65536 of 100000 bytes go through, the next
        // call starts at offset 65536 with 34464 left.
        const ssize_t count = ::write(pipe_to_child, options.piped_input.data() + written,
                                      options.piped_input.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        written += static_cast<std::size_t>(count);
      }
      // Closing the last writing end is what gives the child its end of input, also when there was
      // nothing to write.
      close(pipe_to_child);
    });
  }
  wait_for(child, result);
  // Joined after the wait: the child's reading end is closed by then, so a write still blocked
  // fails and the thread finishes.
  if (feeder.joinable()) feeder.join();

  if (options.console == Console::kCaptured) result.console = read_bytes(console_path);
  result.errors = read_bytes(errors_path);
  const fs::path output_path = work_ / "output.txt";
  // symlink_status does not follow links, so an output.txt that is a symbolic link counts as
  // absent, just like a missing one.
  if (fs::is_regular_file(fs::symlink_status(output_path))) result.output = read_bytes(output_path);
  return result;
}

}  // namespace scribora::system_test
