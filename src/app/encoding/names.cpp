/*
 * Matches a given encoding name against kEncodingLabels and turns the same table back into names
 * to print. encoding_choices() gathers each run of entries with equal encodings into one choice,
 * and canonical_encoding_names() joins the first label of each run. encoding_name() doesn't read
 * the table, so a new encoding needs a case there as well as its entries.
 */
#include "app/encoding/names.h"

#include <iterator>

namespace scribora {
namespace {

// ASCII whitespace as the labels are read: tab, line feed, form feed, carriage return
// and space.
bool is_ascii_whitespace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `given` is `label`, in any case; only ASCII letters fold, whatever the locale.
bool same_label(std::string_view given, std::string_view label) {
  if (given.size() != label.size()) return false;
  for (std::size_t k = 0; k < given.size(); ++k) {
    // Only `given` is folded, so a table label with a capital letter would never match.
    if (ascii_lower(given[k]) != label[k]) return false;
  }
  return true;
}

// encoding_choices() groups the labels by their place in the table.
constexpr bool labels_grouped_by_encoding() {
  for (std::size_t k = 0; k < std::size(kEncodingLabels); ++k) {
    // Starts at k + 2 because a neighbour can't be separated: for encodings A, B, A, k = 0 and
    // later = 2 find A again after B, and the build stops.
    for (std::size_t later = k + 2; later < std::size(kEncodingLabels); ++later) {
      if (kEncodingLabels[later].encoding == kEncodingLabels[k].encoding &&
          kEncodingLabels[later - 1].encoding != kEncodingLabels[k].encoding) {
        return false;
      }
    }
  }
  return true;
}
static_assert(labels_grouped_by_encoding(), "each encoding's labels stand together");

}  // namespace

const char* encoding_name(Encoding encoding) {
  switch (encoding) {
    case Encoding::kWindows1252:
      return "Windows-1252";
    case Encoding::kUtf8:
      return "UTF-8";
    case Encoding::kUtf16LE:
      return "UTF-16LE";
    case Encoding::kUtf16BE:
      return "UTF-16BE";
  }
  return "Windows-1252";
}

std::optional<EncodingLabel> find_encoding_label(std::string_view given) {
  while (!given.empty() && is_ascii_whitespace(given.front()))
    given.remove_prefix(1);
  while (!given.empty() && is_ascii_whitespace(given.back()))
    given.remove_suffix(1);
  // Text that was empty or all whitespace matches no label here and gives none.
  for (const EncodingLabel& label : kEncodingLabels) {
    if (same_label(given, label.label)) return label;
  }
  return std::nullopt;
}

std::vector<EncodingChoiceNames> encoding_choices() {
  std::vector<EncodingChoiceNames> choices;
  for (const EncodingLabel& label : kEncodingLabels) {
    // "auto" holds no encoding, which compares unequal to every real one, so windows-1252 opens a
    // second choice.
    if (choices.empty() || choices.back().encoding != label.encoding) {
      choices.push_back({label.encoding, label.label, {}});
    } else {
      choices.back().others.push_back(label.label);
    }
  }
  return choices;
}

std::string canonical_encoding_names() {
  std::string names;
  for (const EncodingChoiceNames& choice : encoding_choices()) {
    if (!names.empty()) names += ", ";
    names += choice.canonical;
  }
  return names;
}

}  // namespace scribora
