#include "app/command_line.h"

#include <getopt.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "app/encoding/names.h"
#include "app/quoting.h"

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

// `words` separated by ", " and wrapped before the 80th column, the first line after
// `indent` spaces and the others after `hanging_indent`.
std::string wrapped_list(const std::vector<std::string_view>& words, std::size_t indent,
                         std::size_t hanging_indent) {
  constexpr std::size_t kWidth = 79;
  std::string text;
  std::size_t column = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string word = std::string(words[i]) + (i + 1 < words.size() ? "," : "");
    if (column == 0 || column + 1 + word.size() > kWidth) {
      const std::size_t start = column == 0 ? indent : hanging_indent;
      if (column > 0) text += '\n';
      text.append(start, ' ');
      column = start;
    } else {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
  }
  return text + "\n";
}

// One option: its letter, its long name, the name of its value in the usage (none for
// an option without one) and its lines in the usage. getopt's tables and the usage
// are both made from this one list.
struct OptionEntry {
  char letter;
  const char* name;
  const char* value;
  std::string (*help)(Language default_language);
};

const OptionEntry kOptions[] = {
    {'e', "encoding", "ENCODING",
     [](Language) {
       return std::string(
           "the encoding of the text read (default: auto);\n"
           "the transcription is written in the same encoding");
     }},
    {'j', "jobs", "N",
     [](Language) {
       return std::string(
           "transcribe on N threads, 1 to 64 (default: the\n"
           "processors the system gives the program, at most 8)");
     }},
    {'l', "language", "LANGUAGE",
     [](Language language) {
       return "the rules to use: german or english (default: " + option_value(language) + ")";
     }},
    {'o', "output", "FILE",
     [](Language) {
       return std::string(
           "write the transcription to FILE, replaced whole,\n"
           "instead of to standard output; FILE may be the input");
     }},
    {'h', "help", nullptr, [](Language) { return std::string("show this help and exit"); }},
    {'V', "version", nullptr, [](Language) { return std::string("show the version and exit"); }},
};

// getopt's long options, ended by a null entry.
std::vector<option> long_options() {
  std::vector<option> options;
  for (const OptionEntry& entry : kOptions) {
    options.push_back(
        {entry.name, entry.value ? required_argument : no_argument, nullptr, entry.letter});
  }
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}

// getopt's short options. The leading ':' makes a missing value an answer of its own.
std::string short_options() {
  std::string letters = ":";
  for (const OptionEntry& entry : kOptions) {
    letters += entry.letter;
    if (entry.value) letters += ':';
  }
  return letters;
}

// The long option that `given` ("--name" or "--name=value") names, in full or by a
// prefix of its name, as getopt takes it.
const OptionEntry* long_option_named(std::string_view given) {
  std::string_view name = given.substr(2);
  name = name.substr(0, name.find('='));
  if (name.empty()) return nullptr;
  for (const OptionEntry& entry : kOptions) {
    if (std::string_view(entry.name).starts_with(name)) return &entry;
  }
  return nullptr;
}

CommandLine usage_error(std::string error) {
  CommandLine command;
  command.action = CommandLine::Action::kUsageError;
  command.error = std::move(error);
  return command;
}

