// The fast path against the passes run one by one: every fused step against the
// passes it stands for, and translation and translate_lines against the whole
// pipeline, on generated lines and on real text, in both languages.
#include "engine/fast/fast_pipeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/rules/pipeline.h"
#include "engine/text/padded_line.h"
#include "engine/translation.h"
#include "test_support.h"

namespace scribora::testing {
namespace {

constexpr unsigned kSeed = 20261219;

// Generated lines short and long, across blocks of 64 symbols and chunks of lines,
// and the real text.
std::vector<std::string> test_lines() {
  std::vector<std::string> lines = generated_lines(kSeed, 4000, 30);
  for (std::string& line : generated_lines(kSeed + 1, 300, 400))
    lines.push_back(std::move(line));
  for (std::string& line : real_lines())
    lines.push_back(std::move(line));
  return lines;
}

// `step` run on `input` as the fast pipeline runs it.
std::string run_step(const engine::Step& step, const std::string& input, Language language) {
  std::vector<char> buffer(2 * input.size() + 1, '\0');
  std::copy(input.begin(), input.end(), buffer.begin());
  engine::PaddedLine line(buffer.data());
  line.write_back(buffer.data(), step.run(line.symbols(), line.length(), language));
  return buffer.data();
}

TEST(FastPipeline, StepsStandForThePipelineInOrder) {
  for (const Language language : kBothLanguages) {
    std::size_t next = 0;
    for (const engine::Step& step : engine::fast_pipeline(language)) {
      EXPECT_EQ(step.first, next) << step.name;
      next = step.first + step.count;
    }
    EXPECT_EQ(next, engine::kPassCount);
  }
}

// The builds of the steps this processor can run: each is held against the passes.
std::vector<engine::Build> builds_here() {
  std::vector<engine::Build> builds;
  for (const engine::Build build : engine::kBuilds) {
    if (engine::runs_here(build)) builds.push_back(build);
  }
  return builds;
}

std::string build_name(engine::Build build) {
  return build == engine::Build::kAvx2 ? "the AVX2 build" : "the build for every processor";
}

// Each step on what the passes before it made of a line gives what its passes give.
TEST(FastPipeline, EveryStepGivesWhatItsPassesGive) {
  const std::vector<std::string> lines = test_lines();
  for (const engine::Build build : builds_here()) {
    for (const Language language : kBothLanguages) {
      const engine::Pipeline& passes = engine::pipeline(language);
      for (const std::string& line : lines) {
        std::string working = line;
        for (const engine::Step& step : engine::fast_pipeline(language, build)) {
          std::string one_by_one = working;
          for (std::size_t k = step.first; k < step.first + step.count; ++k)
            one_by_one = run_pass(passes[k].run, one_by_one, language);
          EXPECT_TRUE(same_bytes(working, run_step(step, working, language), one_by_one))
              << step.name << " in " << language_name(language) << ", " << build_name(build);
          working = one_by_one;
        }
      }
    }
  }
}

TEST(FastPipeline, TranslationGivesWhatThePassesGive) {
  for (const Language language : kBothLanguages) {
    for (const std::string& line : test_lines()) {
      EXPECT_TRUE(same_bytes(line, transcribe(line, language), stepwise(line, language)))
          << language_name(language);
    }
  }
}

// The fast pipeline of `build` on `input` in a buffer of the room it is promised, with
// `left` in every byte past the terminator, as a chunk of lines may find what the chunk
// before it left there.
std::string run_fast_pipeline_amid(const std::string& input, char left, Language language,
                                   engine::Build build) {
  std::vector<char> buffer(engine::kPaddingBefore + 2 * input.size() + 1 + engine::kPadding, left);
  std::fill_n(buffer.begin(), engine::kPaddingBefore, '\0');
  char* const symbols = buffer.data() + engine::kPaddingBefore;
  std::copy(input.begin(), input.end(), symbols);
  symbols[input.size()] = '\0';
  const std::size_t length = engine::run_fast_pipeline(symbols, input.size(), language, build);
  return std::string(symbols, length);
}

// The groups whose marks leave out part of what they look at (the vowels of db and
// wh, the umlaut markers of design_uml, the letters and digits before a vowel of the
// carriers but the vowels, 'f' and the generic doubling mark, the vowels after 'r' of
// the vowel shapes) or whose visits look further back (the vowels after 'l' and after
// a mark), and those where db and wh, marked in one scan, read what the other writes a
// few places on (a pair after a group, a repeat mark after a pair, a pair that a repeat
// makes, a chain of repeats), and the marks that take their form by a neighbour the
// scan has shaped, at every place across the end of a block of 64 symbols and at the
// end of the line.
TEST(FastPipeline, GroupsAcrossABlockEdgeGiveWhatThePassesGive) {
  const char* const kGroups[] = {"\xE4ss",       "\xF6zz",  "\xFCgg",  "\xC4sse", "aaaa",  "eel",
                                 "\xE4\xE4\xE4", "ss",      "bnbxn",   "ffa",     "bnbb",  "bnbn",
                                 "ssxs",         "sxss",    "bnbxnbn", "tntnt",   "sssxs", "ngngng",
                                 "gga",          "schschr", "undunda", "mma",     "\xE4u", "1a",
                                 "wle",          "kkla",    "nno",     "sso",     "ro"};
  for (const engine::Build build : builds_here()) {
    for (const Language language : kBothLanguages) {
      for (const char* group : kGroups) {
        for (std::size_t before = 56; before <= 68; ++before) {
          for (const std::string& line :
               {std::string(before, ' ') + group, std::string(before, ' ') + group + " w"}) {
            EXPECT_TRUE(same_bytes(line, run_fast_pipeline_amid(line, '\0', language, build),
                                   stepwise(line, language)))
                << language_name(language) << ", " << build_name(build);
          }
        }
      }
    }
  }
}

// Runs of symbols above 127 (umlaut letters, special signs and others that stay) of
// every length from every place in a group of sixteen, so that the normalisation
// writes a group with a few of them around them and one with many symbol by symbol,
// and meets the end of the line inside a group, with umlauts past it.
TEST(FastPipeline, RunsAboveAsciiOfEveryLengthGiveWhatThePassesGive) {
  const std::string kAboveAscii = "\xE4\xD6\xFC\xDF\xE9\x84\xC4\xF6\x93\xDC";
  for (const engine::Build build : builds_here()) {
    for (const Language language : kBothLanguages) {
      for (std::size_t before = 0; before <= 17; ++before) {
        for (std::size_t run = 0; run <= 20; ++run) {
          std::string line = std::string(before, 'n');
          for (std::size_t i = 0; i < run; ++i)
            line += kAboveAscii[(before + i) % kAboveAscii.size()];
          for (const std::string& ending : {std::string(), std::string("sse und\n")}) {
            const std::string text = line + ending;
            EXPECT_TRUE(same_bytes(text, run_fast_pipeline_amid(text, '\xE4', language, build),
                                   stepwise(text, language)))
                << language_name(language) << ", " << build_name(build);
          }
        }
      }
    }
  }
}

// Runs of vowels, in which every vowel after the first takes the inner carrier, so that
// the carriers of whole blocks of 64 symbols are written at once, around each symbol
// that decides a carrier of its own (after a space or a full stop the initial carrier;
// after 'f', the and-sign, an umlaut or the doubling mark of 'f' the inner one; after a
// consonant or the ch sign none) at every place across the end of a block, where the
// first vowels of a block look back into the one before.
TEST(FastPipeline, BlocksOfCarriersGiveWhatThePassesGive) {
  const char* const kContexts[] = {" ", ".", "f", "ff", "und", "\xE4", "\xFC", "s", "ch", "A"};
  for (const engine::Build build : builds_here()) {
    for (const Language language : kBothLanguages) {
      for (const char* context : kContexts) {
        for (std::size_t before = 56; before <= 72; ++before) {
          for (const std::string& line :
               {std::string(before, 'a') + context + std::string(150, 'a'),
                std::string(before, 'e') + context + std::string(150, 'o') + "\n"}) {
            EXPECT_TRUE(same_bytes(line, run_fast_pipeline_amid(line, 'a', language, build),
                                   stepwise(line, language)))
                << language_name(language) << ", " << build_name(build);
          }
        }
      }
    }
  }
}

// The a and e after 'l', whose l-rules the fast path looks up by the classes of the three
// symbols before the 'l': every three of these pieces before it, which make a symbol of
// the l-rule set, a doubling or repeat mark or the alternative g at each distance, or a
// line feed there, past which the rules see nothing.
TEST(FastPipeline, LRulesGiveWhatThePassesGive) {
  const char* const kPieces[] = {"",  "w",  "ww", "wxw", "ga", "k", "x",
                                 "n", "\n", "1",  "7",   " ",  "&"};
  for (const engine::Build build : builds_here()) {
    for (const Language language : kBothLanguages) {
      for (const char* far : kPieces) {
        for (const char* middle : kPieces) {
          for (const char* near : kPieces) {
            for (const char* vowel : {"a", "e"}) {
              const std::string line = std::string("o") + far + middle + near + "l" + vowel;
              EXPECT_TRUE(same_bytes(line, run_fast_pipeline_amid(line, 'a', language, build),
                                     stepwise(line, language)))
                  << language_name(language) << ", " << build_name(build);
            }
          }
        }
      }
    }
  }
}

// Alternative umlauts, which the fast path finds by compares of sixteen symbols and
// writes with no visit wherever their pairs lie inside the line, and umlauts that have a
// pair's second symbol after them but no pair, cut at every length, so that the line ends
// at every place of a pair and of a block of 64 symbols.
TEST(FastPipeline, AlternativeUmlautsCutAtEveryLengthGiveWhatThePassesGive) {
  const char* const kPatterns[] = {"S\xF6s", "1\xE4Z", "\xE4ss", "\xFCgg", "a\xD6g", "gg\xDC"};
  for (const engine::Build build : builds_here()) {
    for (const Language language : kBothLanguages) {
      for (const std::string pattern : kPatterns) {
        std::string repeated;
        while (repeated.size() < 150)
          repeated += pattern;
        for (std::size_t length = 1; length <= repeated.size(); ++length) {
          const std::string line = repeated.substr(0, length);
          EXPECT_TRUE(same_bytes(line, run_fast_pipeline_amid(line, 's', language, build),
                                 stepwise(line, language)))
              << language_name(language) << ", " << build_name(build);
        }
      }
    }
  }
}

// The costliest repeating patterns that the search of the benchmarks found, each the
// costliest of its cost, on the engine before it was made fast on them and after,
// repeated to every length across the first blocks of 64 symbols and to the longest
// line, each with a line feed and without.
TEST(FastPipeline, CostliestRepeatingPatternsGiveWhatThePassesGive) {
  const char* const kPatterns[] = {
      "i\xDF",   "o\xDFu",  "$\xDF\x37", "&uE",     "&",         "gu",        "&\xDFo",
      "9gg",     "I\xE0",   "L\xDF",     "e\xDCl",  "&&\x39",    "&G",        "G\xDF",
      "8Gg",     "a\xD6g",  "&cH",       "1i\xD6",  "E\xDF\xDF", "agg",       "cci",
      "S\xF6s",  "gg\xDC",  "AiL",       "1\xE4Z",  "Gg",        "&gg",       "$&\xDF",
      "Zz\xC4",  "GG\xE4",  "ach",       "&1",      "&e",        "H\xDF\x63", "&&a",
      "&&\xDF",  "O\xDF",   "a\xDF",     "&\xD6i",  "eu\xF6g",   "u\xD6\xDC", "g\x96\x41\xF6\xDCg",
      "seS\xDC", "a\xD6gg", "SOc\xF6s",  "\xDCilA", "1o\xC4"};
  for (const engine::Build build : builds_here()) {
    for (const Language language : kBothLanguages) {
      for (const std::string pattern : kPatterns) {
        std::vector<std::string> lines;
        std::string line;
        while (line.size() < 9999) {
          line += pattern;
          if (line.size() <= 200) lines.push_back(line);
        }
        line.resize(9999);
        lines.push_back(line);
        for (const std::string& repeated : lines) {
          for (const std::string& input : {repeated, repeated + '\n'}) {
            EXPECT_TRUE(same_bytes(input, run_fast_pipeline_amid(input, 'a', language, build),
                                   stepwise(input, language)))
                << language_name(language) << ", " << build_name(build);
          }
        }
      }
    }
  }
}

// Lines in which nearly every position starts a pair or a group, so that the marks of
// whole blocks of 64 symbols are found and written at once (runs of pairs, groups three
// places apart, groups chained through the middle symbol each moves), with one symbol
// changed at every place across the end of the first block into one that breaks a
// group, a doubling or repeat mark, or a consonant that starts one of its own, or cut
// there and followed by vowels, so that the next block has its marks visited.
TEST(FastPipeline, BlocksOfMarksGiveWhatThePassesGive) {
  const char* const kPatterns[] = {"&G",  "Gg",  "&&9", "gu",   "bnbxn",
                                   "&gg", "sxs", "ssx", "zzaa", "ttatt"};
  const char kChanged[] = {' ', '1', 'Q', 'g', '&', 'x'};
  for (const engine::Build build : builds_here()) {
    for (const Language language : kBothLanguages) {
      for (const std::string pattern : kPatterns) {
        std::string repeated;
        while (repeated.size() < 300)
          repeated += pattern;
        for (std::size_t place = 54; place <= 74; ++place) {
          std::vector<std::string> lines = {repeated.substr(0, place) +
                                            std::string(repeated.size() - place, 'a')};
          for (const char changed : kChanged) {
            lines.push_back(repeated);
            lines.back()[place] = changed;
          }
          for (const std::string& line : lines) {
            EXPECT_TRUE(same_bytes(line, run_fast_pipeline_amid(line, 'a', language, build),
                                   stepwise(line, language)))
                << language_name(language) << ", " << build_name(build) << ", " << pattern
                << " changed at " << place;
          }
        }
      }
    }
  }
}

// A chunk ends after the last line feed among its first `kChunkSymbols` symbols, found
// sixteen at a time, wherever it stands among them, or after the first line when none
// does.
TEST(FastPipeline, ChunkEndsAfterItsLastLineFeed) {
  constexpr std::size_t kChunk = engine::kChunkSymbols;
  const std::size_t kStart = 3;
  const std::size_t kLength = kStart + 2 * kChunk;
  struct Case {
    std::vector<std::size_t> feeds;  // from the start
    std::size_t end;                 // from the start
  };
  const Case kCases[] = {
      {{0}, 1},
      {{15}, 16},
      {{16}, 17},
      {{0, 17}, 18},
      {{kChunk - 16}, kChunk - 15},
      {{kChunk - 17, kChunk - 1}, kChunk},
      {{kChunk}, kChunk + 1},
      {{kChunk + 5, 2 * kChunk - 1}, kChunk + 6},
      {{}, 2 * kChunk},
  };
  for (const Case& test : kCases) {
    std::string lines(kLength, 'a');
    for (const std::size_t feed : test.feeds)
      lines[kStart + feed] = '\n';
    EXPECT_EQ(engine::chunk_end(lines.data(), kStart, kLength), kStart + test.end)
        << "first line feed at " << (test.feeds.empty() ? 0 : test.feeds.front());
  }
}

// All the lines at once, with the room `translate_lines` asks for and no more.
TEST(FastPipeline, TranslateLinesGivesWhatThePassesGiveLineByLine) {
  for (const Language language : kBothLanguages) {
    std::string text;
    std::string want;
    for (const std::string& line : test_lines()) {
      // Only the last line of a text may lack its line feed.
      const std::string whole = line.empty() || line.back() == '\n' ? line : line + '\n';
      text += whole;
      want += stepwise(whole, language);
    }
    std::vector<char> buffer(translate_lines_room(text.size()));
    std::copy(text.begin(), text.end(), buffer.begin());
    const std::size_t length = translate_lines(buffer.data(), text.size(), language);
    EXPECT_TRUE(same_bytes("(the test lines)", std::string(buffer.data(), length), want))
        << language_name(language);
  }
}

}  // namespace
}  // namespace scribora::testing
