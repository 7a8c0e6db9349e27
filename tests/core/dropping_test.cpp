/*
 * Checks the commands that take a student's lowest or highest scores out of the average by writing
 * an L or H mark into the cell text itself. Most tests build a small class, store fixed-width cell
 * texts, run a command and compare the whole row afterwards, so a cell changed by mistake shows up
 * too. Since the mark lives in the text, the commands, the cell readers and the averaging share no
 * other record of what was dropped. The tests of the helpers that put in and take out a mark work
 * on plain buffers, and a seeded random run ties those helpers to the cell reader.
 */
#include "core/dropping.h"

#include "core/averaging.h"
#include "core/letter_grades.h"
#include "core/score_cell.h"
#include "core/gradebook_fixture.h"
#include "support/core_inspection.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Returns the stored texts with their padding, so comparing with a Cells list also checks where
// the blanks and the mark stand.
std::vector<std::string> Row(ClassData& cls, int row, int columns) {
    std::vector<std::string> out;
    for (int i = 0; i < columns; ++i)
        out.push_back(CellText(cls, row, i));
    return out;
}

// Scores 70 of 100, 9 of 10 and 40 of 50 in three eligible columns.
void ThreeScores(ClassData& cls) {
    NewClass(cls, 1);
    Column(cls, 0, "Num", 100.0);
    Column(cls, 1, "Num", 10.0);
    Column(cls, 2, "Num", 50.0);
    // Scores are ranked by their fraction of full marks, not by the number typed: 70/100 = 0.70,
    // 9/10 = 0.90 and 40/50 = 0.80. The order from the lowest is therefore column 0, 2, 1, while
    // ranking by the bare numbers would pick the 9 first.
    Cell(cls, 0, 0, "    70");
    Cell(cls, 0, 1, "     9");
    Cell(cls, 0, 2, "    40");
}

using Cells = std::vector<std::string>;

TEST(Dropping, TheThreeCommandsOnThreeScores) {
    ClassData cls;
    ThreeScores(cls);
    ASSERT_EQ(DropLowScores(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"  L=70", "     9", "    40"}));
    // Unlike the other two drop commands, this one keeps the marks already there and adds one to
    // the lowest score still unmarked, here 0.80 before 0.90.
    ASSERT_EQ(DropNextLowest(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"  L=70", "     9", "  L=40"}));
    ASSERT_EQ(DropNextLowest(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"  L=70", "   L=9", "  L=40"}));
    // Running out of scores is not an error: the command still returns 1 and leaves the row as it
    // was.
    ASSERT_EQ(DropNextLowest(cls), 1); // nothing left
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"  L=70", "   L=9", "  L=40"}));
    // Drop low scores starts again from scratch.
    ASSERT_EQ(DropLowScores(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"  L=70", "     9", "    40"}));
    ASSERT_EQ(UndropAll(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"    70", "     9", "    40"}));
    ASSERT_EQ(DropHighAndLow(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"  L=70", "   H=9", "    40"}));
    ASSERT_EQ(DropHighAndLow(cls), 1); // un-drops first: the same marks again
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"  L=70", "   H=9", "    40"}));
    ASSERT_EQ(UndropAll(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"    70", "     9", "    40"}));
}

TEST(Dropping, MarkedScoresLeaveTheAverage) {
    ClassData cls;
    ThreeScores(cls);
    SetAveragingMethod(cls, METHOD_TOTAL_POINTS);
    ASSERT_EQ(DropHighAndLow(cls), 1);
    ASSERT_EQ(ComputeAverages(cls, &Told()), 1);
    // With this method the average is a sum of points, so the result is 40.0 and not 80 percent.
    // The total falls to 50 because the full marks of the dropped columns, 100 and 10, go out
    // along with their scores.
    EXPECT_EQ(Average(cls, 0), "  40.0"); // only 40 of 50 is left
    EXPECT_DOUBLE_EQ(cls.record().total_points, 50.0);
}

