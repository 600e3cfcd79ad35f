// The fused step of the doubling and repeat marks.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

#include "engine/fast/avx2_build.h"
#include "engine/fast/candidates.h"
#include "engine/fast/fast_steps.h"
#include "engine/fast/positions.h"
#include "engine/fast/shuffles.h"
#include "engine/language.h"
#include "engine/rules/mark_rules.h"
#include "engine/rules/passes.h"
#include "engine/rules/pipeline.h"
#include "engine/text/symbols.h"

namespace scribora::engine {
namespace {

// The doubling and the repeat marks in one scan. Both look for a consonant that comes
// back, one place on (a pair) or two (a group), so the symbols of a block are loaded
// and their consonants found once for both. A pair at k reads k to k+2 and writes k+1;
// a group at j reads j to j+2, and j+3 where pairs win, and writes j+1 and j+2. The
// pass that runs first stays far enough ahead that each reads what its pass reads:
// - The pairs first: the group at j comes after the pair at j+2, the last whose mark
//   it reads; the pairs that read what it writes, up to j+2, are then done. So the
//   groups are marked two places behind the pairs.
// - The repeats first: the pair at k comes after the group at k+1, the last that
//   writes what it reads; the groups that read what it writes, from k-1 to k+1, are
//   then done. So the pairs are marked one place behind the groups.
// The masks of a block are taken before its marks are written. Neither mark is a
// consonant, so a mark makes no candidate, but where a group is marked, the middle
// symbol moved two places on may start a group, and with the repeats first a pair,
// that the masks did not hold, so that position is added to them.
static_assert(!kConsonants.contains(kDoublingMark) && !kConsonants.contains(kRepeatMark));

struct ComingBack {
  PositionMask pairs;
  PositionMask groups;
};

constexpr Reach kComingBackReach{0, 2};
static_assert(kBlockSize + kComingBackReach.ahead <= kPadding);

// How the step finds the consonants among sixteen symbols: by the sets' compares, on
// every processor, and with no block written whole.
struct ScanBySets {
  static constexpr bool kWholeBlocks = false;
  static unsigned consonants(const char* at) { return consonants_among(load(at)); }
};

// The consonants that come back one place on (pairs) and two (groups) in the block of
// 64 positions at `block`, of which `count` lie in the working string. Near the end of
// the line the symbol compared may lie past the terminator, so the rules test again there.
template <class Scan>
ComingBack consonants_coming_back(const char* block, std::size_t count) {
  ComingBack back{0, 0};
  for (std::size_t sixteen = 0; sixteen < kBlockSize; sixteen += 16) {
    const char* const at = block + sixteen;
    const Sixteen symbols = load(at);
    const unsigned consonants = Scan::consonants(at);
    back.pairs |= PositionMask{consonants & equal(symbols, load(at + 1))} << sixteen;
    back.groups |= PositionMask{consonants & equal(symbols, load(at + 2))} << sixteen;
  }
  if constexpr (kEveryPosition) back = {~PositionMask{0}, ~PositionMask{0}};
  const PositionMask inside = ~PositionMask{0} >> (kBlockSize - std::min(count, kBlockSize));
  return {back.pairs & inside, back.groups & inside};
}

// Adds the positions of `bits`, `distance` places on, to a window, or past its end to
// the next window.
void add_further_on(PositionMask& window, PositionMask& next_window, PositionMask bits,
                    std::size_t distance) {
  window |= bits << distance;
  next_window |= bits >> (kBlockSize - distance);
}

// Whether the symbol at `i` is a consonant that comes back two places on, as the masks
// find a group, read with no branch. Past the end of the line it may hold where the rule
// does not; the rule tests again there.
bool comes_back_as_group(const char* working, std::size_t i) {
  return kConsonants.contains(working[i]) & (working[i + 2] == working[i]);
}

// Takes the positions of `bits`, `distance` places on, out of a window, or past its end
// out of the next window.
void take_out_further_on(PositionMask& window, PositionMask& next_window, PositionMask bits,
                         std::size_t distance) {
  window &= ~(bits << distance);
  next_window &= ~(bits >> (kBlockSize - distance));
}

// Marks the groups at the positions of `window`, bit k for position `first + k`, in
// order, and calls `after_group(slot, marked)` for each, `marked` the bit of its slot
// if it was marked and 0 if not. Where a group is marked, the repeat mark one place on
// starts none, and the middle symbol moved two places on starts one only where it is a
// consonant that comes back, which the masks, taken before, may say of the symbol it
// replaced or not of it. Nothing visited before it changes either symbol into a
// consonant, so each is taken out or put in here (every position stays in where every
// position is a candidate): on a chain of groups the window would otherwise visit three
// positions for each group.
template <class AfterGroup>
void mark_groups(char* working, std::size_t length, std::size_t first, PositionMask window,
                 PositionMask& next_window, bool doubling_wins, AfterGroup after_group) {
  for (; window != 0; window &= window - 1) {
    const std::size_t slot = static_cast<std::size_t>(std::countr_zero(window));
    const std::size_t at = first + slot;
    if (!mark_repeat(working, length, at, doubling_wins)) {
      after_group(slot, PositionMask{0});
      continue;
    }
    const PositionMask marked = PositionMask{1} << slot;
    if (!kEveryPosition) take_out_further_on(window, next_window, marked, 1);
    if (kEveryPosition || comes_back_as_group(working, at + 2))
      add_further_on(window, next_window, marked, 2);
    else
      take_out_further_on(window, next_window, marked, 2);
    after_group(slot, marked);
  }
}

// Where pairs win, a group that holds or precedes a doubling mark stays, and so does
// one that starts or comes back on it, which is no consonant.
static_assert(kDoublingMarks.contains(kDoublingMark));

// Where a block holds many candidates, the rules are tested on all its symbols at once.
// A pair's symbols are changed only by the pair before it, and a group's only by the two
// groups before it, so the marks of a block follow from what the rules say of its
// symbols as they stand, with no rule tested again: the step is as many instructions a
// block however many marks it writes.
inline constexpr int kWholeBlockFrom = 8;

// The groups the rule finds on the symbols as they stand, and bit k of `moved` for the
// group it finds at k + 2 where the group at k moved its middle symbol there.
struct GroupsFound {
  PositionMask here;
  PositionMask moved;
};

// The groups a block marks, and those of them whose middle symbol, moved two places on,
// starts a group of its own.
struct MarkedGroups {
  PositionMask marked;
  PositionMask moved_middle_starts;
};

// What the next window visits after the groups of a block were marked whole: as where
// they are visited, the repeat mark one place on starts no group, and the middle symbol
// two places on starts one only where it comes back.
void after_marked_groups(const MarkedGroups& groups, PositionMask& next_window) {
  if (kEveryPosition) return;
  PositionMask within = 0;
  take_out_further_on(within, next_window, groups.marked, 1);
  take_out_further_on(within, next_window, groups.marked & ~groups.moved_middle_starts, 2);
  add_further_on(within, next_window, groups.moved_middle_starts, 2);
}

template <class Scan>
bool whole_block_pays(PositionMask candidates) {
  return Scan::kWholeBlocks && std::popcount(candidates) >= kWholeBlockFrom;
}

#if SCRIBORA_SHUFFLES
// Of a run of pairs next to each other, the first is marked, and then every other one:
// the doubling mark written in place of the second symbol of a pair is no consonant, so
// the pair that starts there stays, and the one after it sees what it saw before.
PositionMask pairs_marked_in_runs(PositionMask pairs) {
  constexpr PositionMask kEven = 0x5555555555555555;
  const PositionMask starts = pairs & ~(pairs << 1);
  // Adding the start of a run carries through it and clears it.
  const PositionMask in_runs_from_even = pairs & ~(pairs + (starts & kEven));
  return (in_runs_from_even & kEven) | (pairs & ~in_runs_from_even & ~kEven);
}

// Of groups that the rule marks on the symbols as they stand, the first is marked, and
// each after it that starts three places or more after the last one marked: a marked
// group at j leaves the repeat mark at j+1, which starts none, and the middle symbol at
// j+2, which starts none where no group is chained to it. The groups are taken eight
// positions at a time, by a table of what eight positions mark after each way the two
// before them were marked.
struct PositionsMarked {
  unsigned char marked;
  unsigned char last_two;  // bit 0 for the last of them marked, bit 1 for the one before
};

constexpr std::array<PositionsMarked, 4 * 256> kEightApart = [] {
  std::array<PositionsMarked, 4 * 256> table{};
  for (unsigned before = 0; before < 4; ++before) {
    for (unsigned groups = 0; groups < 256; ++groups) {
      unsigned last_two = before;
      unsigned marked = 0;
      for (unsigned k = 0; k < 8; ++k) {
        const unsigned marks = ((groups >> k) & 1u) != 0 && last_two == 0 ? 1u : 0u;
        marked |= marks << k;
        last_two = (last_two << 1 | marks) & 3u;
      }
      table[before << 8 | groups] = {static_cast<unsigned char>(marked),
                                     static_cast<unsigned char>(last_two)};
    }
  }
  return table;
}();

PositionMask groups_marked_apart(PositionMask groups) {
  if ((groups & (groups << 1 | groups << 2)) == 0) return groups;
  if ((groups & groups << 1) == 0) {
    // With none next to each other, groups two places apart form runs (filled out with
    // the places between them), apart from the others, and of each run the first and
    // every other one after it is marked: those a multiple of four places on from its
    // start, found for each start's place among four by the carry of adding it.
    const PositionMask runs = groups | (groups >> 1 & groups << 1);
    const PositionMask starts = runs & ~(runs << 1);
    PositionMask marked = 0;
    for (unsigned place = 0; place < 4; ++place) {
      const PositionMask every_fourth = PositionMask{0x1111111111111111} << place;
      marked |= runs & ~(runs + (starts & every_fourth)) & every_fourth;
    }
    return marked;
  }
  PositionMask marked = 0;
  unsigned last_two = 0;
  for (std::size_t eight = 0; eight < kBlockSize; eight += 8) {
    const PositionsMarked& of_eight =
        kEightApart[last_two << 8 | (static_cast<unsigned>(groups >> eight) & 0xFFu)];
    marked |= PositionMask{of_eight.marked} << eight;
    last_two = of_eight.last_two;
  }
  return marked;
}

// The same where the middle symbol of a group, moved two places on, may start a group:
// `moved_in` holds the positions where the group two places before, if marked, starts
// one. The groups are taken four positions at a time, by a table of what four positions
// mark after each way the two before them were marked.
constexpr std::array<PositionsMarked, 4 * 256> kFourChained = [] {
  std::array<PositionsMarked, 4 * 256> table{};
  for (unsigned before = 0; before < 4; ++before) {
    for (unsigned groups = 0; groups < 16; ++groups) {
      for (unsigned moved_in = 0; moved_in < 16; ++moved_in) {
        unsigned last_two = before;
        unsigned marked = 0;
        for (unsigned k = 0; k < 4; ++k) {
          const unsigned starts = (last_two & 2u) != 0 ? moved_in >> k : groups >> k;
          const unsigned marks = (starts & 1u) != 0 && (last_two & 1u) == 0 ? 1u : 0u;
          marked |= marks << k;
          last_two = (last_two << 1 | marks) & 3u;
        }
        table[before << 8 | groups << 4 | moved_in] = {static_cast<unsigned char>(marked),
                                                       static_cast<unsigned char>(last_two)};
      }
    }
  }
  return table;
}();

PositionMask groups_marked_chained(PositionMask groups, PositionMask moved_in) {
  PositionMask marked = 0;
  unsigned last_two = 0;
  for (std::size_t four = 0; four < kBlockSize; four += 4) {
    const unsigned index = last_two << 8 | (static_cast<unsigned>(groups >> four) & 0xFu) << 4 |
                           (static_cast<unsigned>(moved_in >> four) & 0xFu);
    marked |= PositionMask{kFourChained[index].marked} << four;
    last_two = kFourChained[index].last_two;
  }
  return marked;
}

// The doubling marks in any form are the symbols of one range, found by one compare.
inline constexpr char kDoublingMarksFrom = '1';
inline constexpr char kDoublingMarksTo = '6';
static_assert([] {
  for (int byte = 0; byte < 256; ++byte) {
    const char symbol = static_cast<char>(byte);
    const bool in_range = symbol >= kDoublingMarksFrom && symbol <= kDoublingMarksTo;
    if (kDoublingMarks.contains(symbol) != in_range) return false;
  }
  return true;
}());

// The same in the build for AVX2, whose processors have the byte shuffles of SSSE3 and
// the blend of SSE4.1: the consonants are looked up by the symbols' halves, and the
// blocks with many candidates are marked whole, the marks written sixteen at a time.
struct ScanWithShuffles {
  static constexpr bool kWholeBlocks = true;