// getopt's own words for what it refused, with the program's own name, not the one it
// was started by.
CommandLine option_error(int answer, const char* given, const OptionEntry* long_option) {
  const std::string_view argument = given;
  // `given` is the argument getopt last stepped past: within a group of short options
  // ("-xh") that is still the one before, which may be a long option.
  const bool is_long =
      argument.starts_with("--") && (optopt == 0 || (long_option && long_option->letter == optopt));
  // A long option that takes no value is refused with one; some getopts answer ':'
  // for it, as for a missing value.
  if (is_long && long_option && !long_option->value && (answer == ':' || optopt != 0)) {
    return usage_error(std::string("option '--") + long_option->name +
                       "' doesn't allow an argument");
  }
  if (answer == ':') {
    if (is_long && long_option) {
      return usage_error(std::string("option '--") + long_option->name + "' requires an argument");
    }
    return usage_error(std::string("option requires an argument -- '") + static_cast<char>(optopt) +
                       "'");
  }
  if (!is_long) {
    return usage_error(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
  }
  return usage_error("unrecognized option '" + std::string(argument) + "'");
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv, const Settings& settings) {
  CommandLine command;
  command.settings = settings;
  const std::vector<option> options = long_options();
  const std::string letters = short_options();
  opterr = 0;
  optind = 0;
  int answer;
  while ((answer = getopt_long(argc, argv, letters.c_str(), options.data(), nullptr)) != -1) {
    switch (answer) {
      case 'l': {
        const std::optional<Language> language = language_named(optarg);
        if (!language) return usage_error("invalid language " + quoted_operand(optarg));
        command.settings.language = *language;
        break;
      }
      case 'e': {
        const std::optional<EncodingLabel> label = find_encoding_label(optarg);
        if (!label) {
          return usage_error("invalid encoding " + quoted_operand(optarg) +
                             " (valid: " + canonical_encoding_names() + ")");
        }
        command.settings.encoding = label->encoding;
        break;
      }
      case 'j': {
        const std::optional<std::size_t> jobs = jobs_named(optarg);
        if (!jobs) return usage_error("invalid number of jobs " + quoted_operand(optarg));
        command.settings.jobs = *jobs;
        break;
      }
      case 'o':
        command.output = optarg;
        command.output_named = true;
        break;
      case 'h':
        command.action = CommandLine::Action::kHelp;
        break;
      case 'V':
        if (command.action != CommandLine::Action::kHelp) {
          command.action = CommandLine::Action::kVersion;
        }
        break;
      default: {
        const char* given = argv[optind - 1];
        return option_error(answer, given,
                            std::strncmp(given, "--", 2) == 0 ? long_option_named(given) : nullptr);
      }
    }
  }
  if (command.action != CommandLine::Action::kConsoleRun) return command;

  const int operands = argc - optind;
  if (operands > 1) return usage_error("extra operand " + quoted_operand(argv[optind + 1]));
  if (operands == 1) {
    command.action = CommandLine::Action::kFilter;
    command.input = argv[optind];
  } else if (command.output_named) {
    return usage_error("no input file; use - for standard input");
  }
  return command;
}

std::string usage(Language default_language) {
  // The column where the options' help begins.
  constexpr std::size_t kHelpColumn = 27;
  std::string text =
      "Usage: scribora [OPTION]... [FILE]\n"
      "Transcribes German text into the glyph codes of the script font.\n"
      "\n"
      "Without FILE, reads input.txt and writes output.txt in the working folder,\n"
      "reporting on the console. With FILE, writes the transcription of FILE to\n"
      "standard output, or to the file of --output, and nothing else; FILE '-' is\n"
      "standard input.\n"
      "\n";
  for (const OptionEntry& entry : kOptions) {
    std::string line = std::string("  -") + entry.letter + ", --" + entry.name;
    if (entry.value) line += std::string("=") + entry.value;
    line.resize(std::max(line.size() + 2, kHelpColumn), ' ');
    const std::string help = entry.help(default_language);
    for (std::size_t from = 0; from < help.size();) {
      const std::size_t end = std::min(help.find('\n', from), help.size());
      if (from > 0) line = std::string(kHelpColumn, ' ');
      text += line + help.substr(from, end - from) + "\n";
      from = end + 1;
    }
  }
  text += "\nENCODING is one of these names, in any case; each line names one encoding:\n";
  for (const EncodingChoiceNames& choice : encoding_choices()) {
    std::vector<std::string_view> names = {choice.canonical};
    names.insert(names.end(), choice.others.begin(), choice.others.end());
    text += wrapped_list(names, 2, 4);
  }
  text +=
      "\n"
      "auto reads a text with a byte order mark in its encoding, a text without one\n"
      "whose zero bytes are the high bytes of UTF-16 characters as UTF-16LE or\n"
      "UTF-16BE, a text whose start is UTF-8 with at least one character beyond ASCII\n"
      "as UTF-8, and any other text as Windows-1252.\n"
      "\n"
      "Exit status: 0 on success, 1 when a file could not be read or written, 2 for a\n"
      "wrong command line.\n";
  return text;
}

std::string version() {
  return std::string("scribora ") + SCRIBORA_VERSION + "\n";
}

}  // namespace scribora
