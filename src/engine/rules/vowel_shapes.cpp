// Vowel sign shapes: one pass for each plain vowel, in the order a e i o u. The rules
// are in engine/rules/vowel_rules.h.
#include <cstddef>

#include "engine/rules/passes.h"
#include "engine/rules/vowel_rules.h"

namespace scribora {
namespace {

// Writes, in place of every plain vowel of `rules`, the shape it takes there. The
// length stays as it is.
std::size_t shape_every(char* working, std::size_t length, const engine::VowelRules& rules) {
  for (std::size_t position = 0; position < length; ++position) {
    if (working[position] == rules.vowel)
      working[position] = engine::shaped_vowel(working, position, rules);
  }
  return length;
}

}  // namespace

std::size_t design_va(char* working, std::size_t length, Language) {
  return shape_every(working, length, engine::kVowelRules[0]);
}

std::size_t design_ve(char* working, std::size_t length, Language) {
  return shape_every(working, length, engine::kVowelRules[1]);
}

std::size_t design_vi(char* working, std::size_t length, Language) {
  return shape_every(working, length, engine::kVowelRules[2]);
}

std::size_t design_vo(char* working, std::size_t length, Language) {
  return shape_every(working, length, engine::kVowelRules[3]);
}

std::size_t design_vu(char* working, std::size_t length, Language) {
  return shape_every(working, length, engine::kVowelRules[4]);
}

}  // namespace scribora
