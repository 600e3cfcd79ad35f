// The transcription engine: rewrites German (or English) text, in place, into the
// glyph codes of the script font. None of these functions keeps state, does I/O or
// can fail: every byte value but zero is accepted.
#ifndef SCRIBORA_ENGINE_TRANSLATION_H_
#define SCRIBORA_ENGINE_TRANSLATION_H_

#include <cstddef>

#include "engine/language.h"
#include "engine/text/padded_line.h"

namespace scribora {

// Runs the full pipeline, every pass in order, on a line of two or more bytes.
// `working` is a zero-terminated byte string at the start of a buffer with room for
// twice its length plus the terminator; it is rewritten in place.
void translation(char* working, Language language);

// Runs the passes that can change a line of at most one byte; for such a line the
// result is the one the full pipeline gives. Same buffer as `translation`.
void short_pipeline(char* working, Language language);

// Transcribes `length` symbols of whole lines at `text`, each ending in a line feed
// but perhaps the last, with no zero byte among them. The result, written in place
// and zero-terminated, is what each line gives on its own (`translation` for a line
// of two or more bytes, line feed included, `short_pipeline` for a line of at most
// one byte), one after the other; its length is returned. The caller provides at
// least `translate_lines_room(length)` bytes from `text`.
std::size_t translate_lines(char* text, std::size_t length, Language language);

// The bytes from `text` that `translate_lines` may use for `length` symbols: the
// result is at most twice as long, and the terminator follows it.
constexpr std::size_t translate_lines_room(std::size_t length) {
  return 2 * length + 1;
}

// The bytes of a buffer for `translate_padded_lines` and `length` symbols: the zero
// bytes before the text, the room `translate_lines` asks for and what the passes read
// past the terminator.
constexpr std::size_t padded_lines_room(std::size_t length) {
  return engine::kPaddingBefore + translate_lines_room(length) + engine::kPadding;
}

// What `translate_lines` does, for a text that stands `engine::kPaddingBefore` zero
// bytes into a buffer of `padded_lines_room(length)` bytes, whose other bytes may hold
// anything. Lines that go through the passes together (one chunk, or one long line
// alone) are transcribed where they stand, with no copy: a long line takes no more
// memory than this buffer and the scratch of one pass.
std::size_t translate_padded_lines(char* text, std::size_t length, Language language);

}  // namespace scribora

#endif  // SCRIBORA_ENGINE_TRANSLATION_H_
