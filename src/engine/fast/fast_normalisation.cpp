// The fused step of the normalisation and the contractions.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "engine/fast/avx2_build.h"
#include "engine/fast/fast_steps.h"
#include "engine/fast/positions.h"
#include "engine/fast/rebuild.h"
#include "engine/fast/shuffles.h"
#include "engine/language.h"
#include "engine/rules/contraction_rules.h"
#include "engine/rules/normalisation_rules.h"
#include "engine/text/edits.h"
#include "engine/text/symbols.h"

namespace scribora::engine {
namespace {

// The normalisation and the contractions in three scans. The first lowers 'A' to 'Z',
// sixteen symbols at a time with no visit. The second replaces the special signs and
// writes the umlaut letters as their pairs, the third the groups as their signs.
// Lowering touches only 'A' to 'Z' and the special signs only bytes above 127 that are
// no umlaut letter, and no image of a special sign is an umlaut letter or a letter of a
// group, so each symbol is dealt with once. No umlaut letter, marker or umlaut byte is
// a letter of a group, so the pairs neither make nor break a group. No sign is a letter
// of any group, so a contraction never makes an occurrence of another group, and where
// two groups overlap, the one whose pass runs first starts first (all checked below),
// so the one scan takes what the passes one after the other take.

// A capital is lowered by setting its 0x20 bit.
constexpr char kLowerCaseBit = 0x20;
static_assert([] {
  for (int byte = 0; byte < 256; ++byte) {
    const char symbol = static_cast<char>(byte);
    const bool capital = symbol >= 'A' && symbol <= 'Z';
    if (kSmallLetters[symbol] != (capital ? static_cast<char>(symbol | kLowerCaseBit) : symbol))
      return false;
  }
  return true;
}());

// The special signs replace bytes above 127, none an umlaut letter, with ASCII signs
// that are no small letter.
static_assert([] {
  for (int byte = 0; byte < 256; ++byte) {
    const char symbol = static_cast<char>(byte);
    const char image = kSpecialSigns[symbol];
    if (image == symbol) continue;
    if (byte < 128 || static_cast<unsigned char>(image) > 127) return false;
    if (image >= 'a' && image <= 'z') return false;
    for (const UmlautRow& row : kUmlauts) {
      if (row.letter == symbol) return false;
    }
  }
  return true;
}());

// The group that may start with a symbol, as four symbols to compare and which of
// them count, so that a visit tests its group with no branch on which group it is. A
// symbol that starts no group is compared with another symbol, so that it never
// matches. The groups are of small letters (checked below), so the terminator after the
// string matches none: a group that would reach past the end is not found.
struct GroupStart {
  char text[4];
  char counted[4];
  unsigned char size;
  char sign;
};

template <Language language>
constexpr std::array<GroupStart, 256> kGroupStarts = [] {
  std::array<GroupStart, 256> starts{};
  for (int byte = 0; byte < 256; ++byte) {
    starts[static_cast<std::size_t>(byte)].text[0] = static_cast<char>(~byte);
    starts[static_cast<std::size_t>(byte)].counted[0] = '\xFF';
  }
  for (const Contraction& row : contractions_of(language)) {
    GroupStart& start = starts[static_cast<unsigned char>(row.group[0])];
    for (std::size_t i = 0; i < row.group.size(); ++i) {
      start.text[i] = row.group[i];
      start.counted[i] = '\xFF';
    }
    start.size = static_cast<unsigned char>(row.group.size());
    start.sign = row.sign;
  }
  return starts;
}();

// The groups are of small letters, begin with different letters and are at most four
// symbols long, so the group that may start at a position is the one its first symbol
// begins, and no symbol above 127 begins one.
constexpr bool one_group_per_first_letter(Language language) {
  const auto rows = contractions_of(language);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const std::string_view group = rows[row].group;
    if (group.empty() || group.size() > 4) return false;
    for (char letter : group) {
      if (letter < 'a' || letter > 'z') return false;
    }
    for (std::size_t other = 0; other < rows.size(); ++other) {
      if (other != row && group[0] == rows[other].group[0]) return false;
    }
  }
  return true;
}
static_assert(one_group_per_first_letter(Language::kGerman) &&
              one_group_per_first_letter(Language::kEnglish));

// The scan takes the group that starts first; the passes, the group whose pass runs
// first. They agree where no group overlaps the start of a group whose pass runs
// before its own: as ‹sch› holds the start of ‹ch›, the sch sign's pass runs first.
constexpr bool overlaps_follow_the_pass_order(Language language) {
  const auto rows = contractions_of(language);
  for (std::size_t earlier = 0; earlier < rows.size(); ++earlier) {
    for (std::size_t later = earlier + 1; later < rows.size(); ++later) {
      const std::string_view first = rows[earlier].group;
      const std::string_view starting_before = rows[later].group;
      for (std::size_t k = 1; k < starting_before.size(); ++k) {
        const std::string_view rest = starting_before.substr(k);
        if (first.starts_with(rest) || rest.starts_with(first)) return false;
      }
    }
  }
  return true;
}
static_assert(overlaps_follow_the_pass_order(Language::kGerman) &&
              overlaps_follow_the_pass_order(Language::kEnglish));

// No sign is a letter of a group.
constexpr bool no_sign_in_a_group(Language language) {
  for (const Contraction& row : contractions_of(language)) {
    for (const Contraction& other : contractions_of(language)) {
      if (other.group.find(row.sign) != std::string_view::npos) return false;
    }
  }
  return true;
}
static_assert(no_sign_in_a_group(Language::kGerman) && no_sign_in_a_group(Language::kEnglish));

// Nor is an umlaut marker or byte a small letter.
static_assert([] {
  for (const UmlautRow& row : kUmlauts) {
    if (row.small >= 'a' && row.small <= 'z') return false;
  }
  return kUmlautMarker < 'a' || kUmlautMarker > 'z';
}());

template <Language language>
Edit group_contraction(const char* working, std::size_t, std::size_t position) {
  const GroupStart& start = kGroupStarts<language>[static_cast<unsigned char>(working[position])];
  // Compared byte by byte, whatever the order of the bytes in a word.
  std::uint32_t symbols;
  std::uint32_t text;
  std::uint32_t counted;
  std::memcpy(&symbols, working + position, 4);
  std::memcpy(&text, start.text, 4);
  std::memcpy(&counted, start.counted, 4);
  return ((symbols ^ text) & counted) == 0 ? contract(start.size, start.sign) : kKeep;
}

// What each symbol above 127 becomes: a special sign is replaced, an umlaut letter
// written as its pair, any other left as it is.
constexpr std::array<Edit, 256> kSignAndPairEdits = [] {
  std::array<Edit, 256> edits{};
  for (int byte = 128; byte < 256; ++byte) {
    const char line[2] = {static_cast<char>(byte), '\0'};
    const char image = kSpecialSigns[line[0]];
    edits[static_cast<std::size_t>(byte)] =
        image != line[0] ? contract(1, image) : umlaut_edit(line, 1, 0);
  }
  return edits;
}();

// Whether the edit of `byte` replaces it by one other symbol, and whether it inserts.
constexpr bool replaced_one_for_one(int byte) {
  const Edit& edit = kSignAndPairEdits[static_cast<std::size_t>(byte)];
  return edit.removed == 1 && edit.inserted_count == 1;
}
constexpr bool inserting(int byte) {
  const Edit& edit = kSignAndPairEdits[static_cast<std::size_t>(byte)];
  return edit.removed == 1 && edit.inserted_count == 2;
}

// The symbols replaced one for one and those an edit writes as two, each as a list.
template <bool (*kind)(int)>
constexpr std::size_t kCountOf = [] {
  std::size_t count = 0;
  for (int byte = 0; byte < 256; ++byte)
    count += kind(byte);
  return count;
}();
template <bool (*kind)(int)>
constexpr std::array<char, kCountOf<kind>> kListOf = [] {
  std::array<char, kCountOf<kind>> list{};
  std::size_t next = 0;
  for (int byte = 0; byte < 256; ++byte) {
    if (kind(byte)) list[next++] = static_cast<char>(byte);
  }
  return list;
}();
constexpr auto& kReplacedOneForOne = kListOf<replaced_one_for_one>;
constexpr SymbolSet kInserting{{kListOf<inserting>.data(), kListOf<inserting>.size()}};

// Every edit of the table replaces its symbol, writes it as two, or keeps it.
static_assert([] {
  for (int byte = 0; byte < 256; ++byte) {
    const Edit& edit = kSignAndPairEdits[static_cast<std::size_t>(byte)];
    const bool kept = edit.removed == 0 && edit.inserted_count == 0;
    if (!kept && !replaced_one_for_one(byte) && !inserting(byte)) return false;
  }
  return true;
}());

// The edits change only bytes above 127, so sixteen symbols with none are passed over.
// Where many are marked, as in a text of sharp s, the symbols replaced one for one are
// replaced in place, each kind by one compare, and only the umlaut letters are left to
// their edits.
struct AboveAsciiThenUmlautLetters {
  static constexpr Reach kReach{0, 0};
  static unsigned marks(const char* at) { return above_ascii(load(at)); }
  static unsigned rewrite(char* at) {
    const Sixteen symbols = [&]<std::size_t... row>(std::index_sequence<row...>) {
      Sixteen replaced = load(at);
      ((replaced = with_replaced(
            replaced, kReplacedOneForOne[row],
            kSignAndPairEdits[static_cast<unsigned char>(kReplacedOneForOne[row])].inserted[0])),
       ...);
      return replaced;
    }
    (std::make_index_sequence<kReplacedOneForOne.size()>{});
    store(at, symbols);
    return members_of<kInserting>(symbols);
  }
};

// The starts of the group of row `row` of the contractions of `language` among sixteen
// symbols, one compare for each of its letters.
template <Language language, std::size_t row>
unsigned starts_of_group(const char* at) {
  static constexpr std::string_view kGroup = contractions_of(language)[row].group;
  return [&]<std::size_t... letter>(std::index_sequence<letter...>) {
    return (0xFFFFu & ... & equal(load(at + letter), every_byte(kGroup[letter])));
  }
  (std::make_index_sequence<kGroup.size()>{});
}

#if SCRIBORA_SHUFFLES
// The same in the build for AVX2: sixteen symbols with many marks are written at once,
// with no rewrite before: each symbol replaced one for one by its image and each umlaut
// letter by the second symbol of its edit, with the first inserted before it. Two letters
// that differ in one bit alone and have the same edit, as a small umlaut and its capital,
// are found by one compare, as `members_of` finds them. Every edit that writes two
// removes its symbol, as checked above.
struct AboveAsciiThenUmlautLettersWithShuffles {
  static constexpr Reach kReach{0, 0};
  // Sixteen symbols with more than two marks cost less written at once than copied
  // around each.
  static constexpr int kFewMarks = 2;
  static unsigned marks(const char* at) { return above_ascii(load(at)); }

