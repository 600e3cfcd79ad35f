// Vowel carriers: a vowel that begins a word takes the initial carrier 'Y', and a
// vowel that follows another vowel, an umlaut, 'f' or the and-sign takes the inner
// carrier 'B'. A vowel directly after a carrier keeps its plain shape later on.
#include <cstddef>

#include "engine/passes.h"
#include "engine/positions.h"
#include "engine/symbols.h"
#include "engine/working_string.h"

namespace scribora {
namespace {

using engine::Edit;
using engine::kKeep;
using engine::kVowels;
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

// The generic doubling and repeat marks, the only marks through which the inner carrier passes.
constexpr SymbolSet kGenericMarks{"1Q"};

// The symbols whose generic mark, when a vowel follows it, calls for an inner carrier.
constexpr SymbolSet kCarrierThroughMark{"f&"};

constexpr char kInitialCarrier = 'Y';
constexpr char kInnerCarrier = 'B';

// The carrier is never a vowel, so inserting it changes the test at no other position.
Edit initial_carrier(const char* working, std::size_t, std::size_t position) {
  const bool begins_word = !kWordStart.contains(engine::symbol_before(working, position, 1));
  if (begins_word && kVowels.contains(working[position])) {
    return engine::insert_before(kInitialCarrier);
  }
  return kKeep;
}

// A vowel after a vowel (every vowel of a run after the first), an umlaut byte, 'f'
// or the and-sign, or after the generic mark of 'f' or the and-sign.
Edit inner_carrier(const char* working, std::size_t, std::size_t position) {
  if (!kVowels.contains(working[position])) return kKeep;
  const char before = engine::symbol_before(working, position, 1);
  if (kInnerCarrierBefore.contains(before)) return engine::insert_before(kInnerCarrier);
  if (kGenericMarks.contains(before) &&
      kCarrierThroughMark.contains(engine::symbol_before(working, position, 2))) {
    return engine::insert_before(kInnerCarrier);
  }
  return kKeep;
}

// Every small letter is a symbol after which no word begins, so only a vowel after
// some other symbol can take the initial carrier.
static_assert(
    [] {
      for (char letter = 'a'; letter <= 'z'; ++letter) {
        if (!kWordStart.contains(letter)) return false;
      }
      return true;
    }(),
    "no word begins after a small letter");
struct VowelsAfterOtherThanSmallLetters {
  static constexpr engine::Reach kReach{1, 0};
  static unsigned marks(const char* at) {
    return engine::members_of(kVowels, engine::load(at)) &
           ~engine::in_range(engine::load(at - 1), 'a', 'z');
  }
};

// The symbols other than vowels after which a vowel may take the inner carrier: the
// rest of the inner-carrier set and the generic marks.
constexpr SymbolSet kCarrierContextBesideVowels{"f&1Q\xE4\xF6\xFC"};
static_assert(
    [] {
      for (int byte = 0; byte < 256; ++byte) {
        const char symbol = static_cast<char>(byte);
        const bool context = kInnerCarrierBefore.contains(symbol) || kGenericMarks.contains(symbol);
        if (context != (kVowels.contains(symbol) || kCarrierContextBesideVowels.contains(symbol)))
          return false;
      }
      return true;
    }(),
    "the vowels and the context beside them make up the whole context");

// The vowels that stand after a symbol of the inner-carrier set or a generic mark. The
// vowels before them are the vowels among them moved on by one, and the one before
// the first.
struct VowelsAfterCarrierContext {
  static constexpr engine::Reach kReach{1, 0};
  static unsigned marks(const char* at) {
    const unsigned vowels = engine::members_of(kVowels, engine::load(at));
    const unsigned vowels_before = (vowels << 1 | kVowels.contains(at[-1])) & 0xFFFF;
    return vowels &
           (vowels_before | engine::members_of(kCarrierContextBesideVowels, engine::load(at - 1)));
  }
};

}  // namespace

std::size_t vowel_first_letter(char* working, std::size_t length, Language) {
  return engine::rebuild<initial_carrier, VowelsAfterOtherThanSmallLetters>(working, length);
}

// The rule's three scans (vowel pairs, then 'f' or the and-sign with the doubling
// mark, then with the repeat mark) in one: a 'B' is neither a vowel nor 'f', '&' or
// a mark, so no scan makes or breaks a match of another, and no vowel qualifies
// twice, since what stands before it is either a member of the inner-carrier set
// or a mark.
std::size_t dv(char* working, std::size_t length, Language) {
  return engine::rebuild<inner_carrier, VowelsAfterCarrierContext>(working, length);
}

}  // namespace scribora
