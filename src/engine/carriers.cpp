// Vowel carriers: a vowel that begins a word takes the initial carrier 'Y', and a
// vowel that follows another vowel, an umlaut, 'f' or the and-sign takes the inner
// carrier 'B'. A vowel directly after a carrier keeps its plain shape later on.
#include <cstddef>

#include "engine/symbols.h"
#include "engine/translation.h"
#include "engine/working_string.h"

namespace scribora {
namespace {

using engine::Edit;
using engine::kKeep;
using engine::kVowels;
using engine::symbol_at;
using engine::SymbolSet;

// The symbols after which a vowel does not begin a word: the letters, the digits
// (which stand for marks and the ch sign), the capitals that symbol codes use, the
// shape codes and umlaut bytes, and '%' '+' '&' '$'. The space, the line feed and
// all punctuation lie outside it.
constexpr SymbolSet kWordStart{
    "abcdefghijklmnopqrstuvwxyz"
    "123456789"
    "0"
    "AEIOUSCHBNMYGQZ"
    "\xE9\xE0\xE4\xF6\xFC"
    "%+&$"};

// The symbols after which a vowel takes the inner carrier.
constexpr SymbolSet kInnerCarrierBefore{"aeiouf&\xE4\xF6\xFC"};

// The symbols whose generic mark, when a vowel follows it, calls for an inner carrier.
constexpr SymbolSet kCarrierThroughMark{"f&"};

constexpr char kInitialCarrier = 'Y';
constexpr char kInnerCarrier = 'B';

// The carrier is never a vowel, so inserting it changes the test at no other position.
// Both tests are taken and joined with `&`: each alone is true too often in no
// foreseeable order, their join seldom, and only the join decides a branch.
Edit initial_carrier(const char* working, std::size_t length, std::size_t position) {
  const bool begins_word =
      !kWordStart.contains(symbol_at(working, length, static_cast<std::ptrdiff_t>(position) - 1));
  if (kVowels.contains(working[position]) & begins_word) {
    return engine::insert_before(kInitialCarrier);
  }
  return kKeep;
}

// Vowel pairs: every vowel of a run after the first. The tests are joined with `&`
// for the reason given at `initial_carrier`.
Edit carrier_after_vowel(const char* working, std::size_t length, std::size_t position) {
  const char before = symbol_at(working, length, static_cast<std::ptrdiff_t>(position) - 1);
  if (kVowels.contains(working[position]) & kInnerCarrierBefore.contains(before)) {
    return engine::insert_before(kInnerCarrier);
  }
  return kKeep;
}

// A vowel after 'f' or the and-sign with `mark` between them. The mark is far rarer
// than a vowel, so it is tested first and the scan seldom looks further.
template <char mark>
Edit carrier_after_mark(const char* working, std::size_t length, std::size_t position) {
  const auto back = [&](std::ptrdiff_t distance) {
    return symbol_at(working, length, static_cast<std::ptrdiff_t>(position) - distance);
  };
  if (back(1) == mark && kVowels.contains(working[position]) &&
      kCarrierThroughMark.contains(back(2))) {
    return engine::insert_before(kInnerCarrier);
  }
  return kKeep;
}

}  // namespace

void vowel_first_letter(char* working) {
  engine::rebuild<initial_carrier>(working);
}

// Three scans, one after the other. A 'B' is neither a vowel nor 'f', '&' or a mark,
// so no scan makes or breaks a match of another.
void dv(char* working) {
  engine::rebuild<carrier_after_vowel>(working);
  engine::rebuild<carrier_after_mark<'1'>>(working);
  engine::rebuild<carrier_after_mark<'Q'>>(working);
}

}  // namespace scribora
