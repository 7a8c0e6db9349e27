/*
 * Checks the score text readers and the fixed-width number writer against the C library: a text is
 * read by the code under test and by sscanf, a number is written by FormatFixed6 and by snprintf,
 * and the results must agree in bits or characters. ReadScoreReal is held to sscanf first, then
 * serves as the yardstick for many of the ReadScoreCell tests; the others ask sscanf directly.
 * Fixed lists cover odd spellings and random engines with fixed seeds add bulk. The last tests
 * read the same cells repeatedly, because a reading must not depend on what was read before.
 */
#include "core/score_cell.h"

#include "core/letter_grades.h"
#include "core/gradebook_fixture.h"
#include "support/core_inspection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the C library's scanf makes of a text: read flag and bits of the value.
struct Scanned {
    // 1 or 0, never sscanf's own count; value stays 0 when nothing was read.
    int read;
    float value;
};

// sscanf gives 1 for a number, 0 for a mismatch such as "x85", and EOF for an empty or all-blank
// text. Comparing with 1 folds the last two into 0, the answer the readers give for both.
Scanned LibraryFloat(const char* text) {
    float v = 0.0f;
    int got = std::sscanf(text, "%f", &v);
    return {got == 1, v};
}

// Same bits, or both not-a-number with the same sign.
bool SameFloat(float a, float b) {
    // A not-a-number never equals itself, and its remaining bits may differ between two readers,
    // so only the kind and the sign are compared.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    // Comparing bytes tells -0.0 from 0.0, which == would call equal; "-0" has to keep its sign.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The same rule as SameFloat at double width, so a result that is off in its last bit fails.
bool SameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Runs one text through both the float and the double reader. The ASSERT lines leave only this
// helper, so a caller that loops has to ask HasFailure itself.
void ExpectReadsLikeScanf(const std::string& text) {
    SCOPED_TRACE("text [" + text + "]");
    Scanned expected = LibraryFloat(text.c_str());
    // A marker rather than a result: if nothing reads, it must still be there afterwards.
    float got = -12345.0f;
    int read = ReadScoreReal(text.c_str(), &got);
    ASSERT_EQ(read, expected.read);
    if (read) {
        EXPECT_TRUE(SameFloat(got, expected.value)) << got << " vs " << expected.value;
    } else {
        EXPECT_EQ(got, -12345.0f) << "value must be left alone when nothing reads";
    }

    // The text is scanned again as a double instead of widening the float: "0.1" read as a float
    // and then widened differs from "0.1" read as a double.
    double expected_double = 0.0;
    int expected_double_read = std::sscanf(text.c_str(), "%lf", &expected_double) == 1;
    double got_double = -12345.0;
    ASSERT_EQ(ReadScoreDouble(text.c_str(), &got_double), expected_double_read);
    if (expected_double_read) {
        EXPECT_TRUE(SameDouble(got_double, expected_double))
            << got_double << " vs " << expected_double;
    }
}

TEST(ReadScoreReal, ReadsTrickyTextsLikeScanf) {
    // No results are listed, since sscanf supplies them. Among the texts are numbers that break
    // off ("1e+"), hexadecimal, values too large or too small for a float (1e39, 1e-46), and
    // 16777217, which lies halfway between two floats. The "\xB3" text is in two pieces because a
    // hex escape swallows every hex digit after it, including the 85.
    const char* texts[] = {
        "  85",
        "85x",
        "x85",
        "1e2",
        "-3.5",
        ".5",
        "5.",
        "+7",
        " - 3",
        "inf",
        "nan",
        "0x10",
        "1e",
        "1e+",
        "",
        "      ",
        "    85",
        "  12.5",
        " 123.4",
        "123456",
        "  L=85",
        "L85",
        "     *",
        "   err",
        "  85*",
        "E12.34",
        "-0",
        "-0.0",
        "+.5",
        "-.",
        ".",
        "..5",
        "1.2.3",
        "0x",
        "0x.",
        "0xg",
        "0x1p3",
        "0X1P-2",
        "infinity",
        "infin",
        "INFx",
        "-inf",
        "-nan",
        "nan(12)",
        "NaN",
        "\t 4",
        "\n5",
        "\v6",
        "\f7",
        "\r8",
        "1e-46",
        "1e39",
        "3.4028235e38",
        "3.4028236e38",
        "0.1",
        "0.7",
        "99.99",
        "999.99",
        "1234567890",
        "0.000001",
        "0.00000001",
        "123456789",
        "1.00000005",
        "16777217",
        "16777219",
        "33554435",
        "0.30000001",
        "2.5e",
        "5e-q",
        "00x1",
        "+-1",
        "--1",
        "e5",
        "  -  ",
        "- 85",
        "+ 85",
        "  +85",
        "  -85.25",
        "9.9999999",
        "0.12345678",
        "1234.5678",
        ("\xB3"
         "85"),
        "85\xDB",
    };
    for (const char* t : texts)
        ExpectReadsLikeScanf(t);
}

// Lengths run from 0 to 8, just enough for the alphabet to spell "infinity" as well as broken
// exponents and hex prefixes.
TEST(ReadScoreReal, ReadsRandomTextsLikeScanf) {
    // Short texts over the characters that matter to a number reader.
    const std::string alphabet = " 0123456789..+-eExXpPinfaINFty*LH\t";
    // With a fixed seed the engine gives the same sequence in each run, so a failing text comes
    // back.
    std::mt19937 random(20240611u);
    for (int i = 0; i < 60000; ++i) {
        int length = static_cast<int>(random() % 9);
        std::string text;
        for (int k = 0; k < length; ++k)
            text += alphabet[random() % alphabet.size()];
        ExpectReadsLikeScanf(text);
        // A failed ASSERT in the helper does not end this loop; without the check, one defect
        // could be reported thousands of times.
        if (HasFailure()) return;
    }
}

TEST(ReadScoreReal, ReadsEveryScoreLikeTextLikeScanf) {
    // Plain decimal scores of all shapes, right-aligned and not.
    std::mt19937 random(7u);
    for (int i = 0; i < 40000; ++i) {
        // The longest text is a sign, 9 digits and a point: 11 characters and the terminator.
        char text[32];
        int digits = 1 + static_cast<int>(random() % 9);
        // With 3 digits this gives -1 to 3: 0 puts the point in front (".123"), 1 and 2 inside,
        // and 3 behind the last digit ("123."), which the loop below cannot reach and the line
        // after it adds.
        int point = static_cast<int>(random() % (digits + 2)) - 1; // -1: no point
        int n = 0;
        if (random() % 5 == 0) text[n++] = (random() % 2) ? '-' : '+';
        for (int k = 0; k < digits; ++k) {
            if (k == point) text[n++] = '.';
            text[n++] = static_cast<char>('0' + random() % 10);
        }
        if (point == digits) text[n++] = '.';
        text[n] = '\0';
        ExpectReadsLikeScanf(text);
        ExpectReadsLikeScanf(Right6(text));
        if (HasFailure()) return;
    }
}

// Null counts as a text without a number: the answer is 0 and the caller's value stays as it was.
TEST(ReadScoreReal, NullTextDoesNotRead) {
    float f = 1.0f;
    double d = 1.0;
    EXPECT_EQ(ReadScoreReal(nullptr, &f), 0);
    EXPECT_EQ(ReadScoreDouble(nullptr, &d), 0);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, 1.0);
}

