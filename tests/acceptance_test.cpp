// The documented transcriptions: whole lines through the full pipeline, as the
// program writes them.
#include <gtest/gtest.h>

#include "engine/language.h"
#include "test_support.h"

namespace scribora::testing {
namespace {

// Pins the end result of the whole pass chain for single lines: each row gives the language, the
// text and the exact glyph codes it must become. Rows rest on the order of the passes, so one
// changed rule can move many. In "Grundlage" the a after 'l' becomes à first, since '&' is in the
// l-rule set; the and-sign then finds no plain vowel behind the 'l' and stays '&'. "Grundlinie"
// keeps a plain i there, so its sign turns into '#'. The language picks the contracted word: "Band
// und Hand" yields one and-sign in German, two in English.
constexpr SettingCase kDocumentedLines[] = {
    // The road of one line, and the worked examples of the pipeline.
    {G, "Schiffe und Boote\n", "Cif2Be & bOBotE\n"},
    {G, "Äpfel am Rhein\n", "MäpfBel Yam*rheBin\n"},
    {G, "Band und Hand", "band & hAnd"},
    {E, "Band und Hand", "b& Yund h&"},
    {G, "chch", "01"},
    {G, "nenn", "nén4"},
    {E, "nenn", "n9én"},
    {G, "Egge", "YeG3e"},
    {G, "bnbxn", "bQn9x"},
    {E, "bnbxn", "bQn9x"},
    {G, "Gold", "GOld"},
    {G, "Fässer", "fNas3ér"},
    {G, "Rundling", "r#ling"},
    {G, "Rundlauf", "r&làBuf"},
    {G, "und", "&"},
    {G, "und\n", "&\n"},
    {G, "Bach", "ba0"},
    {G, "Ba0", "ba0"},
    {G, "Heft 1a", "heft 1a"},
    {G, "Heft a", "heft Ya"},
    {G, "Tatü", "t7äMü"},
    {G, "ää", "MäMä"},

    // Doubled and repeated consonants.
    {G, "Rosse", "ros3é"},
    {G, "Brennnessel", "bren4nés3él"},
    {G, "Schifffahrt", "Cif2fBahrt"},
    {G, "Nonne", "n+n4é"},
    {G, "nennen", "nén4én"},
    {G, "lallen", "lal5en"},
    {G, "Banane", "ban9àBe"},
    {G, "gegen", "GQeBen"},
    {G, "Ananas", "Yan9àBas"},
    {G, "Erdreich", "Yer8dEBi0"},
    {G, "Haus-Sanierung", "hABus9-Yan%Berung"},
    {G, "2000", "2010"},

    // Vowel carriers.
    {G, "Auto", "YaButö"},
    {G, "Kaffee", "kaf2BeBe"},

    // Consonant and mark shapes.
    {G, "lassen", "las3én"},
    {G, "Tasse", "täs3é"},
    {G, "Sonne", "s+n4é"},
    {G, "Pizza", "pIz4a"},
    {G, "Ballett", "bal5et6"},
    {G, "Mutter", "mUt6Er"},
    {G, "Kammer", "kam1Er"},
    {G, "Tat", "t7ä"},
    {G, "lalal", "l8aBal"},
    {G, "Kaktus", "k9atüs"},
    {G, "Zazie", "zZaBiBe"},
    {G, "Papa", "pQABa"},
    {G, "Schrank", "Hrank"},
    {G, "Tischherr", "tIHher5"},
    {G, "Katze", "katzé"},
    {G, "müssen", "mNus3én"},
    {G, "Mäzzen", "mNaz4én"},
    {G, "ganztägig", "GanztNaGQi"},
    {G, "Käsesahne", "kNas9éBahné"},
    {G, "Bäche", "bMä0E"},
    {G, "Tag", "täg"},
    {G, "Gäste", "gMästE"},
    {G, "g1", "G3"},
    {G, "Tisch", "tIC"},
    {G, "Schule", "Cule"},
    {G, "1000", "1010"},
    {G, "ßß", "$1"},
    {G, "Bö", "bMö"},
    {G, "Mäuse", "mMäBusé"},
    {G, "äs3", "Nas3"},

    // Vowel sign shapes.
    {G, "Name", "nàmE"},
    {G, "Chaos", "0ABos"},
    {G, "Wasser", "wäs3ér"},
    {G, "Zimmer", "z%m1Er"},
    {G, "Hallo", "hAl5o"},
    {G, "Ball", "bal5"},
    {G, "Fluss", "flus3"},
    {G, "Lasso", "las3+"},
    {G, "Kanon", "kan9o"},
    {G, "Mama", "m9ABa"},
    {G, "Hoheit", "h9OBeBit"},
    {G, "Bob", "bQO"},
    {G, "Abbuchung", "Yab1U0üng"},
    {G, "Glas", "glàs"},
    {G, "Blatt", "blat6"},
    {G, "Paddler", "pAd1lér"},
    {G, "Dadle", "dQAlé"},
    {G, "Uhu", "YuhU"},
    {G, "Straße", "stra$e"},
    {G, "Zügel", "zMüGel"},
    {G, "m1a", "m1A"},
    {G, "Café", "cAfé"},

    // Word boundaries.
    {G, "Der Rote", "dEr*rotE"},
    {G, "und rund", "&*r&"},
    {G, "Kunde", "k#Be"},
    {G, "Grundgröße", "gr#grMö$e"},
    {G, "undässe", "#Nas3é"},
    {G, "Rundgang", "r&Gang"},
    {G, "Grundübel", "gr&Mübel"},
    {G, "Grundlinie", "gr#lin%Be"},
    {G, "Wundrose", "w#rosé"},
    {G, "Grundlage", "gr&làGe"},
    {G, "undaund", "#9Ba"},
    {G, "undundro", "#2ro"},
    {G, "undundla", "&2là"},
    {G, " rot", "*rot"},
    {G, "rot", "rot"},
    {G, "und9la", "#9la"},

    // Lines of at most one byte, through the short pipeline.
    {G, "a", "Ya"},
    {G, "A", "Ya"},
    {G, "Ä", "Mä"},
    {G, "ß", "$"},
    {G, "\n", "\n"},
};

// Only the final bytes are compared, so a failing row does not tell which pass went wrong; the
// tests that stop at one pass or run it alone narrow that down. "Kaffee", for example, is
// "kaf1BeBe" once the inner carriers are in, and the '2' expected here comes from the later pass
// that shapes a doubling mark after 'f'. Likewise "Auto" gains its final 'ö' only when the o after
// 't' is shaped.
TEST(DocumentedLines, TranscribeAsDocumented) {
  EXPECT_ROWS("transcription", kDocumentedLines, transcribe);
}

}  // namespace
}  // namespace scribora::testing
