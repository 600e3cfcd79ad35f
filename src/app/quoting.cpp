#include "app/quoting.h"

#include <cstddef>
#include <string_view>

namespace scribora {
namespace {

// Characters the shell reads as themselves anywhere in a word.
constexpr std::string_view kPlainCharacters =
    "%+,-./0123456789:@ABCDEFGHIJKLMNOPQRSTUVWXYZ]_abcdefghijklmnopqrstuvwxyz{}";
// Characters the shell reads as themselves except at the start of a word.
constexpr std::string_view kPlainButFirst = "#~";

// The length of the valid UTF-8 character of two or more bytes at `at`, or 0 when the
// byte there starts none (a lone continuation byte, an overlong form, a surrogate or a
// value past U+10FFFF).
std::size_t utf8_character_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  char32_t value;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (overlong || surrogate || value > 0x10FFFF) return 0;
  // The C1 control characters are control characters in UTF-8 too.
  if (value >= 0x80 && value <= 0x9F) return 0;
  return length;
}

// How a byte that must be escaped is written inside $'...'.
void append_escape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\v':
      out += "\\v";
      return;
    default:
      out += '\\';
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
  }
}

// What the characters of a name ask of its quoting.
struct Needs {
  bool quotes = false;                // some character is special to the shell
  bool escapes = false;               // some byte is a control character or no part of UTF-8
  bool single_quote = false;          // it holds a single quote
  bool only_quote_compatible = true;  // no character but those that read the same in "..."
};

// A run of bytes of `name` seen as one unit: a character of one byte, or a valid
// UTF-8 character of more, or one byte that must be escaped.
struct Unit {
  std::size_t length;
  bool escaped;
};

Unit unit_at(std::string_view name, std::size_t at) {
  const unsigned char byte = static_cast<unsigned char>(name[at]);
  if (byte >= 0x80) {
    const std::size_t length = utf8_character_length(name, at);
    return {length == 0 ? 1 : length, length == 0};
  }
  return {1, byte < 0x20 || byte == 0x7F};
}

Needs needs_of(std::string_view name) {
  Needs needs;
  if (name.empty()) needs.quotes = true;
  for (std::size_t at = 0; at < name.size();) {
    const Unit unit = unit_at(name, at);
    const char symbol = name[at];
    if (unit.escaped) {
      needs.escapes = true;
      needs.only_quote_compatible = false;
    } else if (unit.length == 1 && kPlainCharacters.find(symbol) == std::string_view::npos &&
               !(at > 0 && kPlainButFirst.find(symbol) != std::string_view::npos)) {
      needs.quotes = true;
      if (symbol == '\'') {
        needs.single_quote = true;
      } else if (symbol != ' ' && kPlainButFirst.find(symbol) == std::string_view::npos) {
        needs.only_quote_compatible = false;
      }
    }
    at += unit.length;
  }
  return needs;
}

std::string quoted(std::string_view name, bool always) {
  const Needs needs = needs_of(name);
  if (!needs.quotes && !needs.escapes && !always) return std::string(name);
  if (needs.single_quote && needs.only_quote_compatible) {
    std::string out(1, '"');
    out.append(name);
    return out += '"';
  }
  // Single quotes, closed around each run of escapes and opened again after it.
  std::string out = "'";
  bool open = true;
  bool in_escapes = false;
  for (std::size_t at = 0; at < name.size();) {
    const Unit unit = unit_at(name, at);
    if (unit.escaped) {
      if (!in_escapes) {
        if (open) out += '\'';
        out += "$'";
        open = false;
        in_escapes = true;
      }
      append_escape(out, static_cast<unsigned char>(name[at]));
    } else {
      if (in_escapes) {
        out += '\'';
        in_escapes = false;
      }
      if (!open) {
        out += '\'';
        open = true;
      }
      if (name[at] == '\'') {
        out += "'\\''";
      } else {
        out.append(name.substr(at, unit.length));
      }
    }
    at += unit.length;
  }
  if (in_escapes || open) out += '\'';
  return out;
}

}  // namespace

std::string quoted_name(std::string_view name) {
  return quoted(name, false);
}

std::string quoted_operand(std::string_view name) {
  return quoted(name, true);
}

}  // namespace scribora
