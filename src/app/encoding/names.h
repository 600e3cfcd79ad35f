// The encodings of the texts the program reads and writes, and their names.
#ifndef SCRIBORA_APP_ENCODING_NAMES_H_
#define SCRIBORA_APP_ENCODING_NAMES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scribora {

enum class Encoding { kWindows1252, kUtf8, kUtf16LE, kUtf16BE };

// "Windows-1252", "UTF-8", "UTF-16LE" or "UTF-16BE", as the console names it.
const char* encoding_name(Encoding encoding);

// A name that --encoding takes, and what it chooses.
struct EncodingLabel {
  std::string_view label;
  std::optional<Encoding> encoding;  // none for "auto": decided from the text's start
};

// Every name --encoding takes: "auto", then for each encoding its canonical name and
// the other labels the WHATWG Encoding Standard gives it, the names users meet in
// browsers, editors and iconv. Lower case, as the options write them.
inline constexpr EncodingLabel kEncodingLabels[] = {
    {"auto", std::nullopt},
    {"windows-1252", Encoding::kWindows1252},
    {"ansi_x3.4-1968", Encoding::kWindows1252},
    {"ascii", Encoding::kWindows1252},
    {"cp1252", Encoding::kWindows1252},
    {"cp819", Encoding::kWindows1252},
    {"csisolatin1", Encoding::kWindows1252},
    {"ibm819", Encoding::kWindows1252},
    {"iso-8859-1", Encoding::kWindows1252},
    {"iso-ir-100", Encoding::kWindows1252},
    {"iso8859-1", Encoding::kWindows1252},
    {"iso88591", Encoding::kWindows1252},
    {"iso_8859-1", Encoding::kWindows1252},
    {"iso_8859-1:1987", Encoding::kWindows1252},
    {"l1", Encoding::kWindows1252},
    {"latin1", Encoding::kWindows1252},
    {"us-ascii", Encoding::kWindows1252},
    {"x-cp1252", Encoding::kWindows1252},
    {"utf-8", Encoding::kUtf8},
    {"unicode-1-1-utf-8", Encoding::kUtf8},
    {"unicode11utf8", Encoding::kUtf8},
    {"unicode20utf8", Encoding::kUtf8},
    {"utf8", Encoding::kUtf8},
    {"x-unicode20utf8", Encoding::kUtf8},
    {"utf-16le", Encoding::kUtf16LE},
    {"csunicode", Encoding::kUtf16LE},
    {"iso-10646-ucs-2", Encoding::kUtf16LE},
    {"ucs-2", Encoding::kUtf16LE},
    {"unicode", Encoding::kUtf16LE},
    {"unicodefeff", Encoding::kUtf16LE},
    {"utf-16", Encoding::kUtf16LE},
    {"utf-16be", Encoding::kUtf16BE},
    {"unicodefffe", Encoding::kUtf16BE},
};

// The entry of kEncodingLabels that `given` names, in any case and with ASCII
// whitespace before and after it ignored; none when it names nothing.
std::optional<EncodingLabel> find_encoding_label(std::string_view given);

// The names of one choice of --encoding, for --help: the canonical name and the others.
struct EncodingChoiceNames {
  std::optional<Encoding> encoding;
  std::string_view canonical;
  std::vector<std::string_view> others;
};

// Every choice of --encoding with its names, in the order of kEncodingLabels: auto,
// windows-1252, utf-8, utf-16le, utf-16be.
std::vector<EncodingChoiceNames> encoding_choices();

// "auto, windows-1252, utf-8, utf-16le, utf-16be": the canonical names, for messages.
std::string canonical_encoding_names();

}  // namespace scribora

#endif  // SCRIBORA_APP_ENCODING_NAMES_H_
