// The full pipeline of 22 passes, each seeing the result of all earlier ones, the
// short pipeline for lines of at most one byte, and each pass on its own.
#include "engine/translation.h"

#include <cstddef>
#include <cstring>

#include "engine/language.h"
#include "engine/passes.h"

namespace scribora {

void translation(char* working) {
  std::size_t length = std::strlen(working);
  length = cap_to_small(working, length);
  length = specialsigns(working, length);
  length = uml_r(working, length);
  length = und_and_to_sign(working, length);
  length = sch_to_C(working, length);
  length = ch_to_0(working, length);
  // In the German build a doubled consonant wins over a repeat: the pairs are marked
  // first. The English build looks for repeats first.
  if constexpr (kEnglish) {
    length = wh(working, length);
    length = db(working, length);
  } else {
    length = db(working, length);
    length = wh(working, length);
  }
  length = vowel_first_letter(working, length);
  length = dv(working, length);
  length = design_g_G(working, length);
  length = design_sch(working, length);
  length = design_db(working, length);
  length = design_wh(working, length);
  length = design_uml(working, length);
  length = design_va(working, length);
  length = design_ve(working, length);
  length = design_vi(working, length);
  length = design_vo(working, length);
  length = design_vu(working, length);
  length = design_space_r(working, length);
  design_und(working, length);
}

// A single symbol can only be lowered, replaced by its sign, written as an umlaut
// pair or given an initial carrier; every other pass needs a neighbour.
void short_pipeline(char* working) {
  std::size_t length = std::strlen(working);
  length = cap_to_small(working, length);
  length = specialsigns(working, length);
  length = uml_r(working, length);
  vowel_first_letter(working, length);
}

// Each pass on its own measures the working string first.
void cap_to_small(char* working) {
  cap_to_small(working, std::strlen(working));
}
void specialsigns(char* working) {
  specialsigns(working, std::strlen(working));
}
void uml_r(char* working) {
  uml_r(working, std::strlen(working));
}
void und_and_to_sign(char* working) {
  und_and_to_sign(working, std::strlen(working));
}
void sch_to_C(char* working) {
  sch_to_C(working, std::strlen(working));
}
void ch_to_0(char* working) {
  ch_to_0(working, std::strlen(working));
}
void db(char* working) {
  db(working, std::strlen(working));
}
void wh(char* working) {
  wh(working, std::strlen(working));
}
void vowel_first_letter(char* working) {
  vowel_first_letter(working, std::strlen(working));
}
void dv(char* working) {
  dv(working, std::strlen(working));
}
void design_g_G(char* working) {
  design_g_G(working, std::strlen(working));
}
void design_sch(char* working) {
  design_sch(working, std::strlen(working));
}
void design_db(char* working) {
  design_db(working, std::strlen(working));
}
void design_wh(char* working) {
  design_wh(working, std::strlen(working));
}
void design_uml(char* working) {
  design_uml(working, std::strlen(working));
}
void design_va(char* working) {
  design_va(working, std::strlen(working));
}
void design_ve(char* working) {
  design_ve(working, std::strlen(working));
}
void design_vi(char* working) {
  design_vi(working, std::strlen(working));
}
void design_vo(char* working) {
  design_vo(working, std::strlen(working));
}
void design_vu(char* working) {
  design_vu(working, std::strlen(working));
}
void design_space_r(char* working) {
  design_space_r(working, std::strlen(working));
}
void design_und(char* working) {
  design_und(working, std::strlen(working));
}

}  // namespace scribora
