// The rules of the vowel carriers: a vowel that begins a word takes the initial
// carrier 'Y', and a vowel that follows another vowel, an umlaut, 'f' or the and-sign
// takes the inner carrier 'B'. A vowel directly after a carrier keeps its plain shape
// later on.
#ifndef SCRIBORA_ENGINE_RULES_CARRIER_RULES_H_
#define SCRIBORA_ENGINE_RULES_CARRIER_RULES_H_

#include <cstddef>

#include "engine/text/edits.h"
#include "engine/text/symbols.h"

namespace scribora::engine {

// The symbols after which a vowel does not begin a word: the letters, the digits
// (which stand for marks and the ch sign), the capitals that symbol codes use, the
// shape codes and umlaut bytes, and '%' '+' '&' '$'. The space, the line feed and
// all punctuation lie outside it.
inline constexpr SymbolSet kWordStart{
    "abcdefghijklmnopqrstuvwxyz"
    "123456789"
    "0"
    "AEIOUSCHBNMYGQZ"
    "\xE9\xE0\xE4\xF6\xFC"
    "%+&$"};

// The symbols after which a vowel takes the inner carrier.
inline constexpr SymbolSet kInnerCarrierBefore{"aeiouf&\xE4\xF6\xFC"};

// The generic doubling and repeat marks, the only marks through which the inner carrier passes.
inline constexpr SymbolSet kGenericMarks{"1Q"};

// The symbols whose generic mark, when a vowel follows it, calls for an inner carrier.
inline constexpr SymbolSet kCarrierThroughMark{"f&"};

inline constexpr char kInitialCarrier = 'Y';
inline constexpr char kInnerCarrier = 'B';

// The carrier is never a vowel, so inserting it changes the test at no other position.
inline Edit initial_carrier(const char* working, std::size_t, std::size_t position) {
  const bool begins_word = !kWordStart.contains(symbol_before(working, position, 1));
  if (begins_word && kVowels.contains(working[position])) {
    return insert_before(kInitialCarrier);
  }
  return kKeep;
}

// A vowel after a vowel (every vowel of a run after the first), an umlaut byte, 'f'
// or the and-sign, or after the generic mark of 'f' or the and-sign.
inline Edit inner_carrier(const char* working, std::size_t, std::size_t position) {
  if (!kVowels.contains(working[position])) return kKeep;
  const char before = symbol_before(working, position, 1);
  if (kInnerCarrierBefore.contains(before)) return insert_before(kInnerCarrier);
  if (kGenericMarks.contains(before) &&
      kCarrierThroughMark.contains(symbol_before(working, position, 2))) {
    return insert_before(kInnerCarrier);
  }
  return kKeep;
}

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_RULES_CARRIER_RULES_H_