// The results are written out here, so this test does not lean on the C library. A number at the
// front counts and the rest is ignored ("85x" is 85), but a mark before the digits stops the
// reading ("  L=85"). The 0.0f of the rows that do not read is not compared.
TEST(ReadScoreReal, KnownValues) {
    struct Case {
        const char* text;
        int read;
        float value;
    } cases[] = {
        {"  85", 1, 85.0f},  {"85x", 1, 85.0f},   {"x85", 0, 0.0f},    {"1e2", 1, 100.0f},
        {"-3.5", 1, -3.5f},  {".5", 1, 0.5f},     {"5.", 1, 5.0f},     {"+7", 1, 7.0f},
        {" - 3", 0, 0.0f},   {"0x10", 1, 16.0f},  {"1e", 1, 1.0f},     {"1e+", 1, 1.0f},
        {"  L=85", 0, 0.0f}, {"     *", 0, 0.0f}, {"      ", 0, 0.0f}, {"  85*", 1, 85.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float v = 0.0f;
        ASSERT_EQ(ReadScoreReal(c.text, &v), c.read);
        if (c.read) {
            EXPECT_EQ(v, c.value);
        }
    }
    // Infinity and not-a-number are tested by kind, as an equality check could never pass for the
    // second.
    float v;
    ASSERT_EQ(ReadScoreReal("inf", &v), 1);
    EXPECT_TRUE(std::isinf(v));
    ASSERT_EQ(ReadScoreReal("nan", &v), 1);
    EXPECT_TRUE(std::isnan(v));
}

// The 6 is a least width: 80 with 2 decimals becomes " 80.00", while longer numbers run past it.
// Even the largest double, with over 300 digits, fits the 512 bytes at the decimals used here.
std::string LibraryFixed(double value, int decimals) {
    char text[512];
    std::snprintf(text, sizeof text, "%6.*f", decimals, value);
    return text;
}

// Compares both the characters and the returned length, which must be that of the full text.
void ExpectFormatsLikePrintf(double value, int decimals) {
    char text[512];
    std::string expected = LibraryFixed(value, decimals);
    int length = FormatFixed6(value, decimals, text, sizeof text);
    ASSERT_EQ(std::string(text), expected) << "value " << value << " decimals " << decimals;
    ASSERT_EQ(length, static_cast<int>(expected.size()));
}

TEST(FormatFixed6, WritesLikePrintf) {
    // Includes exact halves at the rounding digit (0.125 at 2 decimals, 2.5 at none), near halves
    // that a double cannot hold exactly (9.995), negatives that round to zero but keep their sign,
    // and the values on either side of the 32-bit integer limit.
    const double values[] = {0.0,      -0.0,      80.0,         120.0,        999.99,   1200.0,
                             0.125,    0.375,     2.5,          3.5,          0.0625,   -0.125,
                             -0.001,   -0.0004,   9.995,        99.995,       999.995,  0.5,
                             1.5,      -1.5,      53.333333,    66.666666,    3.25,     4.0 / 3.0,
                             1e-300,   5e-324,    2147483647.0, 2147483648.0, 1e20,     -1e20,
                             INFINITY, -INFINITY, NAN,          123456.78,    -99999.5, 0.05,
                             0.15,     0.25,      0.35,         0.45,         1.0005,   1.0015};
    for (double v : values)
        for (int d = 0; d <= 9; ++d)
            ExpectFormatsLikePrintf(v, d);
}

TEST(FormatFixed6, WritesRandomValuesLikePrintf) {
    std::mt19937_64 random(99u);
    std::uniform_real_distribution<double> wide(-3000.0, 3000.0);
    for (int i = 0; i < 100000; ++i) {
        int d = static_cast<int>(random() % 4);
        // Averages come from 32-bit quotients: test those and arbitrary doubles.
        double v = (i % 2) ? wide(random) : static_cast<double>(static_cast<float>(wide(random)));
        ExpectFormatsLikePrintf(v, d);
        // Exact binary ties at the rounding digit.
        double tie =
            std::ldexp(static_cast<double>(random() % 200000), -static_cast<int>(random() % 12));
        // An odd number over 8 has its last digit 5 in the third decimal: 1/8 is 0.125, an exact
        // half when d is 2. Both signs are tried because the rounding must match the library's for
        // each.
        ExpectFormatsLikePrintf(tie, d);
        ExpectFormatsLikePrintf(-tie, d);
        if (HasFailure()) return;
    }
}

TEST(FormatFixed6, CutsToTheBuffer) {
    // Room for 4 characters and the terminator: " 80.00" is cut to " 80.", yet the returned length
    // is still 6.
    char small[5];
    EXPECT_EQ(FormatFixed6(80.0, 2, small, sizeof small), 6);
    EXPECT_STREQ(small, " 80.");
    // With size 0 not even a terminator may be written, so the 'x' survives; the length is still
    // that of the whole text.
    char none[1] = {'x'};
    EXPECT_EQ(FormatFixed6(1e30, 2, none, 0), static_cast<int>(LibraryFixed(1e30, 2).size()));
    EXPECT_EQ(none[0], 'x');
}

// Marks are matched by exact case, while a double X may mix cases but must be adjacent. The
// terminator is not a character to be found, and a tab counts as non-blank.
TEST(ScoreCellText, FindsMarks) {
    EXPECT_EQ(TextHasChar("  L=85", 'L'), 1);
    EXPECT_EQ(TextHasChar("  l=85", 'L'), 0);
    EXPECT_EQ(TextHasChar("", '*'), 0);
    EXPECT_EQ(TextHasChar("abc", '\0'), 0);
    EXPECT_EQ(TextHasChar(nullptr, '*'), 0);
    EXPECT_EQ(TextHasDoubleX("    XX"), 1);
    EXPECT_EQ(TextHasDoubleX("  xX  "), 1);
    EXPECT_EQ(TextHasDoubleX(" X X  "), 0);
    EXPECT_EQ(TextHasDoubleX("     X"), 0);
    EXPECT_EQ(TextHasNonBlank("      "), 0);
    EXPECT_EQ(TextHasNonBlank(""), 0);
    EXPECT_EQ(TextHasNonBlank("     0"), 1);
    EXPECT_EQ(TextHasNonBlank("\t"), 1);
}

TEST(ScoreCellText, SelectsColumnsThatHoldAnyNonBlank) {
    ClassData cls;
    NewClass(cls, 3);
    Cell(cls, 0, 0, "    85");
    Cell(cls, 2, 5, "     X");
    Cell(cls, 1, 23, "*");
    Cell(cls, 0, 7, "      "); // blanks only: not a score
    // Filled with 7 so that an entry the call fails to write shows up, whether it should become 1
    // or 0.
    short selection[24];
    for (short& s : selection)
        s = 7;
    EXPECT_EQ(SelectColumnsWithScores(cls, selection), 1);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(selection[i], (i == 0 || i == 5 || i == 23) ? 1 : 0);
    }

    NewClass(cls, 2);
    for (short& s : selection)
        s = 7;
    // With no scores the answer is 0 and all 24 entries are still cleared; once the table is
    // released, it is -1.
    EXPECT_EQ(SelectColumnsWithScores(cls, selection), 0);
    for (short s : selection)
        EXPECT_EQ(s, 0);

    ReleaseTable(cls);
    EXPECT_EQ(SelectColumnsWithScores(cls, selection), -1);
}

