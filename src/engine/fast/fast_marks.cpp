// The fused step of the doubling and repeat marks.
#include <algorithm>
#include <bit>
#include <cstddef>

#include "engine/fast/avx2_build.h"
#include "engine/fast/candidates.h"
#include "engine/fast/fast_steps.h"
#include "engine/fast/positions.h"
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

// The consonants that come back one place on (pairs) and two (groups) in the block of
// 64 positions at `block`, of which `count` lie in the working string. Near the end of
// the line the symbol compared may lie past the terminator, so the rules test again there.
ComingBack consonants_coming_back(const char* block, std::size_t count) {
  ComingBack back{0, 0};
  for (std::size_t sixteen = 0; sixteen < kBlockSize; sixteen += 16) {
    const char* const at = block + sixteen;
    const Sixteen symbols = load(at);
    const unsigned consonants = consonants_among(symbols);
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

// The window of each block is the block moved back `kGroupsBehind` places.
std::size_t mark_pairs_then_groups(char* working, std::size_t length) {
  constexpr std::size_t kGroupsBehind = 2;
  const auto nothing_after = [](std::size_t, PositionMask) {};
  PositionMask groups_left = 0;
  std::size_t block = 0;
  for (; block < length; block += kBlockSize) {
    const ComingBack back = consonants_coming_back(working + block, length - block);
    PositionMask marked_pairs = 0;
    for (PositionMask pairs = back.pairs; pairs != 0; pairs &= pairs - 1) {
      const std::size_t slot = static_cast<std::size_t>(std::countr_zero(pairs));
      marked_pairs |= PositionMask{mark_pair(working, block + slot, true)} << slot;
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
    mark_groups(working, length, block - kGroupsBehind, groups, groups_left, true, nothing_after);
  }
  // What the last window adds lies past the end.
  PositionMask past_the_end = 0;
  mark_groups(working, length, block - kGroupsBehind, groups_left, past_the_end, true,
              nothing_after);
  return length;
}

std::size_t mark_groups_then_pairs(char* working, std::size_t length) {
  constexpr std::size_t kPairsBehind = 1;
  PositionMask groups_left = 0;
  PositionMask pairs_left = 0;
  std::size_t block = 0;
  for (; block < length; block += kBlockSize) {
    const ComingBack back = consonants_coming_back(working + block, length - block);
    PositionMask pairs = back.pairs << kPairsBehind | pairs_left;
    pairs_left = back.pairs >> (kBlockSize - kPairsBehind);
    const PositionMask groups = back.groups | groups_left;
    groups_left = 0;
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

}  // namespace

std::size_t mark_pairs_and_groups(char* working, std::size_t length, Language language) {
  if (rules_of(language).doubling_wins) return mark_pairs_then_groups(working, length);
  return mark_groups_then_pairs(working, length);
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
template std::size_t with_avx2<mark_pairs_and_groups>(char*, std::size_t, Language);
#endif

}  // namespace scribora::engine
