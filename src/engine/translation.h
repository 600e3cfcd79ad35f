// The transcription engine: rewrites one line of German text, in place, into the
// glyph codes of the script font.
//
// Every function takes the working string, a zero-terminated byte string at the
// start of a buffer with room for twice its length (as it enters `translation`)
// plus the terminator, and rewrites it in place. None of them keeps state, does
// I/O or can fail: every byte value is accepted.
#ifndef SCRIBORA_ENGINE_TRANSLATION_H_
#define SCRIBORA_ENGINE_TRANSLATION_H_

namespace scribora {

// Runs the full pipeline of 22 passes, in order, on a line of two or more bytes.
void translation(char* working);

// Runs the four passes that can change a line of at most one byte (cap_to_small,
// specialsigns, uml_r, vowel_first_letter), with the result the full pipeline would give.
void short_pipeline(char* working);

// Input normalisation.
// Lowers the capitals 'A' to 'Z'; every other byte stays.
void cap_to_small(char* working);
// Writes the sharp s as the ß sign '$' and the typographic „ “ – ’ as '@' '"' '-' '\''.
void specialsigns(char* working);
// Writes every umlaut letter, small or capital, as the umlaut marker 'M' and its small byte.
void uml_r(char* working);

// Cluster contraction.
// Writes every ‹und› (‹and› in the English build) as the and-sign '&'.
void und_and_to_sign(char* working);
// Writes every ‹sch› as the sch sign 'C'.
void sch_to_C(char* working);
// Writes every ‹ch› as the ch sign '0'.
void ch_to_0(char* working);

// Doubling and repeat marks.
// Writes the doubling mark '1' in place of the second of two identical adjacent consonants.
void db(char* working);
// Writes the repeat mark 'Q' for a consonant that comes back after one other symbol.
void wh(char* working);

// Vowel carriers.
// Inserts the initial carrier 'Y' before every vowel that begins a word.
void vowel_first_letter(char* working);
// Inserts the inner carrier 'B' before a vowel after a vowel, an umlaut byte, 'f' or the
// and-sign, and after 'f' or the and-sign followed by the generic doubling or repeat mark.
void dv(char* working);

// Consonant and mark shapes.
// Writes the alternative g 'G' for a 'g' before '1', 'Q' or a plain vowel.
void design_g_G(char* working);
// Writes the alternative sch sign 'H' for a sch sign before 'b' 'h' 'p' 'z' 'r'.
void design_sch(char* working);
// Gives each doubling mark '1' its form '2' to '6' by the consonant before it.
void design_db(char* working);
// Gives each repeat mark 'Q' its form '7' '8' '9' 'Z' by the consonant before it.
void design_wh(char* working);
// Writes the alternative umlaut marker 'N' and the plain vowel for an umlaut before a
// doubled z or s or a repeated g or s.
void design_uml(char* working);

// Vowel sign shapes: each gives its plain vowel the shape code that fits the symbols before it.
void design_va(char* working);
void design_ve(char* working);
void design_vi(char* working);
void design_vo(char* working);
void design_vu(char* working);

// Word-boundary adjustments.
// Writes the r-space '*' in place of a space directly before 'r'.
void design_space_r(char* working);
// Writes the alternative and-sign '#' for an and-sign before the symbols that call for it.
void design_und(char* working);

}  // namespace scribora

#endif  // SCRIBORA_ENGINE_TRANSLATION_H_