TEST(ScoreCellText, ReadsCellsByColumnKind) {
    ClassData cls;
    NewClass(cls, 1);
    Column(cls, 0, "Num", 100.0);
    Column(cls, 1, "Let", 4.0);
    Column(cls, 2, "xyz", 4.0); // not "N": a letter column
    EXPECT_EQ(ColumnIsNumeric(cls, 0), 1);
    EXPECT_EQ(ColumnIsNumeric(cls, 1), 0);
    EXPECT_EQ(ColumnIsNumeric(cls, 2), 0);
    EXPECT_DOUBLE_EQ(ColumnFullMarks(cls, 0), 100.0);
    EXPECT_DOUBLE_EQ(ColumnFullMarks(cls, 1), 4.0);
    // The top-grade setting raises the full marks of a letter column from 4.0 to 4.25.
    SetTopGrade(cls, 1);
    EXPECT_DOUBLE_EQ(ColumnFullMarks(cls, 1), 4.25);
    SetTopGrade(cls, 0);

    float v = 0.0f;
    // The third argument chooses the reading: 0 takes the text as a letter, 1 as a number. "
    // B+" therefore reads only with 0 and "    85" only with 1.
    EXPECT_EQ(ReadCellValue(cls, "    B+", 0, &v), 1);
    EXPECT_EQ(v, 3.25f);
    EXPECT_EQ(ReadCellValue(cls, "    A+", 0, &v), 1); // keeps the A+ value in averages
    EXPECT_EQ(v, 4.25f);
    EXPECT_EQ(ReadCellValue(cls, "    85", 0, &v), 0);
    EXPECT_EQ(ReadCellValue(cls, "    B+", 1, &v), 0);
    EXPECT_EQ(ReadCellValue(cls, "    85", 1, &v), 1);
    EXPECT_EQ(v, 85.0f);
}

} // namespace

