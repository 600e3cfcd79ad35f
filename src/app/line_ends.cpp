#include "app/line_ends.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#if SCRIBORA_ENCODING_VECTORS
#include <emmintrin.h>
#endif

namespace scribora {
namespace {

// ---------------------------------------------------------------------------
// One symbol at a time: the rules as they read
// ---------------------------------------------------------------------------

CarriageReturnsRemoved remove_one_by_one(char* symbols, std::size_t length,
                                         std::vector<std::size_t>& crlf_line_ends) {
  char* to = symbols;
  std::size_t line_feeds = 0;
  for (std::size_t at = 0; at < length; ++at) {
    if (symbols[at] == '\r' && at + 1 < length && symbols[at + 1] == '\n') {
      crlf_line_ends.push_back(line_feeds);
      continue;
    }
    line_feeds += symbols[at] == '\n';
    *to++ = symbols[at];
  }
  return {static_cast<std::size_t>(to - symbols), false};
}

char* put_one_by_one(std::string_view symbols, char* out) {
  for (const char symbol : symbols) {
    if (symbol == '\n') *out++ = '\r';
    *out++ = symbol;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Every line end CR LF: no list, a line or 32 symbols at a time
// ---------------------------------------------------------------------------

// Where a removal stands: the symbols before `from` are done, and what they left lies
// from the start up to `to`. `line_feed_next` tells that the symbol at `from` is the
// line feed of a carriage return already taken out.
struct Removal {
  char* from;
  char* to;
  bool line_feed_next;
};

// Takes out the carriage return of each line from `removal`, a line at a time, while
// every line feed has one, until `from` lies `enough_room` or more past `to` or the
// symbols end. False at a line feed without one, with `from` at the start of its line.
bool remove_line_by_line(Removal& removal, char* const end, std::ptrdiff_t enough_room) {
  char* from = removal.from;
  char* to = removal.to;
  if (removal.line_feed_next) {
    *to++ = *from++;
    removal.line_feed_next = false;
  }
  bool every_one = true;
  while (from - to < enough_room && from < end) {
    auto* const line_feed =
        static_cast<char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    if (line_feed == nullptr) {
      std::memmove(to, from, static_cast<std::size_t>(end - from));
      to += end - from;
      from = end;
      break;
    }
    if (line_feed == from || line_feed[-1] != '\r') {
      every_one = false;
      break;
    }
    const auto before = static_cast<std::size_t>(line_feed - 1 - from);
    std::memmove(to, from, before);
    to += before;
    *to++ = '\n';
    from = line_feed + 1;
  }
  removal.from = from;
  removal.to = to;
  return every_one;
}

char* put_line_by_line(const char* from, const char* const end, char* out) {
  while (from < end) {
    const auto* line_feed =
        static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    if (line_feed == nullptr) line_feed = end;
    std::memcpy(out, from, static_cast<std::size_t>(line_feed - from));
    out += line_feed - from;
    if (line_feed == end) break;
    std::memcpy(out, "\r\n", 2);
    out += 2;
    from = line_feed + 1;
  }
  return out;
}

#if SCRIBORA_ENCODING_SHUFFLES
// A line end stands every few dozen symbols, so that a block of 32 holds one or none
// nearly always. The block is stored whole, and the symbols from its line end stored
// again one place down or up, without a branch on where that lies: where there is
// none, the second store lies past the block, where the next block's overwrites it.
// Blocks with more line ends take them one by one.

SCRIBORA_WITH_SHUFFLES __m256i load32(const char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

SCRIBORA_WITH_SHUFFLES void store32(char* at, __m256i symbols) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), symbols);
}

// A bit for each of the 32 symbols that is `symbol`, the first the lowest.
SCRIBORA_WITH_SHUFFLES std::uint32_t marks_of(__m256i symbols, char symbol) {
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(symbols, _mm256_set1_epi8(symbol))));
}