TEST(Dropping, TiesGoToTheLowerColumn) {
    ClassData cls;
    NewClass(cls, 1);
    // All three scores are 0.5 of full marks (5/10, 10/20, 10/20), so only the column order can
    // decide. The low mark takes column 4 first, and the high mark is then chosen from columns 9
    // and 15.
    Column(cls, 4, "Num", 10.0);
    Column(cls, 9, "Num", 20.0);
    Column(cls, 15, "Num", 20.0);
    Cell(cls, 0, 4, "     5");
    Cell(cls, 0, 9, "    10");
    Cell(cls, 0, 15, "    10");
    ASSERT_EQ(DropLowScores(cls), 1);
    EXPECT_EQ(CellText(cls, 0, 4), "   L=5");
    EXPECT_EQ(CellText(cls, 0, 9), "    10");
    ASSERT_EQ(DropHighAndLow(cls), 1); // highest tie: 9 and 15 both 0.5
    EXPECT_EQ(CellText(cls, 0, 4), "   L=5");
    EXPECT_EQ(CellText(cls, 0, 9), "  H=10");
    EXPECT_EQ(CellText(cls, 0, 15), "    10");
}

// The low mark is given out first and the high mark needs a second candidate, so a single score
// never carries both. The empty columns do not stand in the way, because a column without scores
// is not eligible.
TEST(Dropping, OnlyEligibleCandidateGetsLowAndNoHigh) {
    ClassData cls;
    NewClass(cls, 1);
    Cell(cls, 0, 2, "    88");
    ASSERT_EQ(DropHighAndLow(cls), 1);
    EXPECT_EQ(CellText(cls, 0, 2), "  L=88");
}

TEST(Dropping, DoubleXGoesFirstAndSingleXNever) {
    ClassData cls;
    NewClass(cls, 2);
    // A real zero in the same row shows that XX ranks below every score, even 0: the zero is
    // marked only by the next command.
    Cell(cls, 0, 0, "     0");
    Cell(cls, 0, 1, "    XX");
    Cell(cls, 0, 2, "    95");
    Cell(cls, 1, 0, "    60");
    // A single X is neither marked nor treated as unreadable, so it does not keep the rest of this
    // student's row from being marked.
    Cell(cls, 1, 1, "     X");
    Cell(cls, 1, 2, "    xx"); // any case
    ASSERT_EQ(DropLowScores(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"     0", "  L=XX", "    95"}));
    EXPECT_EQ(Row(cls, 1, 3), (Cells{"    60", "     X", "  L=xx"}));
    ASSERT_EQ(DropNextLowest(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"   L=0", "  L=XX", "    95"}));
    EXPECT_EQ(Row(cls, 1, 3), (Cells{"  L=60", "     X", "  L=xx"}));
    ASSERT_EQ(DropNextLowest(cls), 1);
    EXPECT_EQ(Row(cls, 1, 3), (Cells{"  L=60", "     X", "  L=xx"})); // the X stays
    ASSERT_EQ(DropHighAndLow(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"     0", "  L=XX", "  H=95"}));
    // With XX taken as the low and X passed over, 60 is the one candidate left and becomes the
    // high.
    EXPECT_EQ(Row(cls, 1, 3), (Cells{"  H=60", "     X", "  L=xx"}));
}

TEST(Dropping, ColumnWithDropFlagZeroIsNeverMarkedButIsUndropped) {
    ClassData cls;
    NewClass(cls, 1);
    // The last argument is the drop flag. At 0 the 10 is passed over although it is the lowest
    // score in the row, and 50 gets the low mark instead.
    Column(cls, 0, "Num", 100.0, 1.0, 0);
    Column(cls, 1, "Num", 100.0, 1.0, 1);
    Column(cls, 2, "Num", 100.0, 1.0, 1);
    Cell(cls, 0, 0, "    10");
    Cell(cls, 0, 1, "    50");
    Cell(cls, 0, 2, "    90");
    ASSERT_EQ(DropHighAndLow(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"    10", "  L=50", "  H=90"}));
    Cell(cls, 0, 0, "  H=10"); // a mark made before the flag was changed
    ASSERT_EQ(UndropAll(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"    10", "    50", "    90"}));
    Column(cls, 0, "Num", 100.0, 1.0, 2); // only a flag of 1 makes a column eligible
    ASSERT_EQ(DropLowScores(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"    10", "  L=50", "    90"}));

    short eligible[24];
    // The array needs room for all 24 columns, as an entry is written for each one. Column 0 reads
    // 0 because of its flag of 2, and the columns past index 2 hold no scores.
    EXPECT_EQ(DropEligibility(cls, eligible), 1);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(eligible[i], (i == 1 || i == 2) ? 1 : 0) << i;
}