  static constexpr auto kInsertingCompares =
      member_compares<kInserting.members().size()>(kInserting.members());
  // The letters found by one compare have the same edit.
  static_assert([] {
    for (std::size_t i = 0; i < kInsertingCompares.count; ++i) {
      const MemberCompare compare = kInsertingCompares.compares[i];
      const Edit& with_bit = kSignAndPairEdits[static_cast<unsigned char>(compare.with_bit)];
      const Edit& without = kSignAndPairEdits[static_cast<unsigned char>(
          static_cast<unsigned char>(compare.with_bit) & ~static_cast<unsigned char>(compare.bit))];
      if (with_bit.inserted[0] != without.inserted[0] ||
          with_bit.inserted[1] != without.inserted[1])
        return false;
    }
    return true;
  }());

  // The symbols replaced one for one, and the flip of their bits that replaces each, by
  // their low four bits, which differ from one to the next: a symbol is one of them
  // where it equals the one with its low bits. The rest of each table is zero, a flip
  // that changes nothing.
  struct ReplacedByLowBits {
    char symbol[16];
    char flip[16];
  };
  static constexpr ReplacedByLowBits kReplacedByLowBits = [] {
    ReplacedByLowBits tables{};
    for (const char symbol : kReplacedOneForOne) {
      const std::size_t low = static_cast<unsigned char>(symbol) & 0x0Fu;
      tables.symbol[low] = symbol;
      tables.flip[low] = static_cast<char>(
          symbol ^ kSignAndPairEdits[static_cast<unsigned char>(symbol)].inserted[0]);
    }
    return tables;
  }();
  static_assert(
      [] {
        unsigned lows = 0;
        for (const char symbol : kReplacedOneForOne) {
          const unsigned low = 1u << (static_cast<unsigned char>(symbol) & 0x0Fu);
          if ((lows & low) != 0) return false;
          lows |= low;
        }
        return true;
      }(),
      "no two symbols replaced one for one share their low four bits");