  // Every consonant is below 128, so the table of the symbols from 128 on is not looked
  // up: the shuffle gives zero for an index whose top bit is set.
  SCRIBORA_FOR_SHUFFLES static unsigned consonants(const char* at) {
    static constexpr SetByNibbles kTables = by_nibbles(kConsonants);
    static_assert(std::ranges::none_of(kConsonants.members(),
                                       [](char symbol) { return (symbol & 0x80) != 0; }));
    const Nibbles nibbles = nibbles_of(at);
    const __m128i row = _mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTables.below_128)), nibbles.symbols);
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(row, nibbles.bit), nibbles.bit)));
  }

  // The symbols that come back one place on among the 64 positions at `from`, of which
  // `count` lie in the working string: where pairs may start.
  SCRIBORA_FOR_SHUFFLES static PositionMask symbols_coming_back(const char* from,
                                                                std::size_t count) {
    PositionMask back = 0;
    for (std::size_t sixteen = 0; sixteen < kBlockSize; sixteen += 16) {
      const char* const at = from + sixteen;
      back |= PositionMask{equal(load(at), load(at + 1))} << sixteen;
    }
    if constexpr (kEveryPosition) back = ~PositionMask{0};
    return back & inside(count);
  }

  // The pairs that the rule marks among the 64 positions at `from`, of which `count`
  // lie in the working string, where it has run on every pair before them.
  template <bool doubling_wins>
  SCRIBORA_FOR_SHUFFLES static PositionMask pairs_marked(const char* from, std::size_t count) {
    PositionMask pairs = 0;
    for (std::size_t sixteen = 0; sixteen < kBlockSize; sixteen += 16) {
      const char* const at = from + sixteen;
      const Sixteen symbols = load(at);
      const Sixteen after_pair = load(at + 2);
      unsigned found =
          consonants(at) & equal(symbols, load(at + 1)) & ~members_of<kRepeatMarks>(after_pair);
      if (!doubling_wins) found &= ~equal(symbols, after_pair);
      pairs |= PositionMask{found} << sixteen;
    }
    return pairs_marked_in_runs(pairs & inside(count));
  }

  // The groups that the rule finds at the 64 positions at `from`, `to_end` symbols before
  // the end of the working string, on the symbols as they stand, and those it finds two
  // places on where the group at each position has moved its middle symbol there. The
  // rule's symbols of both are those of the masks found for the first, moved back; past
  // them, for the last two moved, the rule's tests that are not read pass.
  template <bool doubling_wins>
  SCRIBORA_FOR_SHUFFLES static GroupsFound groups_by_rule(const char* from, std::size_t to_end) {
    PositionMask comes_back = 0;
    PositionMask repeated_consonants = 0;
    PositionMask middle_breakers = 0;
    PositionMask middle_comes_back = 0;
    PositionMask middle_repeated = 0;
    PositionMask middle_marks = 0;
    for (std::size_t sixteen = 0; sixteen < kBlockSize; sixteen += 16) {
      const char* const at = from + sixteen;
      const Sixteen repeated = load(at);
      const Sixteen middle = load(at + 1);
      comes_back |= PositionMask{equal(repeated, load(at + 2))} << sixteen;
      repeated_consonants |= PositionMask{consonants(at)} << sixteen;
      middle_breakers |= PositionMask{members_of<kGroupBreakers>(middle)} << sixteen;
      middle_comes_back |= PositionMask{equal(middle, load(at + 4))} << sixteen;
      if (doubling_wins) {
        middle_repeated |= PositionMask{equal(middle, repeated)} << sixteen;
        middle_marks |= PositionMask{in_range(middle, kDoublingMarksFrom, kDoublingMarksTo)}
                        << sixteen;
      }
    }
    const auto beyond = [&](const SymbolSet& set, std::size_t place) {
      return PositionMask{set.contains(from[kBlockSize + place])};
    };
    const PositionMask middle_consonants = repeated_consonants >> 1 | beyond(kConsonants, 0) << 63;
    // Moved to k + 2, the middle symbol of k is repeated; the symbol after it, the new
    // middle, is at k + 3 and the one that comes back at k + 4.
    PositionMask here = repeated_consonants & comes_back & ~middle_breakers;
    PositionMask moved = middle_consonants & middle_comes_back & ~(middle_breakers >> 2);
    if (doubling_wins) {
      const PositionMask marks_three_on =
          middle_marks >> 2 | beyond(kDoublingMarks, 1) << 62 | beyond(kDoublingMarks, 2) << 63;
      here &= ~middle_repeated & ~middle_marks & ~marks_three_on;
      moved &= ~(comes_back >> 1) & ~marks_three_on & ~(marks_three_on >> 2);
    }
    // A group's last symbol is at most the last of the line.
    const auto starts_before_end = [&](std::size_t offset) {
      return inside(to_end > offset + 2 ? to_end - offset - 2 : 0);
    };
    return {here & starts_before_end(0), moved & starts_before_end(2)};
  }

  // The groups marked among the 64 positions at `from`, `to_end` symbols before the end
  // of the working string, where the rule has run on every group before them, and of
  // them those whose middle symbol, moved two places on, starts a group.
  template <bool doubling_wins>
  SCRIBORA_FOR_SHUFFLES static MarkedGroups groups_marked(const char* from, std::size_t to_end) {
    const GroupsFound found = groups_by_rule<doubling_wins>(from, to_end);
    if ((found.here & found.moved) == 0) return {groups_marked_apart(found.here), 0};
    const PositionMask marked = groups_marked_chained(found.here, found.moved << 2);
    return {marked, marked & found.moved};
  }

  // Writes `mark` at each position of the 64 at `from` that `marks` holds.
  SCRIBORA_FOR_SHUFFLES static void write_marks(char* from, PositionMask marks, char mark) {
    for (std::size_t sixteen = 0; sixteen < kBlockSize; sixteen += 16) {
      char* const at = from + sixteen;
      const __m128i marked = bits_as_bytes(static_cast<unsigned>(marks >> sixteen) & 0xFFFFu);
      store(at, _mm_blendv_epi8(load(at), every_byte(mark), marked));
    }
  }

  // Writes the groups `marked` of the 64 positions at `from`, three places or more
  // apart: the repeat mark one place on, the middle symbol two. The last sixteen are
  // written first, so that each middle symbol is read before the mark takes its place.
  SCRIBORA_FOR_SHUFFLES static void write_groups(char* from, PositionMask marked) {
    if (marked >> (kBlockSize - 1) != 0) from[kBlockSize + 1] = from[kBlockSize];
    for (std::size_t sixteen = kBlockSize; sixteen != 0;) {
      sixteen -= 16;
      char* const at = from + 1 + sixteen;
      const __m128i repeat_marks =
          bits_as_bytes(static_cast<unsigned>(marked >> sixteen) & 0xFFFFu);
      const __m128i middles =
          bits_as_bytes(static_cast<unsigned>((marked << 1) >> sixteen) & 0xFFFFu);
      const __m128i with_marks = _mm_blendv_epi8(load(at), every_byte(kRepeatMark), repeat_marks);
      store(at, _mm_blendv_epi8(with_marks, load(at - 1), middles));
    }
  }

  SCRIBORA_FOR_SHUFFLES static PositionMask inside(std::size_t count) {
    return count == 0 ? 0 : ~PositionMask{0} >> (kBlockSize - std::min(count, kBlockSize));
  }
};
#endif