// As remove_line_by_line(), 32 symbols at a time, while 65 or more are left; `from` has
// to lie 32 or more past `to`, so that every store lands on symbols already read, and
// at the start of a line.
SCRIBORA_WITH_SHUFFLES bool remove_by_blocks(Removal& removal, const char* const end) {
  char* from = removal.from;
  char* to = removal.to;
  if (end - from < 65) return true;
  if (*from == '\n') return false;
  bool every_one = true;
  for (const char* const last = end - 65; from <= last; from += 32) {
    const __m256i block = load32(from);
    const std::uint32_t carriage_returns = marks_of(block, '\r');
    const std::uint32_t line_feeds_after = marks_of(load32(from + 1), '\n');
    const std::uint32_t removed = carriage_returns & line_feeds_after;
    // A line feed after a symbol of the block that is no carriage return.
    if (removed != line_feeds_after) {
      every_one = false;
      break;
    }
    store32(to, block);
    if ((removed & (removed - 1)) == 0) {
      const unsigned at = _tzcnt_u32(removed);  // 32 where there is none
      store32(to + at, load32(from + at + 1));
      to += 32 - static_cast<unsigned>(removed != 0);
    } else {
      unsigned out = 0;
      for (std::uint32_t left = removed; left != 0; left &= left - 1, ++out) {
        const unsigned at = _tzcnt_u32(left);
        store32(to + at - out, load32(from + at + 1));
      }
      to += 32 - out;
    }
  }
  removal.from = from;
  removal.to = to;
  // Every line feed up to the block's last symbol has been seen to have its carriage
  // return, so that one at `from` had one too, which is out.
  removal.line_feed_next = *from == '\n';
  return every_one;
}

// Writes the symbols from `from` with a carriage return before every line feed, 32 at a
// time while 64 or more are left, and returns the end of what it wrote; `from` is
// moved past the symbols written. Each block writes up to 33 bytes past its own.
SCRIBORA_WITH_SHUFFLES char* put_by_blocks(const char*& from_io, const char* const end, char* out) {
  const char* from = from_io;
  for (const char* const last = end - 64; from <= last; from += 32) {
    const __m256i block = load32(from);
    const std::uint32_t line_feeds = marks_of(block, '\n');
    store32(out, block);
    if ((line_feeds & (line_feeds - 1)) == 0) {
      const unsigned at = _tzcnt_u32(line_feeds);  // 32 where there is none
      out[at] = '\r';
      store32(out + at + 1, load32(from + at));
      out += 32 + static_cast<unsigned>(line_feeds != 0);
    } else {
      unsigned put = 0;
      for (std::uint32_t left = line_feeds; left != 0; left &= left - 1, ++put) {
        const unsigned at = _tzcnt_u32(left);
        out[at + put] = '\r';
        store32(out + at + put + 1, load32(from + at));
      }
      out += 32 + put;
    }
  }
  from_io = from;
  return out;
}
#endif

// ---------------------------------------------------------------------------
// Some line ends CR LF: each listed by its number
// ---------------------------------------------------------------------------

#if SCRIBORA_ENCODING_VECTORS
// Line ends stand every few dozen symbols, so the symbols are looked at sixteen at a
// time (SSE2, which every x86-64 processor has) and copied whole where none of the
// sixteen is the one looked for.
constexpr std::size_t kBlock = 16;

__m128i load(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

void store(char* at, __m128i symbols) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), symbols);
}

// A bit for each of the sixteen symbols that is `symbol`, the first the lowest.
unsigned marks_of(__m128i symbols, char symbol) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(symbols, _mm_set1_epi8(symbol))));
}

// The bits set in `marks`, which are few: a processor without a popcount instruction
// would count all sixteen slowly.
std::size_t marked(unsigned marks) {
  std::size_t count = 0;
  for (; marks != 0; marks &= marks - 1)
    ++count;
  return count;
}
#endif

// Goes on with the removal from `from`, listing each line feed with a carriage return
// by its number, `line_feeds` the line feeds already left before `to`, and returns the
// end of what is left; sixteen symbols at a time unless `path` is kWords.
char* remove_listed(char* from, char* to, char* const end, std::size_t line_feeds,
                    std::vector<std::size_t>& crlf_line_ends, [[maybe_unused]] CodecPath path) {
  if (from == to) {
    // Nothing moves before the first carriage return.
    char* const first =
        static_cast<char*>(std::memchr(from, '\r', static_cast<std::size_t>(end - from)));
    if (first == nullptr) return end;
    line_feeds += static_cast<std::size_t>(std::count(from, first, '\n'));
    from = to = first;
  }
#if SCRIBORA_ENCODING_VECTORS
  // Sixteen symbols are stored at once only where the store overwrites symbols already
  // read: all sixteen are taken, or `to` lies sixteen or more before `from`.
  while (path != CodecPath::kWords && end - from >= static_cast<std::ptrdiff_t>(kBlock)) {
    const __m128i block = load(from);
    const unsigned carriage_returns = marks_of(block, '\r');
    const unsigned line_feed_marks = marks_of(block, '\n');
    if (carriage_returns == 0) {
      store(to, block);
      to += kBlock;
      from += kBlock;
      line_feeds += marked(line_feed_marks);
      continue;
    }
    // The symbols up to the first carriage return, then the line end it begins. Once
    // sixteen carriage returns are out, the block may be stored whole; before, the
    // symbols go one by one.
    const auto at = static_cast<unsigned>(std::countr_zero(carriage_returns));
    line_feeds += marked(line_feed_marks & ((1u << at) - 1));
    if (from - to >= static_cast<std::ptrdiff_t>(kBlock)) {
      store(to, block);
      to += at;
      from += at;
    } else {
      for (const char* const stop = from + at; from < stop;)
        *to++ = *from++;
    }
    if (from + 1 < end && from[1] == '\n') {
      crlf_line_ends.push_back(line_feeds++);
      *to++ = '\n';
      from += 2;
    } else {
      *to++ = *from++;
    }
  }
#endif
  for (; from < end; ++from) {
    if (*from == '\r' && from + 1 < end && from[1] == '\n') {
      crlf_line_ends.push_back(line_feeds);
      continue;
    }
    line_feeds += *from == '\n';
    *to++ = *from;
  }
  return to;
}

}  // namespace