  // The symbols replaced one for one among `symbols`, each only where it stands, so each
  // by a flip of its bits, looked up by two byte shuffles.
  SCRIBORA_FOR_SHUFFLES static __m128i replaced_one_for_one(__m128i symbols) {
    const __m128i low = _mm_and_si128(symbols, _mm_set1_epi8(0x0F));
    const __m128i replaced = _mm_cmpeq_epi8(
        _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kReplacedByLowBits.symbol)), low),
        symbols);
    const __m128i flip = _mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kReplacedByLowBits.flip)), low);
    return _mm_xor_si128(symbols, _mm_and_si128(replaced, flip));
  }

  SCRIBORA_FOR_SHUFFLES static char* write_many(const char* from, unsigned marks, std::size_t count,
                                                char* to) {
    const __m128i symbols = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    __m128i found[kInsertingCompares.count];
    __m128i inserting = _mm_setzero_si128();
    for (std::size_t i = 0; i < kInsertingCompares.count; ++i) {
      const MemberCompare compare = kInsertingCompares.compares[i];
      found[i] = _mm_cmpeq_epi8(_mm_or_si128(symbols, _mm_set1_epi8(compare.bit)),
                                _mm_set1_epi8(compare.with_bit));
      inserting = _mm_or_si128(inserting, found[i]);
    }
    // Past the end lies whatever the passes left there: only the marks inside count.
    const unsigned pairs =
        static_cast<unsigned>(_mm_movemask_epi8(inserting)) & (0xFFFFu >> (16 - count));
    // Sixteen symbols with no umlaut letter, as in a text of sharp s, are replaced in
    // place, and those with umlaut letters alone need no replacement.
    if (pairs == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), replaced_one_for_one(symbols));
      return to + count;
    }
    const __m128i replaced = (marks & ~pairs) != 0 ? replaced_one_for_one(symbols) : symbols;
    __m128i first = _mm_setzero_si128();
    __m128i second = _mm_andnot_si128(inserting, replaced);
    for (std::size_t i = 0; i < kInsertingCompares.count; ++i) {
      const Edit& edit =
          kSignAndPairEdits[static_cast<unsigned char>(kInsertingCompares.compares[i].with_bit)];
      first = _mm_or_si128(first, _mm_and_si128(found[i], _mm_set1_epi8(edit.inserted[0])));
      second = _mm_or_si128(second, _mm_and_si128(found[i], _mm_set1_epi8(edit.inserted[1])));
    }
    write_with_insertions(first, second, pairs, to);
    return to + count + static_cast<std::size_t>(std::popcount(pairs));
  }
};
#endif