// The window of each block is the block moved back `kGroupsBehind` places.
template <class Scan>
std::size_t mark_pairs_then_groups(char* working, std::size_t length) {
  constexpr std::size_t kGroupsBehind = 2;
  const auto nothing_after = [](std::size_t, PositionMask) {};
  PositionMask groups_left = 0;
  std::size_t block = 0;
  for (; block < length; block += kBlockSize) {
    const ComingBack back = consonants_coming_back<Scan>(working + block, length - block);
    PositionMask marked_pairs = 0;
    if (whole_block_pays<Scan>(back.pairs)) {
      if constexpr (Scan::kWholeBlocks) {
        marked_pairs = Scan::template pairs_marked<true>(working + block, length - block);
        if (marked_pairs != 0) Scan::write_marks(working + block + 1, marked_pairs, kDoublingMark);
      }
    } else {
      for (PositionMask pairs = back.pairs; pairs != 0; pairs &= pairs - 1) {
        const std::size_t slot = static_cast<std::size_t>(std::countr_zero(pairs));
        marked_pairs |= PositionMask{mark_pair(working, block + slot, true)} << slot;
      }
    }
    // A pair marked at k leaves a doubling mark at k+1, so the groups from k-2 to k+1,
    // which come back on it, hold it, start at it or stand before it, stay. They lie at
    // slots k to k+3 of the window, and are not visited.
    const PositionMask groups_marked_pairs_stop =
        kEveryPosition ? 0
                       : marked_pairs | marked_pairs << 1 | marked_pairs << 2 | marked_pairs << 3;
    const PositionMask groups =
        (back.groups << kGroupsBehind | groups_left) & ~groups_marked_pairs_stop;
    groups_left = back.groups >> (kBlockSize - kGroupsBehind);
    const std::size_t first = block - kGroupsBehind;
    if constexpr (Scan::kWholeBlocks) {
      if (whole_block_pays<Scan>(groups)) {
        // The window starts before the line in its first block, in the padding before it.
        char* const window = working + block - kGroupsBehind;
        const MarkedGroups marked = Scan::template groups_marked<true>(window, length - first);
        Scan::write_groups(window, marked.marked);
        after_marked_groups(marked, groups_left);
        continue;
      }
    }
    mark_groups(working, length, first, groups, groups_left, true, nothing_after);
  }
  // What the last window adds lies past the end.
  PositionMask past_the_end = 0;
  mark_groups(working, length, block - kGroupsBehind, groups_left, past_the_end, true,
              nothing_after);
  return length;
}

