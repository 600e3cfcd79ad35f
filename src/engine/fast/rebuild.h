// The fast scan's way of applying a pass's edits (engine/text/edits.h): only at the
// positions its candidates mark, the runs between them copied in blocks, into a
// scratch copy that is copied back once. It gives what `apply_edits` gives, for the
// same reason: every decision reads the string as it entered the scan.
#ifndef SCRIBORA_ENGINE_FAST_REBUILD_H_
#define SCRIBORA_ENGINE_FAST_REBUILD_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>

#include "engine/fast/positions.h"
#include "engine/text/edits.h"

namespace scribora::engine {

// Copies the `count` symbols from `from` to `to`, the first `first` at once and the
// rest sixteen at a time, so it may read and write up to `first` - 1 symbols more after
// the run: a run of a `PaddedLine` has that much to read after it. Most runs between
// two changes are shorter than `first`, so the loop is mostly not entered and the
// branch on how short a run is goes the same way nearly every time.
template <std::size_t first>
void copy_symbols(char* to, const char* from, std::size_t count) {
  static_assert(first % 16 == 0 && first <= kPadding,
                "a copy reads no further past a run than the padding after the terminator");
  std::memcpy(to, from, first);
  for (std::size_t i = first; i < count; i += 16)
    std::memcpy(to + i, from + i, 16);
}

// How many symbols `rebuild` copies of a run at once: 32, where the candidates stand
// close together, or the `kRunCopiedAtOnce` of candidates that stand far apart.
template <class Candidates>
constexpr std::size_t run_copied_at_once() {
  if constexpr (requires { Candidates::kRunCopiedAtOnce; }) {
    return Candidates::kRunCopiedAtOnce;
  } else {
    return 32;
  }
}

// The room into which a rebuild writes the new string before it is copied back: on the
// stack for short lines, the common case, else on the heap, and on the heap at exactly
// the room asked for in a sanitizer build (SCRIBORA_EXACT_BUFFERS).
class Scratch {
 public:
  explicit Scratch(std::size_t room) {
    if (kExactBuffers || room > sizeof local_) {
      heap_.reset(new char[room]);
      symbols_ = heap_.get();
    }
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  char* symbols() { return symbols_; }

  // Ends the first `written` symbols with the terminator, copies them to `working`
  // and returns their count.
  std::size_t copy_back(char* working, std::size_t written) {
    symbols_[written] = '\0';
    std::memcpy(working, symbols_, written + 1);
    return written;
  }

 private:
  char local_[512];
  std::unique_ptr<char[]> heap_;
  char* symbols_ = local_;
};

// Applies `edit_at(working, length, p)` at every position p of the working string of
// `length` symbols, left to right, in one scan, and returns the new length.
// `Candidates` marks the positions at which `edit_at` may change anything; the
// symbols at all other positions are kept as they are. Both are known when the pass
// is compiled, so each pass gets a scan of its own. The scan goes on after the
// symbols an edit removes (or after p when it removes none), so no removed symbol is
// ever looked at again. Every edit writes at most two symbols for each symbol it
// consumes, so the result is at most twice as long; the working string is held by a
// `PaddedLine`, which has that room. Candidates that give `write_block(from, to)` write
// there, at `to`, what the edits make of the whole block of `kBlockSize` positions at
// `from`, and return the end of what they wrote; `rebuild` calls it for a block of
// which about two positions in three or more are marked, or for which their
// `whole_block_pays(mask)` holds where they give it.
template <auto edit_at, class Candidates>
std::size_t rebuild(char* working, std::size_t length) {
  const char* const symbols = working;

  // The string is written anew and copied back once, and every candidate takes the same
  // way whether its edit changes anything or not, so that the visits do not branch on
  // what they find. The room is taken before the scan, so that no visit keeps what it
  // found across a call.
  // An edit writes both of its inserted symbols whatever their count, and a run copy
  // may write past its run.
  constexpr std::size_t kRunCopy = run_copied_at_once<Candidates>();
  Scratch room(2 * length + 1 + kRunCopy);
  char* const scratch = room.symbols();
  std::size_t written = 0;
  std::size_t kept_from = 0;

  // Copies the symbols kept since the last edit, up to `end`.
  const auto keep_run = [&](std::size_t end) {
    copy_symbols<kRunCopy>(scratch + written, symbols + kept_from, end - kept_from);
    written += end - kept_from;
  };
  const auto visit = [&](std::size_t position) {
    const Edit edit = edit_at(symbols, length, position);
    keep_run(position);
    scratch[written] = edit.inserted[0];
    scratch[written + 1] = edit.inserted[1];
    written += edit.inserted_count;
    // With nothing removed, the symbol at the position starts the next run.
    kept_from = position + edit.removed;
    return kept_from + (edit.removed == 0);
  };
  // A block where most positions change is written whole, with no visit for each.
  const auto whole_block = [&] {
    if constexpr (requires { Candidates::write_block; }) {
      return [&](std::size_t block) {
        keep_run(block);
        written = static_cast<std::size_t>(
            Candidates::write_block(symbols + block, scratch + written) - scratch);
        kept_from = block + kBlockSize;
        return kept_from;
      };
    } else {
      return nullptr;
    }
  }();
  const auto pays = [] {
    if constexpr (requires { Candidates::whole_block_pays; }) {
      return Candidates::whole_block_pays;
    } else {
      return MostMarked{};
    }
  }();
  for_each_candidate<Candidates::kReach>(symbols, length, Candidates::marks, visit, whole_block,
                                         pays);
  // No visit wrote anything (none came, or only one that kept the first symbol).
  if (written == 0 && kept_from == 0) return length;

  std::memcpy(scratch + written, symbols + kept_from, length - kept_from);
  return room.copy_back(working, written + length - kept_from);
}

// Whether `marks` has at most `count` bits set. Clearing the lowest bit `count` times
// takes a few instructions, where std::popcount is a call of the C library on the
// processors that have no instruction for it.
template <int count>
constexpr bool at_most_marks(unsigned marks) {
  for (int i = 0; i < count; ++i)
    marks &= marks - 1;
  return marks == 0;
}
static_assert(at_most_marks<4>(0xF000) && at_most_marks<4>(0x8421) && !at_most_marks<4>(0x801F) &&
              at_most_marks<4>(0));

// Applies, as `rebuild` does, the edits of a pass whose edit at a position depends on
// the symbol there alone, looked up in `edits`, and removes at most that symbol. Where
// many symbols change, as in a text of umlauts, a visit for each costs more than the
// edit: here sixteen symbols of which `Candidates` marks none are copied at once, those
// with a few marks are copied around their marked symbols, and those with more are
// written one by one, each as its edit says, with no branch on what the edit is.
// `Candidates` reads only the sixteen symbols it marks. Candidates that give
// `rewrite(at)` replace there, in place, the symbols whose edit replaces them by one
// other, in sixteen symbols with more than a few marks, and return the marks of the
// symbols left to edit, so that a text of such symbols needs no edit for each. Those
// that give `write_many(from, marks, count, to)` write the `count` symbols at `from`
// with more than a few marks there, as their edits say, and return the end of what they
// wrote; they may store up to 32 symbols from `to`.
template <const std::array<Edit, 256>& edits, class Candidates>
std::size_t rebuild_by_symbol(char* working, std::size_t length) {
  static_assert(Candidates::kReach.behind == 0 && Candidates::kReach.ahead == 0);
  static_assert(
      [] {
        for (const Edit& edit : edits) {
          if (edit.removed > 1) return false;
        }
        return true;
      }(),
      "an edit removes at most the symbol it stands for");
  // The marks among sixteen up to which they are copied around: four, or the `kFewMarks`
  // of candidates whose `write_many` costs less.
  constexpr int kFewMarks = [] {
    if constexpr (requires { Candidates::kFewMarks; }) {
      return Candidates::kFewMarks;
    } else {
      return 4;
    }
  }();

  // Sixteen symbols are copied at once, so a copy may write up to sixteen symbols more,
  // and `write_many` up to 32.
  Scratch room(2 * length + 1 + 32);
  char* to = room.symbols();
  bool changed = false;
  const auto write_edited = [&](char symbol) {
    const Edit& edit = edits[static_cast<unsigned char>(symbol)];
    to[0] = edit.inserted[0];
    to[1] = edit.inserted[1];
    to += edit.inserted_count;
    *to = symbol;
    to += edit.removed == 0;
  };
  for (std::size_t at = 0; at < length; at += 16) {
    char* const from = working + at;
    const std::size_t count = std::min<std::size_t>(16, length - at);
    // Marks past the end are dropped.
    const unsigned inside = 0xFFFFu >> (16 - count);
    unsigned marks = Candidates::marks(from) & inside;
    if (marks == 0) {
      std::memcpy(to, from, 16);
      to += count;
      continue;
    }
    changed = true;
    bool few = at_most_marks<kFewMarks>(marks);
    if constexpr (requires { Candidates::rewrite(from); }) {
      if (!few) {
        marks = Candidates::rewrite(from) & inside;
        few = at_most_marks<kFewMarks>(marks);
      }
    }
    if (few) {
      std::size_t kept_from = 0;
      for (; marks != 0; marks &= marks - 1) {
        const auto marked = static_cast<std::size_t>(std::countr_zero(marks));
        std::memcpy(to, from + kept_from, 16);
        to += marked - kept_from;
        write_edited(from[marked]);
        kept_from = marked + 1;
      }
      std::memcpy(to, from + kept_from, 16);
      to += count - kept_from;
    } else if constexpr (requires { Candidates::write_many(from, marks, count, to); }) {
      to = Candidates::write_many(from, marks, count, to);
    } else {
      for (std::size_t i = 0; i < count; ++i)
        write_edited(from[i]);
    }
  }
  if (!changed) return length;
  return room.copy_back(working, static_cast<std::size_t>(to - room.symbols()));
}

}  // namespace scribora::engine

#endif  // SCRIBORA_ENGINE_FAST_REBUILD_H_
