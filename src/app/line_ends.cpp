#include "app/line_ends.h"

#include <emmintrin.h>

#include <bit>
#include <cstring>

namespace scribora {
namespace {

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

}  // namespace

std::size_t remove_carriage_returns(char* symbols, std::size_t length,
                                    std::vector<std::size_t>& crlf_line_ends) {
  char* const end = symbols + length;
  char* from = static_cast<char*>(std::memchr(symbols, '\r', length));
  if (from == nullptr) return length;
  std::size_t line_feeds = 0;
  const char* counted = symbols;
  for (; end - counted >= static_cast<std::ptrdiff_t>(kBlock) && counted + kBlock <= from;
       counted += kBlock)
    line_feeds += marked(marks_of(load(counted), '\n'));
  for (; counted < from; ++counted)
    line_feeds += *counted == '\n';
  // Sixteen symbols are stored at once only where the store overwrites symbols already
  // read: all sixteen are taken, or `to` lies sixteen or more before `from`.
  char* to = from;
  while (end - from >= static_cast<std::ptrdiff_t>(kBlock)) {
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
  for (; from < end; ++from) {
    if (*from == '\r' && from + 1 < end && from[1] == '\n') {
      crlf_line_ends.push_back(line_feeds);
      continue;
    }
    line_feeds += *from == '\n';
    *to++ = *from;
  }
  return static_cast<std::size_t>(to - symbols);
}

char* restore_carriage_returns(std::string_view symbols, LineEndCursor& cursor, char* out) {
  const char* from = symbols.data();
  const char* const end = from + symbols.size();
  std::size_t line_feed = cursor.line_feed;
  const std::size_t* next = cursor.crlf_line_ends.data();
  const std::size_t* const last = next + cursor.crlf_line_ends.size();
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

}  // namespace scribora