template <class Scan>
std::size_t mark_groups_then_pairs(char* working, std::size_t length) {
  constexpr std::size_t kPairsBehind = 1;
  PositionMask groups_left = 0;
  PositionMask pairs_left = 0;
  std::size_t block = 0;
  for (; block < length; block += kBlockSize) {
    const ComingBack back = consonants_coming_back<Scan>(working + block, length - block);
    PositionMask pairs = back.pairs << kPairsBehind | pairs_left;
    pairs_left = back.pairs >> (kBlockSize - kPairsBehind);
    const PositionMask groups = back.groups | groups_left;
    groups_left = 0;
    if constexpr (Scan::kWholeBlocks) {
      if (whole_block_pays<Scan>(groups)) {
        const MarkedGroups marked =
            Scan::template groups_marked<false>(working + block, length - block);
        Scan::write_groups(working + block, marked.marked);
        after_marked_groups(marked, groups_left);
        // The pairs of the window, one place behind, are found on the symbols as the
        // groups left them; the pair at its end, in the next window, is visited.
        const std::size_t first = block - kPairsBehind;
        char* const window = working + block - kPairsBehind;
        const PositionMask pairs_now = Scan::symbols_coming_back(window, length - first);
        if (whole_block_pays<Scan>(pairs_now)) {
          const PositionMask marked_pairs =
              Scan::template pairs_marked<false>(window, length - first);
          if (marked_pairs != 0) Scan::write_marks(window + 1, marked_pairs, kDoublingMark);
        } else {
          for (PositionMask left = pairs_now; left != 0; left &= left - 1)
            mark_pair(working, first + static_cast<std::size_t>(std::countr_zero(left)), false);
        }
        pairs_left = PositionMask{first + kBlockSize < length};
        continue;
      }
    }
    // Where repeats win, a run like ‹sss› is all groups, and the mark of each stands
    // where the mask held a group and a pair. The consonant before the mark and the mark
    // start no pair; the middle symbol moved on starts one only with the symbol after
    // it, which no later group makes its like.
    mark_groups(working, length, block, groups, groups_left, false,
                [&](std::size_t slot, PositionMask marked) {
                  const std::size_t middle = block + slot + 2;
                  const PositionMask pair_bit = marked << kPairsBehind;
                  pairs &= ~(pair_bit | pair_bit << 1);
                  const bool middle_pairs = working[middle] == working[middle + 1];
                  add_further_on(pairs, pairs_left, pair_bit & -PositionMask{middle_pairs}, 2);
                });
    if (whole_block_pays<Scan>(pairs)) {
      if constexpr (Scan::kWholeBlocks) {
        char* const window = working + block - kPairsBehind;
        const std::size_t first = block - kPairsBehind;
        const PositionMask marked = Scan::template pairs_marked<false>(window, length - first);
        if (marked != 0) Scan::write_marks(window + 1, marked, kDoublingMark);
      }
      continue;
    }
    for (; pairs != 0; pairs &= pairs - 1) {
      mark_pair(working, block + static_cast<std::size_t>(std::countr_zero(pairs)) - kPairsBehind,
                false);
    }
  }
  for (; pairs_left != 0; pairs_left &= pairs_left - 1) {
    mark_pair(working,
              block + static_cast<std::size_t>(std::countr_zero(pairs_left)) - kPairsBehind, false);
  }
  return length;
}

