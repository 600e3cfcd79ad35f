// The command line: options, operands, the usage and the version.
#ifndef SCRIBORA_APP_COMMAND_LINE_H_
#define SCRIBORA_APP_COMMAND_LINE_H_

#include <string>

#include "app/settings.h"

namespace scribora {

struct CommandLine {
  enum class Action {
    kConsoleRun,  // no operand: input.txt to output.txt, reported on the console
    kFilter,      // FILE to standard output, or to the file of -o
    kHelp,
    kVersion,
    kUsageError,
  };
  Action action = Action::kConsoleRun;
  Settings settings;
  const char* input = nullptr;
  // The file of -o, or "-" for standard output.
  const char* output = "-";
  bool output_named = false;
  // What was wrong, for kUsageError.
  std::string error;
};

// Reads the options and operands of `argv`; `settings` holds the defaults.
CommandLine parse_command_line(int argc, char** argv, const Settings& settings);

// The usage, as --help prints it.
std::string usage(Language default_language);

// "scribora 1.0", as --version prints it.
std::string version();

}  // namespace scribora

#endif  // SCRIBORA_APP_COMMAND_LINE_H_
