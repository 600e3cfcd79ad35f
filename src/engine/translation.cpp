// The full pipeline of 22 passes, each seeing the result of all earlier ones, and the
// short pipeline for lines of at most one byte.
#include "engine/translation.h"

#include "engine/language.h"

namespace scribora {

void translation(char* working) {
  cap_to_small(working);
  specialsigns(working);
  uml_r(working);
  und_and_to_sign(working);
  sch_to_C(working);
  ch_to_0(working);
  // In the German build a doubled consonant wins over a repeat: the pairs are marked
  // first. The English build looks for repeats first.
  if constexpr (kEnglish) {
    wh(working);
    db(working);
  } else {
    db(working);
    wh(working);
  }
  vowel_first_letter(working);
  dv(working);
  design_g_G(working);
  design_sch(working);
  design_db(working);
  design_wh(working);
  design_uml(working);
  design_va(working);
  design_ve(working);
  design_vi(working);
  design_vo(working);
  design_vu(working);
  design_space_r(working);
  design_und(working);
}

// A single symbol can only be lowered, replaced by its sign, written as an umlaut
// pair or given an initial carrier; every other pass needs a neighbour.
void short_pipeline(char* working) {
  cap_to_small(working);
  specialsigns(working);
  uml_r(working);
  vowel_first_letter(working);
}

}  // namespace scribora
