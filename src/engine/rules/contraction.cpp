// Cluster contraction: ‹und› (‹and› in English), ‹sch› and ‹ch› are each
// written with a sign of their own. They run after lower-casing, so ‹Sch› and ‹UND›
// are found too, and before the marks, which treat the three signs as consonants.
#include <cstddef>

#include "engine/language.h"
#include "engine/rules/contraction_rules.h"
#include "engine/rules/passes.h"
#include "engine/text/edits.h"

namespace scribora {
namespace {

using engine::Contraction;

// Writes the sign of `contraction` in place of every occurrence of its group.
std::size_t contract_every(char* working, std::size_t length, const Contraction& contraction) {
  return engine::apply_edits(working, length,
                             [&](const char* symbols, std::size_t length, std::size_t position) {
                               return engine::contracted(symbols, length, position, contraction);
                             });
}

}  // namespace

std::size_t und_and_to_sign(char* working, std::size_t length, Language language) {
  return contract_every(working, length, engine::contractions_of(language)[0]);
}

std::size_t sch_to_C(char* working, std::size_t length, Language language) {
  return contract_every(working, length, engine::contractions_of(language)[1]);
}

std::size_t ch_to_0(char* working, std::size_t length, Language language) {
  return contract_every(working, length, engine::contractions_of(language)[2]);
}

}  // namespace scribora