template <Language language>
struct StartsOfAnyGroup {
  static constexpr Reach kReach{0, 2};
  // The groups stand far apart in prose: the runs between them are copied 64 symbols
  // at once, so that most need no loop.
  static constexpr std::size_t kRunCopiedAtOnce = 64;
  static constexpr auto kRows = contractions_of(language);
  static_assert([] {
    for (const Contraction& row : kRows) {
      if (row.group.size() - 1 > kReach.ahead) return false;
    }
    return true;
  }());
  static unsigned marks(const char* at) {
    return [&]<std::size_t... row>(std::index_sequence<row...>) {
      return (0u | ... | starts_of_group<language, row>(at));
    }
    (std::make_index_sequence<kRows.size()>{});
  }
};

template <Language language, class SignsAndPairs>
std::size_t normalise_and_contract(char* working, std::size_t length) {
  // The symbols past the terminator are any the passes left there, lowered or not.
  for (std::size_t at = 0; at < length; at += 16)
    store(working + at, with_bit_in_range(load(working + at), 'A', 'Z', kLowerCaseBit));
  length = rebuild_by_symbol<kSignAndPairEdits, SignsAndPairs>(working, length);
  return rebuild<group_contraction<language>, StartsOfAnyGroup<language>>(working, length);
}

template <class SignsAndPairs>
std::size_t normalise_and_contract_in(char* working, std::size_t length, Language language) {
  if (language == Language::kEnglish)
    return normalise_and_contract<Language::kEnglish, SignsAndPairs>(working, length);
  return normalise_and_contract<Language::kGerman, SignsAndPairs>(working, length);
}

}  // namespace

std::size_t normalise_and_contract(char* working, std::size_t length, Language language) {
  return normalise_and_contract_in<AboveAsciiThenUmlautLetters>(working, length, language);
}

#if SCRIBORA_AVX2_BUILD
template <>
SCRIBORA_FOR_AVX2 std::size_t with_avx2<normalise_and_contract>(char* working, std::size_t length,
                                                                Language language) {
#if SCRIBORA_SHUFFLES
  return normalise_and_contract_in<AboveAsciiThenUmlautLettersWithShuffles>(working, length,
                                                                            language);
#else
  return normalise_and_contract_in<AboveAsciiThenUmlautLetters>(working, length, language);
#endif
}
#endif

}  // namespace scribora::engine