namespace {

// A record's cell: the text, its terminator, and leftovers of an older text
// behind it, as a cell that was overwritten by a shorter text holds them.
void ExpectCellReadsLikeText(const std::string& text, const std::string& leftover) {
    // Six characters and the terminator fill the 7 bytes; a longer text would overrun the copy
    // below.
    ASSERT_LE(text.size(), 6u) << "a cell holds at most 6 characters";
    char cell[7];
    std::memset(cell, 0, sizeof cell);
    std::memcpy(cell, text.c_str(), text.size() + 1);
    // Starts one past the terminator. Text "85" with leftover "1234" fills bytes 3 to 6, so even
    // the cell's last byte may be something other than zero.
    for (std::size_t i = text.size() + 1, k = 0; i < sizeof cell && k < leftover.size(); ++i, ++k)
        cell[i] = leftover[k];
    SCOPED_TRACE("cell [" + text + "] + [" + leftover + "]");
    float expected = -1.0f;
    const int expected_read = ReadScoreReal(text.c_str(), &expected);
    float got = -1.0f;
    ASSERT_EQ(ReadScoreCell(cell, &got), expected_read);
    if (expected_read) {
        EXPECT_TRUE(SameFloat(got, expected)) << got << " vs " << expected;
    }
}

TEST(ReadScoreCell, ReadsLikeTheText) {
    const char* texts[] = {"    85", "   100", "  12.5", " 123.4", "     5", "    .5", "    5.",
                           "123456", "12.345", "1.2345", ".12345", "000000", "     0", "     .",
                           "",       "      ", "  1.2.", "  85 ",  "  85x",  " -3.5",  "  +7",
                           "  1e2",  "  0x10", "   inf", "  L=85", "     X", "     *", "\t   85",
                           "85",     " 8 5",   "  8.5 ", "9",      "99999.", "9.9999", "  . 5"};
    for (const char* t : texts)
        ExpectCellReadsLikeText(t, "");
    // In these cells the leftovers would change the result if the reader went past the terminator:
    // "  8" would pick up a 9, the empty text would become a number, and the lone point would gain
    // a digit.
    ExpectCellReadsLikeText("85", "1234");
    ExpectCellReadsLikeText("  8", "9.");
    ExpectCellReadsLikeText("", "99999");
    ExpectCellReadsLikeText("  .", "5");
}

TEST(ReadScoreCell, ReadsRandomCellsLikeTheText) {
    // Blanks and points are repeated to make them come up more often, as padded decimals are the
    // usual content of a cell.
    const std::string alphabet = "   0123456789..+-eExX*L\t";
    std::mt19937 random(515u);
    for (int i = 0; i < 200000; ++i) {
        std::string text, leftover;
        int length = static_cast<int>(random() % 7);
        for (int k = 0; k < length; ++k)
            text += alphabet[random() % alphabet.size()];
        int rest = static_cast<int>(random() % 6);
        for (int k = 0; k < rest; ++k)
            leftover += alphabet[random() % alphabet.size()];
        ExpectCellReadsLikeText(text, leftover);
        if (HasFailure()) return;
    }
}

} // namespace

