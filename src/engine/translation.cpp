// The full pipeline of 22 passes, each seeing the result of all earlier ones, the
// short pipeline for lines of at most one byte, and each pass on its own.
#include "engine/translation.h"

#include <cstddef>

#include "engine/language.h"
#include "engine/padded_line.h"
#include "engine/passes.h"

namespace scribora {

void translation(char* working) {
  engine::PaddedLine line(working);
  char* const symbols = line.symbols();
  std::size_t length = line.length();
  length = cap_to_small(symbols, length);
  length = specialsigns(symbols, length);
  length = uml_r(symbols, length);
  length = und_and_to_sign(symbols, length);
  length = sch_to_C(symbols, length);
  length = ch_to_0(symbols, length);
  // In the German build a doubled consonant wins over a repeat: the pairs are marked
  // first. The English build looks for repeats first.
  if constexpr (kEnglish) {
    length = wh(symbols, length);
    length = db(symbols, length);
  } else {
    length = db(symbols, length);
    length = wh(symbols, length);
  }
  length = vowel_first_letter(symbols, length);
  length = dv(symbols, length);
  length = design_g_G(symbols, length);
  length = design_sch(symbols, length);
  length = design_db(symbols, length);
  length = design_wh(symbols, length);
  length = design_uml(symbols, length);
  length = design_va(symbols, length);
  length = design_ve(symbols, length);
  length = design_vi(symbols, length);
  length = design_vo(symbols, length);
  length = design_vu(symbols, length);
  length = design_space_r(symbols, length);
  length = design_und(symbols, length);
  line.write_back(working, length);
}

// A single symbol can only be lowered, replaced by its sign, written as an umlaut
// pair or given an initial carrier; every other pass needs a neighbour.
void short_pipeline(char* working) {
  engine::PaddedLine line(working);
  char* const symbols = line.symbols();
  std::size_t length = line.length();
  length = cap_to_small(symbols, length);
  length = specialsigns(symbols, length);
  length = uml_r(symbols, length);
  length = vowel_first_letter(symbols, length);
  line.write_back(working, length);
}

namespace {

// Runs `pass` on its own, on a padded copy of the working string.
template <std::size_t (*pass)(char*, std::size_t)>
void on_its_own(char* working) {
  engine::PaddedLine line(working);
  line.write_back(working, pass(line.symbols(), line.length()));
}

}  // namespace

void cap_to_small(char* working) {
  on_its_own<cap_to_small>(working);
}
void specialsigns(char* working) {
  on_its_own<specialsigns>(working);
}
void uml_r(char* working) {
  on_its_own<uml_r>(working);
}
void und_and_to_sign(char* working) {
  on_its_own<und_and_to_sign>(working);
}
void sch_to_C(char* working) {
  on_its_own<sch_to_C>(working);
}
void ch_to_0(char* working) {
  on_its_own<ch_to_0>(working);
}
void db(char* working) {
  on_its_own<db>(working);
}
void wh(char* working) {
  on_its_own<wh>(working);
}
void vowel_first_letter(char* working) {
  on_its_own<vowel_first_letter>(working);
}
void dv(char* working) {
  on_its_own<dv>(working);
}
void design_g_G(char* working) {
  on_its_own<design_g_G>(working);
}
void design_sch(char* working) {
  on_its_own<design_sch>(working);
}
void design_db(char* working) {
  on_its_own<design_db>(working);
}
void design_wh(char* working) {
  on_its_own<design_wh>(working);
}
void design_uml(char* working) {
  on_its_own<design_uml>(working);
}
void design_va(char* working) {
  on_its_own<design_va>(working);
}
void design_ve(char* working) {
  on_its_own<design_ve>(working);
}
void design_vi(char* working) {
  on_its_own<design_vi>(working);
}
void design_vo(char* working) {
  on_its_own<design_vo>(working);
}
void design_vu(char* working) {
  on_its_own<design_vu>(working);
}
void design_space_r(char* working) {
  on_its_own<design_space_r>(working);
}
void design_und(char* working) {
  on_its_own<design_und>(working);
}

}  // namespace scribora
