// File names as messages show them: quoted for the shell where they need it, so that
// a name with a space, a quote, a control character or bytes that are not UTF-8 is
// shown whole, on one line, and can be pasted back into a command.
#ifndef SCRIBORA_APP_QUOTING_H_
#define SCRIBORA_APP_QUOTING_H_

#include <string>
#include <string_view>

namespace scribora {

// `name` as `ls --quoting-style=shell-escape` shows it: plain when the shell would
// read it as it is, else in single quotes (double quotes when its only special
// character is a single quote), with each control character and each byte that is
// no part of valid UTF-8 as an escape in $'...'.
std::string quoted_name(std::string_view name);

// The same, but always in quotes: for an operand named inside a sentence.
std::string quoted_operand(std::string_view name);

}  // namespace scribora

#endif  // SCRIBORA_APP_QUOTING_H_
