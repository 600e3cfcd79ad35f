// The passes as `translation` runs them: each takes the working string as a
// `PaddedLine` holds it, and its length, and returns the length it leaves, so that a
// line is measured and copied once rather than once for every pass. What each pass
// does is said in `engine/translation.h`.
#ifndef SCRIBORA_ENGINE_PASSES_H_
#define SCRIBORA_ENGINE_PASSES_H_

#include <cstddef>

#include "engine/translation.h"

namespace scribora {

std::size_t cap_to_small(char* working, std::size_t length);
std::size_t specialsigns(char* working, std::size_t length);
std::size_t uml_r(char* working, std::size_t length);

std::size_t und_and_to_sign(char* working, std::size_t length);
std::size_t sch_to_C(char* working, std::size_t length);
std::size_t ch_to_0(char* working, std::size_t length);

std::size_t db(char* working, std::size_t length);
std::size_t wh(char* working, std::size_t length);

std::size_t vowel_first_letter(char* working, std::size_t length);
std::size_t dv(char* working, std::size_t length);

std::size_t design_g_G(char* working, std::size_t length);
std::size_t design_sch(char* working, std::size_t length);
std::size_t design_db(char* working, std::size_t length);
std::size_t design_wh(char* working, std::size_t length);
std::size_t design_uml(char* working, std::size_t length);

std::size_t design_va(char* working, std::size_t length);
std::size_t design_ve(char* working, std::size_t length);
std::size_t design_vi(char* working, std::size_t length);
std::size_t design_vo(char* working, std::size_t length);
std::size_t design_vu(char* working, std::size_t length);

std::size_t design_space_r(char* working, std::size_t length);
std::size_t design_und(char* working, std::size_t length);

}  // namespace scribora

#endif  // SCRIBORA_ENGINE_PASSES_H_