TEST(Dropping, UnreadableCellKeepsTheStudentUnmarked) {
    ClassData cls;
    // Each of these texts, in an eligible column, leaves it open which score is really the lowest.
    // The student is then left with no mark at all, rather than with one on a score that may be
    // the wrong one.
    const char* blockers[] = {"      ", "", "     *", "   abc", "E12.34"};
    for (const char* blocker : blockers) {
        SCOPED_TRACE(std::string("[") + blocker + "]");
        NewClass(cls, 2);
        Cell(cls, 0, 0, "    30");
        Cell(cls, 0, 1, blocker);
        Cell(cls, 0, 2, "    90");
        Cell(cls, 1, 0, "    40");
        Cell(cls, 1, 1, "    20"); // makes column 2 eligible
        Cell(cls, 1, 2, "    95");
        // The three commands run one after another on the same class. Student 1 must come through
        // each of them unchanged, down to the empty text, which is not padded either.
        for (int pass = 0; pass < 3; ++pass) {
            int (*const commands[])(ClassData&) = {DropLowScores, DropNextLowest, DropHighAndLow};
            ASSERT_EQ(commands[pass](cls), 1);
            EXPECT_EQ(Row(cls, 0, 3), (Cells{"    30", blocker, "    90"})) << pass;
        }
        // The block holds for one student only. This row shows the marks of the last command,
        // which cleared those of the first two before setting its own.
        EXPECT_EQ(Row(cls, 1, 3), (Cells{"    40", "  L=20", "  H=95"}));
    }
}

TEST(Dropping, UneligibleUnreadableCellDoesNotBlock) {
    ClassData cls;
    NewClass(cls, 1);
    Column(cls, 1, "Num", 100.0, 1.0, 0);
    Cell(cls, 0, 0, "    30");
    Cell(cls, 0, 1, "   ???"); // drop flag 0: not looked at
    Cell(cls, 0, 2, "    90");
    ASSERT_EQ(DropLowScores(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"  L=30", "   ???", "    90"}));
}

TEST(Dropping, MarkRoundTrip) {
    // With two or more leading blanks, the last two become the letter and an equals sign: "    85"
    // gives "  L=85". With a single blank there is room for the letter alone: " 12345" gives
    // "H12345". The length of the text does not change, which is what lets the mark be taken out
    // again without loss.
    struct Case {
        const char* text;
        char mark;
        const char* marked;
    } cases[] = {
        {"    85", 'L', "  L=85"}, {"   100", 'H', " H=100"}, {"  12.5", 'L', "L=12.5"},
        {" 123.4", 'L', "L123.4"}, {" 12345", 'H', "H12345"}, {"     5", 'L', "   L=5"},
        {"    A+", 'L', "  L=A+"}, {"    B ", 'H', "  H=B "}, {"    XX", 'L', "  L=XX"},
        {"   =XX", 'L', " L==XX"}, {"  85", 'L', "L=85"},     {" 85", 'L', "L85"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char cell[8];
        std::snprintf(cell, sizeof cell, "%s", c.text);
        ASSERT_EQ(CellTakesDropMark(cell), 1);
        ASSERT_EQ(PutDropMark(cell, c.mark), 1);
        EXPECT_STREQ(cell, c.marked);
        ASSERT_EQ(RemoveDropMark(cell), 1);
        EXPECT_STREQ(cell, c.text);
    }
}

TEST(Dropping, CellsWithoutALeadingBlankAreNotMarked) {
    ClassData cls;
    // A mark may only replace leading blanks; trailing ones do not count, and neither does a tab.
    // " =XX" is refused for another reason: marked, it would read "L=XX", and taking out the mark
    // would blank the equals sign too and give "  XX".
    const char* unmarkable[] = {"123456", "85    ", "85", "XX    ", "A+", " =XX", "\t85"};
    for (const char* t : unmarkable) {
        SCOPED_TRACE(t);
        char cell[8];
        std::snprintf(cell, sizeof cell, "%s", t);
        EXPECT_EQ(CellTakesDropMark(cell), 0);
        EXPECT_EQ(PutDropMark(cell, 'L'), 0);
        EXPECT_STREQ(cell, t);
    }
    // The command makes room for the mark by right-aligning such a cell; a
    // cell with six characters in use leaves its student with every score.
    NewClass(cls, 2);
    Column(cls, 0, "Num", 1000000.0);
    Column(cls, 1, "Num", 100.0);
    Column(cls, 2, "Num", 100.0);
    Cell(cls, 0, 0, "123456"); // 0.12: the lowest, but it has no room for a mark
    Cell(cls, 0, 1, "    90");
    Cell(cls, 0, 2, "    95");
    Cell(cls, 1, 0, "XX    ");
    Cell(cls, 1, 1, "    80");
    Cell(cls, 1, 2, "85    ");
    // Starting from -1, a value no count can have, shows that the command itself writes the
    // result.
    int unmarked = -1;
    ASSERT_EQ(DropHighAndLow(cls, &unmarked), 1);
    EXPECT_EQ(unmarked, 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"123456", "    90", "    95"}));
    EXPECT_EQ(Row(cls, 1, 3), (Cells{"  L=XX", "    80", "  H=85"}));
    ASSERT_EQ(UndropAll(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"123456", "    90", "    95"}));
    // Un-dropping blanks the mark but does not restore the old alignment: "XX    " was moved to
    // the right to make room and comes back as "    XX".
    EXPECT_EQ(Row(cls, 1, 3), (Cells{"    XX", "    80", "    85"}));
}

