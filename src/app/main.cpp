// SCRIBORA: transcribes German text into the glyph codes of the script font. Without
// an operand it reads "input.txt" and writes "output.txt", reporting on the console;
// with one it is a filter.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/console.h"
#include "app/dropped_file.h"
#include "app/files.h"
#include "app/filter.h"
#include "app/memory.h"
#include "app/settings.h"
#include "app/transcription_pool.h"

namespace {

// The program that is started by a double click to use the English rules has them
// as its default.
#if defined(SCRIBORA_DEFAULT_ENGLISH) && SCRIBORA_DEFAULT_ENGLISH
constexpr scribora::Language kProgramLanguage = scribora::Language::kEnglish;
#else
constexpr scribora::Language kProgramLanguage = scribora::kDefaultLanguage;
#endif

constexpr int kUsageStatus = 2;

// The usage and the version go to standard output, whose write must not fail unseen.
int print(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  if (written) return 0;
  std::perror("scribora: standard output");
  return 1;
}

}  // namespace

int main(int argc, char** argv) try {
  using scribora::CommandLine;
  scribora::memory::keep_a_reserve();
  scribora::files::guard_standard_streams();
  // A file-size limit makes the write fail, which is reported, instead of ending the run.
  scribora::files::ignore_file_size_signal();
  scribora::Settings defaults;
  defaults.language = kProgramLanguage;
  defaults.jobs = scribora::default_jobs();
  std::vector<std::string> arguments = scribora::console::arguments(argc, argv);
  std::vector<char*> argument_pointers;
  for (std::string& argument : arguments)
    argument_pointers.push_back(argument.data());
  argument_pointers.push_back(nullptr);
  const CommandLine command = scribora::parse_command_line(static_cast<int>(arguments.size()),
                                                           argument_pointers.data(), defaults);
  switch (command.action) {
    case CommandLine::Action::kConsoleRun:
      scribora::console::outlive_the_console();
      return scribora::run_batch(scribora::kBatchFiles, stdout, command.settings);
    case CommandLine::Action::kFilter:
      if (scribora::is_dropped_file(std::strcmp(command.input, "-") != 0, command.output_named,
                                    scribora::console::has_console_of_its_own())) {
        const std::string output = scribora::output_beside(command.input);
        return scribora::run_batch({command.input, output.c_str()}, stdout, command.settings);
      }
      return scribora::run_filter(command.input, command.output, command.settings);
    case CommandLine::Action::kHelp:
      return print(scribora::usage(kProgramLanguage));
    case CommandLine::Action::kVersion:
      return print(scribora::version());
    case CommandLine::Action::kUsageError:
      scribora::console::write_text(
          stderr, "scribora: " + command.error + "\nTry 'scribora --help' for more information.\n");
      return kUsageStatus;
  }
  return kUsageStatus;
} catch (const std::bad_alloc&) {
  std::fputs(scribora::memory::kShortageMessage, stderr);
  return 1;
}
