// The passes, the statement of the rules. Each takes the working string as a
// `PaddedLine` holds it (a zero-terminated byte string with zero bytes before it and
// room after it), its length and the language, rewrites it in place and returns the
// length it leaves, so that a line is measured and copied once rather than once for
// every pass. None keeps state, does I/O or can fail: every byte value is accepted.
// Only `und_and_to_sign`, `db` and `wh` read the language; `engine/rules/pipeline.h` gives
// the order in which they run.
#ifndef SCRIBORA_ENGINE_RULES_PASSES_H_
#define SCRIBORA_ENGINE_RULES_PASSES_H_

#include <cstddef>

#include "engine/language.h"

namespace scribora {

// Input normalisation.
// Lowers the capitals 'A' to 'Z'; every other byte stays.
std::size_t cap_to_small(char* working, std::size_t length, Language language);
// Writes the sharp s as the ß sign '$' and the typographic „ “ – ’ as '@' '"' '-' '\''.
std::size_t specialsigns(char* working, std::size_t length, Language language);
// Writes every umlaut letter, small or capital, as the umlaut marker 'M' and its small byte.
std::size_t uml_r(char* working, std::size_t length, Language language);

// Cluster contraction.
// Writes every ‹und› (‹and› in English) as the and-sign '&'.
std::size_t und_and_to_sign(char* working, std::size_t length, Language language);
// Writes every ‹sch› as the sch sign 'C'.
std::size_t sch_to_C(char* working, std::size_t length, Language language);
// Writes every ‹ch› as the ch sign '0'.
std::size_t ch_to_0(char* working, std::size_t length, Language language);

// Doubling and repeat marks.
// Writes the doubling mark '1' in place of the second of two identical adjacent consonants.
std::size_t db(char* working, std::size_t length, Language language);
// Writes the repeat mark 'Q' for a consonant that comes back after one other symbol.
std::size_t wh(char* working, std::size_t length, Language language);

// Vowel carriers.
// Inserts the initial carrier 'Y' before every vowel that begins a word.
std::size_t vowel_first_letter(char* working, std::size_t length, Language language);
// Inserts the inner carrier 'B' before a vowel after a vowel, an umlaut byte, 'f' or the
// and-sign, and after 'f' or the and-sign followed by the generic doubling or repeat mark.
std::size_t dv(char* working, std::size_t length, Language language);

// Consonant and mark shapes.
// Writes the alternative g 'G' for a 'g' before '1', 'Q' or a plain vowel.
std::size_t design_g_G(char* working, std::size_t length, Language language);
// Writes the alternative sch sign 'H' for a sch sign before 'b' 'h' 'p' 'z' 'r'.
std::size_t design_sch(char* working, std::size_t length, Language language);
// Gives each doubling mark '1' its form '2' to '6' by the consonant before it.
std::size_t design_db(char* working, std::size_t length, Language language);
// Gives each repeat mark 'Q' its form '7' '8' '9' 'Z' by the consonant before it.
std::size_t design_wh(char* working, std::size_t length, Language language);
// Writes the alternative umlaut marker 'N' and the plain vowel for an umlaut before a
// doubled z or s or a repeated g or s.
std::size_t design_uml(char* working, std::size_t length, Language language);

// Vowel sign shapes: each gives its plain vowel the shape code that fits the symbols before it.
std::size_t design_va(char* working, std::size_t length, Language language);
std::size_t design_ve(char* working, std::size_t length, Language language);
std::size_t design_vi(char* working, std::size_t length, Language language);
std::size_t design_vo(char* working, std::size_t length, Language language);
std::size_t design_vu(char* working, std::size_t length, Language language);

// Word-boundary adjustments.
// Writes the r-space '*' in place of a space directly before 'r'.
std::size_t design_space_r(char* working, std::size_t length, Language language);
// Writes the alternative and-sign '#' for an and-sign before the symbols that call for it.
std::size_t design_und(char* working, std::size_t length, Language language);

}  // namespace scribora

#endif  // SCRIBORA_ENGINE_RULES_PASSES_H_
