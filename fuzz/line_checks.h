// The rules every transcribed line keeps, whatever its bytes. The fuzzers and the
// replay of the seed corpus check each line against them.
#ifndef SCRIBORA_FUZZ_LINE_CHECKS_H_
#define SCRIBORA_FUZZ_LINE_CHECKS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/language.h"

namespace scribora::checks {

// The bytes that no transcription writes or keeps: the upper-case letters no pass
// writes, the typographic punctuation and the sharp s that specialsigns replaces, and
// the capital umlauts that uml_r replaces.
inline constexpr std::string_view kBytesNeverInTheOutput =
    "DFJKLPRSTVWX"
    "\x84\x92\x93\x96\xC4\xD6\xDC\xDF";

// Which passes a line goes through.
enum class Pipeline { kShort, kFull };

// The line the engine can be given from arbitrary bytes: `data` up to its first zero
// byte, cut to the console run's per-line limit.
std::string line_from_bytes(const std::uint8_t* data, std::size_t size);

// Transcribes `line` in a heap buffer of exactly twice its length and the terminator,
// so that a working string that outgrows the growth bound overruns the buffer.
std::string transcribe(const std::string& line, Pipeline pipeline, Language language);

// Whether `text` holds one of the bytes that no transcription writes or keeps.
bool holds_a_byte_never_in_the_output(const std::string& text);

// The first rule that `result`, the transcription of `line`, breaks; null when it
// keeps them all: at most twice as long as the line, a final line feed still last,
// and none of the bytes that never reach the output.
const char* broken_rule(const std::string& line, const std::string& result);

// Transcribes the line in `data` as the batch run does (the short pipeline for at most
// one byte, the full one otherwise), in each language, and aborts with the broken rule,
// the line and the result in hex when a rule is broken, or when on a line of at most
// one byte the short pipeline and the full one disagree.
void check_line(const std::uint8_t* data, std::size_t size);

}  // namespace scribora::checks

#endif  // SCRIBORA_FUZZ_LINE_CHECKS_H_
