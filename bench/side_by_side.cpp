// Times whole programs side by side: each command runs in turn, round after round,
// in the same folder, with standard input from /dev/null and standard output into a
// file of its own there, each after the folder's file system was synced, and the
// median wall time of each is reported with its ratio to the first command's, the
// median of the processor time it took (all its threads, in the program and in the
// system), and the most memory it held in any round (its peak resident set).
//
//   scribora_side_by_side ROUNDS FOLDER -- PROGRAM ARGS... -- PROGRAM ARGS... [-- ...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Command {
  std::vector<char*> arguments;
  std::vector<double> seconds;
  std::vector<double> processor_seconds;
  long peak_kilobytes = 0;
};

double now() {
  timespec time;
  clock_gettime(CLOCK_MONOTONIC, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// Runs `command` once in `folder`; false when it cannot be started or fails.
bool run_once(Command& command, const std::string& folder, std::size_t index) {
  const std::string output = folder + "/stdout-" + std::to_string(index) + ".txt";
  // What the commands before left to be written goes to the disk before the clock
  // starts, so that a command that syncs its output does not wait for theirs as well.
  const int folder_descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (folder_descriptor < 0 || syncfs(folder_descriptor) != 0) return false;
  close(folder_descriptor);
  const double start = now();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int input = open("/dev/null", O_RDONLY);
    const int written = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || written < 0 || chdir(folder.c_str()) != 0) _exit(126);
    dup2(input, 0);
    dup2(written, 1);
    execvp(command.arguments[0], command.arguments.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return false;
  command.seconds.push_back(now() - start);
  command.peak_kilobytes = std::max(command.peak_kilobytes, usage.ru_maxrss);
  const auto in_seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
  };
  command.processor_seconds.push_back(in_seconds(usage.ru_utime) + in_seconds(usage.ru_stime));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::string(argv[3]) != "--") {
    std::fprintf(stderr, "usage: %s ROUNDS FOLDER -- PROGRAM ARGS... [-- PROGRAM ARGS...]\n",
                 argv[0]);
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  const std::string folder = argv[2];
  std::vector<Command> commands;
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "--") {
      commands.emplace_back();
    } else {
      commands.back().arguments.push_back(argv[i]);
    }
  }
  for (Command& command : commands) {
    if (command.arguments.empty()) {
      std::fprintf(stderr, "%s: an empty command\n", argv[0]);
      return 2;
    }
    command.arguments.push_back(nullptr);
  }
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t index = 0; index < commands.size(); ++index) {
      if (!run_once(commands[index], folder, index)) {
        std::fprintf(stderr, "%s: '%s' could not be run or failed\n", argv[0],
                     commands[index].arguments[0]);
        return 1;
      }
    }
  }
  const double reference = median(commands.front().seconds);
  std::printf("%10s %8s %10s %10s  %s\n", "ms", "ratio", "cpu ms", "peak KB",
              "command (medians of the rounds)");
  for (const Command& command : commands) {
    // The program's folder is left out: the name and the arguments tell the commands apart.
    std::string line = std::string(command.arguments[0])
                           .substr(std::string(command.arguments[0]).find_last_of('/') + 1);
    for (char* const* argument = command.arguments.data() + 1; *argument != nullptr; ++argument) {
      line += ' ';
      line += *argument;
    }
    const double seconds = median(command.seconds);
    std::printf("%10.3f %8.2f %10.3f %10ld  %s\n", seconds * 1e3, seconds / reference,
                median(command.processor_seconds) * 1e3, command.peak_kilobytes, line.c_str());
  }
  return 0;
}