// The lowest (or highest) score is the one dropped, whatever its text looks
// like: a cell without a leading blank is right-aligned to make room for the
// mark; one with six characters in use is not marked, and neither is any
// other cell of that student.
TEST(Dropping, TheChosenScoreIsDroppedOrNone) {
    ClassData cls;
    enum Command { LOW, NEXT, HIGH_LOW };
    struct Case {
        const char* name;
        Command command;
        Cells before;
        Cells after;
        // Each column counts 100 points, so this is the plain mean of the scores left unmarked.
        // Dropping 85 from 85, 90, 95 gives 92.50, while an unmarked 12.250 stays in: (12.25 + 90
        // + 95) / 3 = 65.75.
        const char* average; // Weighted Average after the command
        int unmarked;
        Cells undropped; // after Un-Drop all
    } cases[] = {
        {"left-aligned lowest, high and low",
         HIGH_LOW,
         {"85    ", "    90", "    95"},
         {"  L=85", "    90", "  H=95"},
         " 90.00",
         0,
         {"    85", "    90", "    95"}},
        {"six-character highest, high and low",
         HIGH_LOW,
         {"100.00", "    70", "    95"},
         {"100.00", "    70", "    95"},
         " 88.33",
         1,
         {"100.00", "    70", "    95"}},
        {"six-character lowest, high and low",
         HIGH_LOW,
         {"10.000", "    70", "    95"},
         {"10.000", "    70", "    95"},
         " 58.33",
         1,
         {"10.000", "    70", "    95"}},
        {"left-aligned lowest, low",
         LOW,
         {"85    ", "    90", "    95"},
         {"  L=85", "    90", "    95"},
         " 92.50",
         0,
         {"    85", "    90", "    95"}},
        {"unpadded lowest, low",
         LOW,
         {"85", "    90", "    95"},
         {"  L=85", "    90", "    95"},
         " 92.50",
         0,
         {"    85", "    90", "    95"}},
        {"five characters, low",
         LOW,
         {"12.25 ", "    90", "    95"},
         {"L12.25", "    90", "    95"},
         " 92.50",
         0,
         {" 12.25", "    90", "    95"}},
        {"six-character lowest, low",
         LOW,
         {"12.250", "    90", "    95"},
         {"12.250", "    90", "    95"},
         " 65.75",
         1,
         {"12.250", "    90", "    95"}},
        {"six-character lowest, next lowest",
         NEXT,
         {"12.250", "    90", "    95"},
         {"12.250", "    90", "    95"},
         " 65.75",
         1,
         {"12.250", "    90", "    95"}},
        {"left-aligned XX, low",
         LOW,
         {"XX    ", "    90", "    95"},
         {"  L=XX", "    90", "    95"},
         " 92.50",
         0,
         {"    XX", "    90", "    95"}},
        {"one blank then =, low",
         LOW,
         {" =XX", "    90", "    95"},
         {" L==XX", "    90", "    95"},
         " 92.50",
         0,
         {"   =XX", "    90", "    95"}},
        {"left-aligned highest, high and low",
         HIGH_LOW,
         {"    60", "99    ", "    95"},
         {"  L=60", "  H=99", "    95"},
         " 95.00",
         0,
         {"    60", "    99", "    95"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewClass(cls, 1);
        for (int i = 0; i < 3; ++i) {
            Column(cls, i, "Num", 100.0);
            Cell(cls, 0, i, c.before[i]);
        }
        SetAveragingMethod(cls, METHOD_WEIGHTED);
        int unmarked = -1;
        int result = c.command == LOW    ? DropLowScores(cls, &unmarked)
                     : c.command == NEXT ? DropNextLowest(cls, &unmarked)
                                         : DropHighAndLow(cls, &unmarked);
        ASSERT_EQ(result, 1);
        EXPECT_EQ(unmarked, c.unmarked);
        EXPECT_EQ(Row(cls, 0, 3), c.after);
        // The average is computed while the marks are still in the cells; after the un-drop below
        // every score would count again.
        ASSERT_EQ(ComputeAverages(cls, &Told()), 1);
        EXPECT_EQ(Average(cls, 0), c.average);
        ASSERT_EQ(UndropAll(cls), 1);
        EXPECT_EQ(Row(cls, 0, 3), c.undropped);
    }
}

// Students who cannot be marked are counted one each; the others are marked.
TEST(Dropping, UnmarkedStudentsAreCounted) {
    ClassData cls;
    NewClass(cls, 4);
    Column(cls, 0, "Num", 100.0);
    Column(cls, 1, "Num", 100.0);
    // A text of six characters has no room for a mark. It matters only when it is the score to be
    // dropped: student 1 has such a 100.00, but the lowest is 50, which can be marked.
    const char* cells[4][2] = {
        {"100.00", "    50"}, {"    40", "50.000"}, {"    30", "    60"}, {"100.00", "50.000"}};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 2; ++i)
            Cell(cls, r, i, cells[r][i]);
    int unmarked = -1;
    ASSERT_EQ(DropLowScores(cls, &unmarked), 1);
    EXPECT_EQ(unmarked, 1); // student 4, whose lowest is 50.000
    EXPECT_EQ(Row(cls, 0, 2), (Cells{"100.00", "  L=50"}));
    EXPECT_EQ(Row(cls, 1, 2), (Cells{"  L=40", "50.000"}));
    EXPECT_EQ(Row(cls, 2, 2), (Cells{"  L=30", "    60"}));
    EXPECT_EQ(Row(cls, 3, 2), (Cells{"100.00", "50.000"}));
    ASSERT_EQ(DropHighAndLow(cls, &unmarked), 1);
    // Students 1, 2 and 4 cannot get both marks. Student 4 lacks room in both cells and still
    // counts once.
    EXPECT_EQ(unmarked, 3); // a six-character highest or lowest
    EXPECT_EQ(Row(cls, 2, 2), (Cells{"  L=30", "  H=60"}));
    // The low mark from the previous command is gone although this student could not be marked
    // now: old marks are cleared before it is known whether new ones fit.
    EXPECT_EQ(Row(cls, 0, 2), (Cells{"100.00", "    50"}));
    // The count is 0 when every student could be marked, and with no table.
    NewClass(cls, 1);
    Column(cls, 0, "Num", 100.0);
    Cell(cls, 0, 0, "    50");
    ASSERT_EQ(DropNextLowest(cls, &unmarked), 1);
    EXPECT_EQ(unmarked, 0);
    ReleaseTable(cls);
    unmarked = -1;
    // Without a table the command fails, yet it still sets the count to 0, so a caller does not
    // read a stale number.
    EXPECT_EQ(DropLowScores(cls, &unmarked), -1);
    EXPECT_EQ(unmarked, 0);
    NewClass(cls, 1);
}

// Every cell a command would mark comes back exactly on Un-Drop all, and once
// marked it no longer reads as a score and is left out of the average.
TEST(Dropping, EveryMarkableCandidateComesBackExactly) {
    ClassData cls;
    // The two blanks at the front make a blank twice as likely as most other characters, since a
    // text needs a leading blank to take a mark. H, L and = are included so that texts resembling
    // a marked cell come up as well.
    const std::string alphabet = "  0123456789.+-XxABCDFabcdf=*HLe";
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(4242u);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        int length = static_cast<int>(random() % 7);
        for (int k = 0; k < length; ++k)
            text += alphabet[random() % alphabet.size()];
        // The same text can be a score in a numeric column and not in a letter column, or the
        // reverse, so both readings are tried.
        for (int numeric = 0; numeric <= 1; ++numeric) {
            float value;
            bool reads = ReadCellValue(cls, text.c_str(), numeric, &value);
            // An unreadable text holding H or L counts as already dropped. Without this test a
            // text with both a mark and XX would pass as a new candidate.
            bool marked_already =
                !reads && (TextHasChar(text.c_str(), 'H') || TextHasChar(text.c_str(), 'L'));
            bool candidate = reads || (!marked_already && TextHasDoubleX(text.c_str()));
            if (!candidate || !CellTakesDropMark(text.c_str())) continue;
            SCOPED_TRACE("[" + text + "]");
            for (char mark : {'L', 'H'}) {
                char cell[8];
                std::snprintf(cell, sizeof cell, "%s", text.c_str());
                ASSERT_EQ(PutDropMark(cell, mark), 1);
                EXPECT_EQ(ReadCellValue(cls, cell, numeric, &value), 0) << cell;
                EXPECT_EQ(TextHasChar(cell, mark), 1);
                ASSERT_EQ(RemoveDropMark(cell), 1);
                ASSERT_EQ(std::string(cell), text);
            }
            ++checked;
        }
        // Stops at the first text that fails, as the loop would otherwise go on to report a great
        // many more.
        if (HasFailure()) return;
    }
    // Guards against an empty success: if hardly any random text passed the filter above, the
    // checks inside the loop would prove nothing.
    EXPECT_GT(checked, 1000);
}