namespace {

// Every cell made of blanks, digits and at most one point (up to 6 characters)
// reads as the same float through the record reader as through the text
// reader, and a sample of them as scanf reads them.
TEST(ReadScoreCell, EveryPlainDecimalCell) {
    long checked = 0;
    char text[8];
    for (int digits = 1; digits <= 6; ++digits) {
        long limit = 1;
        for (int i = 0; i < digits; ++i)
            limit *= 10;
        for (int point = -1; point <= digits; ++point) { // -1: no point
            const int length = digits + (point >= 0 ? 1 : 0);
            // Six digits leave no room for a point, so they are run only without one.
            if (length > 6) continue;
            for (long m = 0; m < limit; ++m) {
                char body[24];
                // Pads with leading zeros to the full digit count. For digits 3, point 1 and m 85
                // the body is "085" and the finished text "  0.85".
                std::snprintf(body, sizeof body, "%0*ld", digits, m);
                int n = 0;
                for (int k = 0; k < 6 - length; ++k)
                    text[n++] = ' ';
                for (int k = 0; k < digits; ++k) {
                    if (k == point) text[n++] = '.';
                    text[n++] = body[k];
                }
                if (point == digits) text[n++] = '.';
                text[n] = '\0';
                char cell[7] = {};
                std::memcpy(cell, text, static_cast<std::size_t>(n) + 1);
                float by_text = 0.0f;
                float by_cell = 0.0f;
                ASSERT_EQ(ReadScoreReal(text, &by_text), 1) << text;
                ASSERT_EQ(ReadScoreCell(cell, &by_cell), 1) << text;
                ASSERT_TRUE(SameFloat(by_text, by_cell)) << "[" << text << "]";
                // The C library is asked about one number in 97; as 97 shares no factor with 10,
                // the sampled numbers still end in every digit.
                if (m % 97 == 0) {
                    Scanned library = LibraryFloat(text);
                    ASSERT_TRUE(SameFloat(by_text, library.value)) << "[" << text << "]";
                }
                ++checked;
            }
        }
    }
    // Guards against loops that silently skip work. One to five digits give 765430 texts with the
    // point in each place or absent, and six digits give 1000000 more: 1765430 in all.
    EXPECT_GT(checked, 1500000);
}

} // namespace

