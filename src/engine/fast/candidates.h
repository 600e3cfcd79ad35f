// Where the passes may change something, as marks on sixteen symbols at a time
// (engine/fast/positions.h), each derived from the sets of its rule and checked against
// them when the engine is compiled. The marks may take in more positions than can
// change; they never leave out one that can.
#ifndef SCRIBORA_ENGINE_FAST_CANDIDATES_H_
#define SCRIBORA_ENGINE_FAST_CANDIDATES_H_

#include "engine/fast/positions.h"
#include "engine/rules/carrier_rules.h"
#include "engine/rules/mark_rules.h"
#include "engine/rules/word_boundary_rules.h"
#include "engine/text/symbols.h"

namespace scribora::engine {

// Whether `symbol` is a small letter or a digit.
constexpr bool is_small_letter_or_digit(char symbol) {
  return (symbol >= 'a' && symbol <= 'z') || (symbol >= '0' && symbol <= '9');
}

// The small letters and digits among sixteen symbols.
inline unsigned small_letters_or_digits(Sixteen symbols) {
  return in_range(symbols, 'a', 'z') | in_range(symbols, '0', '9');
}

// The symbols after which no word begins are every small letter and every digit (the
// digits stand for marks and the ch sign) and these, so only a vowel after some other
// symbol can take the initial carrier.
inline constexpr Members kWordStartBesideLettersAndDigitsMembers = members_where(
    [](char symbol) { return kWordStart.contains(symbol) && !is_small_letter_or_digit(symbol); });
inline constexpr SymbolSet kWordStartBesideLettersAndDigits{
    kWordStartBesideLettersAndDigitsMembers.view()};
static_assert(
    [] {
      for (int byte = 'a'; byte <= 'z'; ++byte) {
        if (!kWordStart.contains(static_cast<char>(byte))) return false;
      }
      for (int byte = '0'; byte <= '9'; ++byte) {
        if (!kWordStart.contains(static_cast<char>(byte))) return false;
      }
      return true;
    }(),
    "no word begins after a small letter or a digit");

// Whether a vowel after `symbol` may take the inner carrier: a symbol of the
// inner-carrier set or a generic mark.
constexpr bool in_carrier_context(char symbol) {
  return kInnerCarrierBefore.contains(symbol) || kGenericMarks.contains(symbol);
}

// Which of the sixteen symbols at `at` stand after a vowel, given `vowels`, which of
// them are vowels: those moved on by one, and the first if the symbol before it is one.
inline unsigned after_vowels(const char* at, unsigned vowels) {
  return (vowels << 1 | unsigned{kVowels.contains(at[-1])}) & 0xFFFF;
}

// The small letters that are no consonant and the consonants that are no small letter:
// a symbol is a consonant exactly where it is a small letter or one of these, not both.
inline constexpr Members kVowelsAndConsonantSignsMembers = members_where(
    [](char symbol) { return (symbol >= 'a' && symbol <= 'z') != kConsonants.contains(symbol); });
inline constexpr SymbolSet kVowelsAndConsonantSigns{kVowelsAndConsonantSignsMembers.view()};

// The consonants among sixteen symbols, with one gathering of the symbols that flip.
inline unsigned consonants_among(Sixteen symbols) {
  return in_range(symbols, 'a', 'z') ^ members_of<kVowelsAndConsonantSigns>(symbols);
}

// The spaces directly before an 'r'.
struct SpacesBeforeR {
  static constexpr Reach kReach{0, 1};
  static unsigned marks(const char* at) {
    return equal(load(at), every_byte(kSpaceBeforeR)) &
           equal(load(at + 1), every_byte(kLetterAfterRSpace));
  }
};

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_FAST_CANDIDATES_H_
