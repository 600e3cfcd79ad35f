#include "app/command_line.h"

#include <getopt.h>

#include <cctype>
#include <optional>
#include <string_view>

namespace scribora {
namespace {

// A value of an option, given in any case.
bool same_name(std::string_view given, std::string_view name) {
  if (given.size() != name.size()) return false;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(given[i])) != name[i]) return false;
  }
  return true;
}

// The language as the options name it: "german" or "english".
std::string option_value(Language language) {
  std::string lower = language_name(language);
  for (char& letter : lower)
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  return lower;
}

std::optional<Language> language_named(std::string_view name) {
  for (const Language language : {Language::kGerman, Language::kEnglish}) {
    if (same_name(name, option_value(language))) return language;
  }
  return std::nullopt;
}

// A count of threads: decimal digits alone, from 1 to kMostJobs.
std::optional<std::size_t> jobs_named(std::string_view value) {
  if (value.empty()) return std::nullopt;
  std::size_t jobs = 0;
  for (const char digit : value) {
    if (digit < '0' || digit > '9') return std::nullopt;
    jobs = 10 * jobs + static_cast<std::size_t>(digit - '0');
    if (jobs > kMostJobs) return std::nullopt;
  }
  if (jobs < 1) return std::nullopt;
  return jobs;
}

const option kLongOptions[] = {
    {"language", required_argument, nullptr, 'l'},
    {"encoding", required_argument, nullptr, 'e'},
    {"jobs", required_argument, nullptr, 'j'},  // the filter's threads
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The leading ':' makes a missing value an answer of its own.
constexpr char kShortOptions[] = ":l:e:j:hV";

CommandLine usage_error(std::string error) {
  CommandLine command;
  command.action = CommandLine::Action::kUsageError;
  command.error = std::move(error);
  return command;
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv, const Settings& settings) {
  CommandLine command;
  command.settings = settings;
  // The messages are the program's own, with its own name, not the one it was started by.
  opterr = 0;
  optind = 0;
  int letter;
  int long_index = -1;
  while ((letter = getopt_long(argc, argv, kShortOptions, kLongOptions, &long_index)) != -1) {
    switch (letter) {
      case 'l': {
        const std::optional<Language> language = language_named(optarg);
        if (!language) return usage_error("invalid language '" + std::string(optarg) + "'");
        command.settings.language = *language;
        break;
      }
      case 'e': {
        const std::optional<EncodingLabel> label = find_encoding_label(optarg);
        if (!label) {
          return usage_error("invalid encoding '" + std::string(optarg) +
                             "' (valid: " + canonical_encoding_names() + ")");
        }
        command.settings.encoding = label->encoding;
        break;
      }
      case 'j': {
        const std::optional<std::size_t> jobs = jobs_named(optarg);
        if (!jobs) return usage_error("invalid number of jobs '" + std::string(optarg) + "'");
        command.settings.jobs = *jobs;
        break;
      }
      case 'h':
        command.action = CommandLine::Action::kHelp;
        break;
      case 'V':
        if (command.action != CommandLine::Action::kHelp) {
          command.action = CommandLine::Action::kVersion;
        }
        break;
      case ':':
        return usage_error("option '" + std::string(argv[optind - 1]) + "' requires a value");
      default: {
        const std::string given = argv[optind - 1];
        if (given.starts_with("--")) {
          // A long option that takes no value is refused with one as well.
          if (given.find('=') != std::string::npos && optopt != 0) {
            return usage_error("option '" + given.substr(0, given.find('=')) + "' takes no value");
          }
          return usage_error("unrecognized option '" + given + "'");
        }
        return usage_error(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
      }
    }
    long_index = -1;
  }
  if (command.action != CommandLine::Action::kConsoleRun) return command;

  const int operands = argc - optind;
  if (operands > 2) return usage_error("extra operand '" + std::string(argv[optind + 2]) + "'");
  if (operands >= 1) {
    command.action = CommandLine::Action::kFilter;
    command.input = argv[optind];
    if (operands == 2) command.output = argv[optind + 1];
  }
  return command;
}

std::string usage(Language default_language) {
  return std::string(
             "Usage: scribora [OPTION]... [INPUT [OUTPUT]]\n"
             "Transcribes German text into the glyph codes of the script font.\n"
             "\n"
             "Without INPUT, reads input.txt and writes output.txt in the working folder,\n"
             "reporting on the console. With INPUT, writes the transcription of INPUT to\n"
             "OUTPUT, or to standard output without OUTPUT, and nothing else; '-' stands\n"
             "for standard input or standard output.\n"
             "\n"
             "  -l, --language=LANGUAGE  the rules to use: german or english (default: ") +
         option_value(default_language) +
         ")\n"
         "  -e, --encoding=ENCODING  the encoding of the text read: auto, windows-1252,\n"
         "                           utf-8, utf-16le or utf-16be (default: auto); the\n"
         "                           transcription is written in the same encoding\n"
         "  -j, --jobs=N             transcribe with N threads, 1 to 64 (default: the\n"
         "                           processors the system gives the program, at most 8)\n"
         "  -h, --help               show this help and exit\n"
         "  -V, --version            show the version and exit\n"
         "\n"
         "auto reads a text with a byte order mark in its encoding, a text whose start is\n"
         "UTF-8 with at least one character beyond ASCII as UTF-8, and any other text as\n"
         "Windows-1252.\n";
}

std::string version() {
  return std::string("scribora ") + SCRIBORA_VERSION + "\n";
}

}  // namespace scribora
