/*
 * Pins down how the string classes count, compare, change and convert text, and how tokens and
 * lines are cut from it. Results are compared with literals in UTF-8, while positions and lengths
 * refer to UTF-16 units. The reader test works on a temporary file that it deletes halfway, to see
 * the failures as well.
 */
#include "varnholt/platform/text/QORQuvKeyString.h"
#include "varnholt/platform/text/QORQuvTextFileReader.h"
#include "varnholt/platform/text/QORQuvUTF8String.h"
#include "varnholt/platform/text/QORString.h"
#include "varnholt/platform/text/QORToken.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

using Texts = std::vector<QORUnicodeString>;

TEST(UnicodeString, PositionsCountSixteenBitCharacters)
{
    const QORUnicodeString text = "é€😀/x/é";
    // The units are é 0, € 1, the emoji 2 and 3, '/' 4, x 5, '/' 6 and é 7. Index 3 is thus a low
    // surrogate, and index 8, one past the end, reads as 0.
    EXPECT_EQ(text.GetLengthInChar(), 8);
    EXPECT_EQ(text[1], u'€');
    EXPECT_EQ(text[3], 0xDE00);
    EXPECT_EQ(text[8], 0);
    EXPECT_EQ(text.SearchSubString("/"), 4);
    EXPECT_EQ(text.SearchSubString("é", 1), 7);
    EXPECT_EQ(text.SearchSubString("/", 7), -1);
    EXPECT_EQ(text.SearchLastSubString("/"), 6);
    // The arguments are a start and a count of units, so three units cover two visible characters.
    // A count or start beyond the end is cut back, not refused.
    EXPECT_EQ(text.SubString(1, 3), "€😀");
    EXPECT_EQ(text.SubString(5, 100), "x/é");
    EXPECT_EQ(text.SubString(9), "");
}

TEST(UnicodeString, CompareAnswersZeroForDifferentTexts)
{
    // 2 means identical, 1 equal except for case and 0 different, so a zero test reads the
    // opposite way from strcmp.
    EXPECT_EQ(QORUnicodeString("Pièce").Compare("Pièce"), 2);
    EXPECT_EQ(QORUnicodeString("Pièce Ω Ж").Compare("PIÈCE ω ж"), 1);
    EXPECT_EQ(QORUnicodeString("Pièce").Compare("Pièces"), 0);
    // Sorting goes by character value: "B" comes before "a", and "é" after "z".
    EXPECT_EQ(QORUnicodeString("B").SortCompare("a"), -1);
    EXPECT_EQ(QORUnicodeString("é").SortCompare("z"), 1);
}

TEST(UnicodeString, ChangingCaseKeepsWhatIsNoLetter)
{
    // Only Latin-1 letters change, so "Ł" and "ł" stay, though "ÿ" becomes "Ÿ" outside that range.
    // The stray last byte must not be taken for the Latin-1 letter with its value.
    EXPECT_EQ(QORUnicodeString("ÀÿŁ÷ß_z\xFF").Uppered(), "ÀŸŁ÷ß_Z\xFF");
    EXPECT_EQ(QORUnicodeString("ÀŸŁ×@Z\xC3").Lowered(), "àÿł×@z\xC3");
}

TEST(UnicodeString, ReplacesTheFirstOrEveryOccurrence)
{
    QORUnicodeString text = "a.b.c";
    EXPECT_TRUE(text.ReplaceSubString(".", ".."));
    EXPECT_EQ(text, "a..b.c");
    // The replacement contains the text searched for, so the search has to go on behind it. An
    // empty search text, as below, replaces nothing.
    EXPECT_EQ(text.ReplaceAll(".", "._"), 3);
    EXPECT_EQ(text, "a._._b._c");
    EXPECT_EQ(text.ReplaceAll("", "x"), 0);
}

TEST(UnicodeString, StripsAtTheChosenPlaces)
{
    using enum QORUnicodeString::StripMode;
    const QORUnicodeString text = " a b ";
    EXPECT_EQ((Texts{text.Strip(Leading), text.Strip(Trailing), text.Strip(Both), text.Strip(All)}),
              (Texts{"a b ", " a b", "a b", "ab"}));
    EXPECT_EQ(QORUnicodeString("  ").Strip(), "");
}

TEST(UnicodeString, ParsesWholeDecimalNumbersOnly)
{
    EXPECT_EQ(QORUnicodeString("-12").ToInt(), -12);
    EXPECT_EQ(QORUnicodeString("+7").ToInt(), 7);
    // The last text is one more than the largest 32-bit int.
    for (const char* text : {"", "+", "+-1", "1x", " 1", "2147483648"})
        EXPECT_FALSE(QORUnicodeString(text).ToInt()) << text;
}

TEST(Strings, MixWithOneAnotherAndWithNullPointers)
{
    const char* none = nullptr;
    // A null pointer joins as empty text.
    const QORUnicodeString text = std::string("a") + QORUnicodeString(none) + QORString("b") + none + 'c';
    EXPECT_EQ(text, QORQuvUTF8String("abc"));
    EXPECT_NE(text, none);
}

TEST(KeyString, NullEmptyAndZeroAllDiffer)
{
    const QORQuvKeyString null, empty = "", zero = QORQuvKeyString::put("0");
    EXPECT_LT(null, empty);
    EXPECT_LT(empty, zero);
    EXPECT_NE(null, empty);
    // Keys built separately from equal text share one identity.
    EXPECT_EQ(zero.GetIdentity(), QORQuvKeyString(std::string("0")).GetIdentity());
}

TEST(Token, NeverGivesAnEmptyToken)
{
    EXPECT_EQ(QORToken::Split(" a\t b "), (Texts{"a", "b"}));
    // Given separators replace the default blank and tab, so "a b" stays whole.
    EXPECT_EQ(QORToken::Split(";;a b;;c", ";"), (Texts{"a b", "c"}));
    EXPECT_EQ(QORToken::Split("..", "."), Texts{});
}

TEST(TextFileReader, GivesLinesWithoutMarkOrCarriageReturn)
{
    const std::string path = testing::TempDir() + "lines" + std::to_string(getpid());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the reader opens it.
    std::ofstream(path) << "\xEF\xBB\xBFone\r\n\r\n \t\ntwo";
    QORQuvTextFileReader reader(path);
    EXPECT_EQ(reader.ReadLines(), (Texts{"one", "", " \t", "two"}));
    // A line of blanks and tabs counts as blank. The second ReadLines starts again from the top of
    // the file.
    reader.SetFlags(QORQuvTextFileReader::SkipBlankLines);
    EXPECT_EQ(reader.ReadLines(), (Texts{"one", "two"}));

    QORQuvUTF8String whole;
    EXPECT_EQ(reader.ReadAll(whole), S_OK);
    EXPECT_EQ(whole, "one\r\n\r\n \t\ntwo");

    std::remove(path.c_str());
    EXPECT_TRUE(FAILED(reader.ReadAll(whole)));
    EXPECT_TRUE(FAILED(QORQuvTextFileReader(testing::TempDir()).ReadAll(whole)));
    // ReadLines has no result code: an unreadable file gives no lines, just as an empty one does.
    EXPECT_EQ(reader.ReadLines(), Texts{});
}

}  // namespace