template <class Scan>
std::size_t mark_pairs_and_groups_by(char* working, std::size_t length, Language language) {
  if (rules_of(language).doubling_wins) return mark_pairs_then_groups<Scan>(working, length);
  return mark_groups_then_pairs<Scan>(working, length);
}

}  // namespace

std::size_t mark_pairs_and_groups(char* working, std::size_t length, Language language) {
  return mark_pairs_and_groups_by<ScanBySets>(working, length, language);
}

namespace {

// The pass that marks first runs first in the pipeline, the other right after it.
template <Language language>
constexpr bool marks_in_order() {
  constexpr bool doubling_wins = rules_of(language).doubling_wins;
  constexpr PassFunction first = doubling_wins ? db : wh;
  constexpr PassFunction second = doubling_wins ? wh : db;
  return index_of<language, first>() + 1 == index_of<language, second>();
}
static_assert(marks_in_order<Language::kGerman>() && marks_in_order<Language::kEnglish>());

}  // namespace

#if SCRIBORA_AVX2_BUILD
template <>
SCRIBORA_FOR_AVX2 std::size_t with_avx2<mark_pairs_and_groups>(char* working, std::size_t length,
                                                               Language language) {
#if SCRIBORA_SHUFFLES
  return mark_pairs_and_groups_by<ScanWithShuffles>(working, length, language);
#else
  return mark_pairs_and_groups_by<ScanBySets>(working, length, language);
#endif
}
#endif

}  // namespace scribora::engine