TEST(Dropping, LetterColumnsUseGradeValueOverTopGrade) {
    ClassData cls;
    NewClass(cls, 1);
    Column(cls, 0, "Let", 4.0);
    Column(cls, 1, "Num", 100.0);
    Column(cls, 2, "Let", 4.0);
    Cell(cls, 0, 0, "    B+"); // 3.25 / 4 = 0.8125
    Cell(cls, 0, 1, "    82"); // 0.82
    Cell(cls, 0, 2, "    A+"); // 4.25 / 4 = 1.0625
    ASSERT_EQ(DropHighAndLow(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"  L=B+", "    82", "  H=A+"}));
    // A marked letter no longer reads as a grade.
    int index;
    EXPECT_EQ(ReadLetterGrade(CellText(cls, 0, 0).c_str(), &index), 0);
    SetGradeValue(cls, 3, 3.5f); // B+ 0.875 now above 0.82
    // Starting afresh clears both marks, the H on A+ included, and ranks the row with the new
    // value.
    ASSERT_EQ(DropLowScores(cls), 1);
    EXPECT_EQ(Row(cls, 0, 3), (Cells{"    B+", "  L=82", "    A+"}));
}

TEST(Dropping, FractionOfColumnWithTinyPoints) {
    ClassData cls;
    NewClass(cls, 1);
    Column(cls, 0, "Num", 0.0); // counts as 0.001: 1 / 0.001 = 1000, above any real score
    Column(cls, 1, "Num", 100.0);
    Cell(cls, 0, 0, "     1");
    Cell(cls, 0, 1, "    99");
    // The 99 is the low here, at 0.99 against 1000, although it is the larger number.
    ASSERT_EQ(DropHighAndLow(cls), 1);
    EXPECT_EQ(Row(cls, 0, 2), (Cells{"   H=1", "  L=99"}));
}