namespace {

// A record cell holding text, with leftovers of an older text behind its
// terminator.
struct Cell {
    char bytes[7];
};

// The text may have at most 6 characters, since it is copied with its terminator into 7 bytes. The
// leftovers are cut off at the end of the cell.
Cell MakeCell(const std::string& text, const std::string& leftover) {
    Cell c;
    std::memset(c.bytes, 0, sizeof c.bytes);
    std::memcpy(c.bytes, text.c_str(), text.size() + 1);
    for (std::size_t i = text.size() + 1, k = 0; i < sizeof c.bytes && k < leftover.size();
         ++i, ++k)
        c.bytes[i] = leftover[k];
    return c;
}

// Random cells, many more different texts than the reader remembers, each read
// several times (first as new, then as remembered or evicted and read again):
// every reading is the C library's "%f" reading of the text, bit for bit, and
// a letter cell reads as ReadLetterGrade reads its text.
TEST(ReadScoreCell, RemembersNothingButTheLibrarysReading) {
    const std::string alphabet = "    0123456789..+-eExX*LHabfF\t";
    std::mt19937 random(2718u);
    std::vector<std::pair<std::string, Cell>> cells;
    for (int i = 0; i < 20000; ++i) {
        std::string text, leftover;
        const int length = static_cast<int>(random() % 7);
        for (int k = 0; k < length; ++k)
            text += alphabet[random() % alphabet.size()];
        const int rest = static_cast<int>(random() % 6);
        for (int k = 0; k < rest; ++k)
            leftover += alphabet[random() % alphabet.size()];
        cells.emplace_back(text, MakeCell(text, leftover));
    }
    // Few distinct texts, so repeats are likely within a single pass. Both formats come out
    // exactly 6 wide, as the values stay below 1000.
    for (int i = 0; i < 600; ++i) { // plain scores, the texts a class repeats
        char text[16];
        if (i % 2)
            std::snprintf(text, sizeof text, "%6.1f", static_cast<double>(random() % 10000) / 10);
        else
            std::snprintf(text, sizeof text, "%6u", static_cast<unsigned>(random() % 1000));
        cells.emplace_back(text, MakeCell(text, ""));
    }
    // Each pass reads every cell as a score and then as a letter. The shuffle at the end changes
    // which texts come before a cell, so a remembered reading handed to the wrong text would show.
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto& [text, cell] : cells) {
            SCOPED_TRACE("pass " + std::to_string(pass) + " cell [" + text + "]");
            const Scanned expected = LibraryFloat(text.c_str());
            float got = -12345.0f;
            ASSERT_EQ(ReadScoreCell(cell.bytes, &got), expected.read);
            if (expected.read)
                ASSERT_TRUE(SameFloat(got, expected.value)) << got << " vs " << expected.value;
            else
                ASSERT_EQ(got, -12345.0f) << "value must be left alone when nothing reads";

            // Both indexes start at -7 and are compared even when no letter reads, so the two
            // readers must also agree on leaving the index alone.
            int expected_index = -7;
            const int expected_letter = ReadLetterGrade(text.c_str(), &expected_index);
            int index = -7;
            ASSERT_EQ(ReadLetterCell(cell.bytes, &index), expected_letter);
            ASSERT_EQ(index, expected_index);
        }
        std::shuffle(cells.begin(), cells.end(), random);
    }
}