CarriageReturnsRemoved remove_carriage_returns(char* symbols, std::size_t length,
                                               std::vector<std::size_t>& crlf_line_ends,
                                               CodecPath path) {
  if (path == CodecPath::kPlain) return remove_one_by_one(symbols, length, crlf_line_ends);
  char* const end = symbols + length;
  if (std::memchr(symbols, '\r', length) == nullptr) return {length, false};
  // First as if every line end were CR LF, which needs no list.
  constexpr auto kToTheEnd = std::numeric_limits<std::ptrdiff_t>::max();
  Removal removal{symbols, symbols, false};
  bool every_one = false;
#if SCRIBORA_ENCODING_SHUFFLES
  if (path == CodecPath::kShuffles) {
    // The blocks begin once 32 carriage returns are out.
    every_one = remove_line_by_line(removal, end, 32) && remove_by_blocks(removal, end) &&
                remove_line_by_line(removal, end, kToTheEnd);
  } else {
    every_one = remove_line_by_line(removal, end, kToTheEnd);
  }
#else
  every_one = remove_line_by_line(removal, end, kToTheEnd);
#endif
  if (every_one) return {static_cast<std::size_t>(removal.to - symbols), true};
  // A line feed without one: those before had one each, and from here each is listed.
  if (removal.line_feed_next) *removal.to++ = *removal.from++;
  const auto line_feeds = static_cast<std::size_t>(std::count(symbols, removal.to, '\n'));
  for (std::size_t line_feed = 0; line_feed < line_feeds; ++line_feed)
    crlf_line_ends.push_back(line_feed);
  char* const left = remove_listed(removal.from, removal.to, end, line_feeds, crlf_line_ends, path);
  return {static_cast<std::size_t>(left - symbols), false};
}

char* restore_carriage_returns(std::string_view symbols, LineEndCursor& cursor, char* out) {
  const char* from = symbols.data();
  const char* const end = from + symbols.size();
  std::size_t line_feed = cursor.line_feed;
  const std::size_t* next = cursor.crlf_line_ends.data();
  const std::size_t* const last = next + cursor.crlf_line_ends.size();
#if SCRIBORA_ENCODING_VECTORS
  // `out` has room for at least the symbols left, so a block may always be stored.
  while (end - from >= static_cast<std::ptrdiff_t>(kBlock)) {
    const __m128i block = load(from);
    const unsigned line_feed_marks = marks_of(block, '\n');
    store(out, block);
    if (line_feed_marks == 0) {
      out += kBlock;
      from += kBlock;
      continue;
    }
    // The symbols up to the first line feed, then the line feed with its line end.
    const auto at = static_cast<unsigned>(std::countr_zero(line_feed_marks));
    out += at;
    from += at;
    if (next < last && *next == line_feed) {
      *out++ = '\r';
      ++next;
    }
    *out++ = '\n';
    ++from;
    ++line_feed;
  }
#endif
  for (; from < end; ++from) {
    if (*from == '\n') {
      if (next < last && *next == line_feed) {
        *out++ = '\r';
        ++next;
      }
      ++line_feed;
    }
    *out++ = *from;
  }
  cursor.crlf_line_ends = std::span<const std::size_t>(next, last);
  cursor.line_feed = line_feed;
  return out;
}

char* put_carriage_returns_before_line_feeds(std::string_view symbols, char* out, CodecPath path) {
  if (path == CodecPath::kPlain) return put_one_by_one(symbols, out);
  const char* from = symbols.data();
  const char* const end = from + symbols.size();
#if SCRIBORA_ENCODING_SHUFFLES
  if (path == CodecPath::kShuffles) out = put_by_blocks(from, end, out);
#endif
  return put_line_by_line(from, end, out);
}

}  // namespace scribora