TEST(Dropping, NoTable) {
    ClassData cls;
    NewClass(cls, 1);
    ReleaseTable(cls);
    short eligible[24];
    // No table is reported as -1, distinct from the 1 that the commands return even when they find
    // nothing to mark.
    EXPECT_EQ(DropEligibility(cls, eligible), -1);
    EXPECT_EQ(DropLowScores(cls), -1);
    EXPECT_EQ(DropNextLowest(cls), -1);
    EXPECT_EQ(DropHighAndLow(cls), -1);
    EXPECT_EQ(UndropAll(cls), -1);
    NewClass(cls, 1);
}

TEST(Dropping, UndropTakesOutOnlyALeadingMark) {
    // A mark counts only as the first character after the leading blanks, and only as a capital.
    // One equals sign at most goes with it: "H==85 " becomes "  =85 ", so an equals sign belonging
    // to the score survives.
    struct Case {
        const char* before;
        const char* after;
        int found;
    } cases[] = {
        {"  L=85", "    85", 1}, {"L12345", " 12345", 1}, {"  H=B+", "    B+", 1},
        {"    85", "    85", 0}, {"  85L ", "  85L ", 0}, {"  l=85", "  l=85", 0},
        {"     H", "      ", 1}, {"  X L ", "  X L ", 0}, {"", "", 0},
        {"H==85 ", "  =85 ", 1}, {"      ", "      ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        char cell[8];
        std::snprintf(cell, sizeof cell, "%s", c.before);
        EXPECT_EQ(RemoveDropMark(cell), c.found);
        EXPECT_STREQ(cell, c.after);
    }
}

} // namespace