// The same 7 bytes read as a score and as a letter are remembered apart.
TEST(ReadScoreCell, ScoreAndLetterReadingsOfOneCellStayApart) {
    const Cell cells[] = {MakeCell("    B+", ""), MakeCell("    85", ""), MakeCell("     F", ""),
                          MakeCell("", ""), MakeCell("  L=85", "")};
    // The second pass meets each cell after it has been read both ways, when a memory shared
    // between the two readings could answer with the wrong kind.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Cell& c : cells) {
            float value = -1.0f;
            int index = -1;
            const Scanned expected = LibraryFloat(c.bytes);
            int expected_index = -1;
            const int expected_letter = ReadLetterGrade(c.bytes, &expected_index);
            EXPECT_EQ(ReadLetterCell(c.bytes, &index), expected_letter) << c.bytes;
            EXPECT_EQ(index, expected_index) << c.bytes;
            EXPECT_EQ(ReadScoreCell(c.bytes, &value), expected.read) << c.bytes;
            if (expected.read) {
                EXPECT_TRUE(SameFloat(value, expected.value)) << c.bytes;
            }
        }
    }
    // The same point with fixed results: "    B+" is letter index 3 but no score, and "    85" is
    // the score 85 but no letter, whichever reading came last.
    int index = -1;
    float value = -1.0f;
    EXPECT_EQ(ReadLetterCell(cells[0].bytes, &index), 1);
    EXPECT_EQ(index, 3); // B+
    EXPECT_EQ(ReadScoreCell(cells[0].bytes, &value), 0);
    EXPECT_EQ(ReadScoreCell(cells[1].bytes, &value), 1);
    EXPECT_EQ(value, 85.0f);
    EXPECT_EQ(ReadLetterCell(cells[1].bytes, &index), 0);
}

} // namespace
