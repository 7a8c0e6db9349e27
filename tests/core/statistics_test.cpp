/*
 * Checks the distribution figures of a class, the text page drawn from them, the stepping between
 * pages and the conversion of averages to standard scores. A test sizes a class with NewClass or
 * Averages, fills in columns, cells or averages, and only then asks for results. Figures returns
 * the numbers and Compute the drawn lines, so one class can be checked both ways: the first shows
 * how tall a bar is, the second which characters it becomes. Most expected values are small enough
 * to work out by hand; one test compares random classes with its own reference calculation.
 * Calling NewClass again starts the next case on the same ClassData.
 */
#include "core/statistics.h"

#include "core/gradebook_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Has the shape of the output buffer ComputeDistributionPage takes: 14 lines of 80 bytes. A line
// is read as a C string, so the page code must end each line it writes with a zero byte.
struct Page {
    char lines[14][80];
    std::string line(int i) const { return lines[i]; }
};

// Asks for a page and hands back its lines. A student of -1 asks for the page without anyone's
// name and score; 0 and up picks a row.
Page Compute(ClassData& cls, int page, int student = -1) {
    Page p;
    std::memset(p.lines, '?', sizeof p.lines);
    EXPECT_EQ(ComputeDistributionPage(cls, page, student, p.lines), 1);
    return p;
}

PageFigures Figures(ClassData& cls, int page) {
    PageFigures f{};
    // EXPECT is used because ASSERT can't stand in a function that returns a value. If the call
    // fails, the caller still gets the zeroed figures.
    EXPECT_EQ(ComputePageFigures(cls, page, &f), 1);
    return f;
}

// A class whose averages are the given texts, on a total of `total` points.
void Averages(ClassData& cls, const std::vector<const char*>& texts, double total) {
    // The rows must exist before their averages are set, so the class is sized from the list
    // first. Text i becomes the average of row i.
    NewClass(cls, static_cast<int>(texts.size()));
    SetTotalPoints(cls, total);
    for (std::size_t i = 0; i < texts.size(); ++i)
        SetAverage(cls, static_cast<int>(i), texts[i]);
}

// The six grid rows above the axis, top first, for a scale of 1 with no bar in them. Each row
// spans two units of height, hence labels 12 down to 2. Pc turns the drawings into the page's
// one-byte characters, so bar k stands at positions 4 + 3k and 5 + 3k, and the label starts at 64.
const char* kNumericScale[] = {
    "   ┌───────────────────────────────────────────────────────────┬ 12",
    "   ├───────────────────────────────────────────────────────────┼ 10",
    "   ├───────────────────────────────────────────────────────────┼  8",
    "   ├───────────────────────────────────────────────────────────┼  6",
    "   ├───────────────────────────────────────────────────────────┼  4",
    "   ├───────────────────────────────────────────────────────────┼  2",
};
const char kNumericLabels[] = "   0     10    20    30    40    50    60    70    80    90   100";

// The mean is 300 / 4 = 75. The squared distances are 225, 25, 25 and 225, which divided by 4 (not
// by 3) give 125, and its root is 11.18. With an even count the median is halfway between the
// middle two, 70 and 80.
TEST(DistributionPage, AveragesOfFourStudents) {
    ClassData cls;
    Averages(cls, {" 60.00", " 70.00", " 80.00", " 90.00"}, 100.0);
    Page p = Compute(cls, kAveragePage);
    EXPECT_EQ(p.line(0), "     Normalized Average");
    EXPECT_EQ(p.line(1), " ");
    EXPECT_EQ(p.line(2), "     Average:  75.00          Shown:   4");
    EXPECT_EQ(p.line(3), "     Std dev:  11.18          Error:   0");
    EXPECT_EQ(p.line(4), "     Median:   75.00          Total:   4");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p.line(5 + i), Pc(kNumericScale[i])) << i;
    EXPECT_EQ(p.line(11),
              Pc("   ├──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬▀▀┬──┬▀▀┬──┬▀▀┬──┬▀▀┬──┬──┤   "));
    EXPECT_EQ(p.line(12), kNumericLabels);
    EXPECT_EQ(p.line(13), "");

    PageFigures f = Figures(cls, kAveragePage);
    // Each average is a multiple of 5 and belongs to the bar that ends there: 60 / 5 - 1 = 11, and
    // likewise 13, 15 and 17 for 70, 80 and 90.
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(f.bars[k], (k == 11 || k == 13 || k == 15 || k == 17) ? 1 : 0) << k;
    EXPECT_EQ(f.scale, 1);
    EXPECT_EQ(f.bar_count, 20);
    EXPECT_FLOAT_EQ(f.mean, 75.0f);
    EXPECT_NEAR(f.std_dev, 11.1803f, 0.0001f);
}

// Five values give a bar of 4, since one is taken off the count; at scale 1 nothing is added back.
// The single values in the test above still give bars of 1. Height 4 is drawn as 1 on the axis
// line, 2 in the row above it and 1 in the next.
TEST(DistributionPage, FiveStudentsAtFullMarks) {
    ClassData cls;
    Averages(cls, {"100.00", "100.00", "100.00", "100.00", "100.00"}, 100.0);
    Page p = Compute(cls, kAveragePage);
    EXPECT_EQ(Figures(cls, kAveragePage).bars[19], 4);
    // One half block on the axis line, a full row and a half row above it.
    EXPECT_EQ(p.line(11),
              Pc("   ├──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬▀▀┤   "));
    EXPECT_EQ(p.line(10),
              Pc("   ├─────────────────────────────────────────────────────────██┼  2"));
    EXPECT_EQ(p.line(9), Pc("   ├─────────────────────────────────────────────────────────▄▄┼  4"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.line(5 + i), Pc(kNumericScale[i])) << i;
    EXPECT_EQ(p.line(2), "     Average: 100.00          Shown:   5");
    EXPECT_EQ(p.line(3), "     Std dev:   0.00          Error:   0");
    EXPECT_EQ(p.line(4), "     Median:  100.00          Total:   5");
}

// Bar k takes percentages above 5k up to and including 5k + 5. So 1 of 20 points, exactly 5
// percent, stays in bar 0, while 1.01 points, or 5.05 percent, moves to bar 1, and 100 percent
// falls in the last bar, 19.
TEST(DistributionPage, BarEdges) {
    ClassData cls;
    // One value at a time in a column of 20 points; -1: in no bar.
    const struct {
        const char* cell;
        int bar;
    } cases[] = {
        {"     1", 0},                  // exactly 5 percent
        {"     2", 1},                  // exactly 10 percent
        {"  1.01", 1},                  // just above 5 percent
        {"  0.99", 0},  {"  0.01", 0},  // 0.05 percent
        {"    20", 19},                 // 100 percent
        {" 19.99", 19}, {"     0", -1}, // a zero: used, but drawn nowhere
        {"  -0.5", -1}, {"  1e-5", -1}, // above 0 but below the first bar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        NewClass(cls, 1);
        Column(cls, 0, "Num", 20.0);
        Cell(cls, 0, 0, c.cell);
        PageFigures f = Figures(cls, 0);
        // Values that no bar takes still count as used, so the bars may add up to less than the
        // Shown figure.
        EXPECT_EQ(f.used, 1);
        for (int k = 0; k < 20; ++k)
            EXPECT_EQ(f.bars[k], k == c.bar ? 1 : 0) << k;
    }
}

// The zero is in both Shown and Error, so the two add up to 3 for a class of 2. It also pulls the
// mean to 25, although only the 50 is drawn, in bar 9.
TEST(DistributionPage, ZeroCountsInShownAndErrorButNoBar) {
    ClassData cls;
    NewClass(cls, 2);
    Column(cls, 0, "Num", 100.0, 1.0, 1, "  Test 1");
    Cell(cls, 0, 0, "     0");
    Cell(cls, 1, 0, "    50");
    Page p = Compute(cls, 0);
    // The title comes out without its leading blanks, and the line below numbers columns from 1,
    // so column 0 reads as 1.
    EXPECT_EQ(p.line(0), "     Test 1                    ");
    EXPECT_EQ(p.line(1), "     Column:  1                        ");
    EXPECT_EQ(p.line(2), "     Average:  25.00          Shown:   2");
    EXPECT_EQ(p.line(3), "     Std dev:  25.00          Error:   1");
    EXPECT_EQ(p.line(4), "     Median:   25.00          Total:   2");
    PageFigures f = Figures(cls, 0);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(f.bars[k], k == 9 ? 1 : 0) << k;
}

TEST(DistributionPage, NegativeValuesAreUsedAndSummed) {
    ClassData cls;
    NewClass(cls, 3);
    Cell(cls, 0, 0, "   -10");
    Cell(cls, 1, 0, "     0");
    Cell(cls, 2, 0, "    50");
    PageFigures f = Figures(cls, 0);
    EXPECT_EQ(f.used, 3);
    // Values of zero or less are counted here: -10 and 0. With nothing over full marks or
    // unreadable, they alone make up the error count, yet both stay in the mean, (-10 + 0 + 50) /
    // 3.
    EXPECT_EQ(f.zeros, 2);
    EXPECT_EQ(f.error, 2);
    EXPECT_EQ(f.total, 3);
    EXPECT_FLOAT_EQ(f.mean, 40.0f / 3.0f);
    EXPECT_FLOAT_EQ(f.median, 0.0f);
}

// Only 40 and 50 of 50 points are used, as 80 and 100 percent, giving mean 90 and deviation 10. A
// score equal to full marks is still in. The 60 and the unreadable cell make up Error, and Total
// counts them too.
TEST(DistributionPage, ScoreAbovePointsIsLeftOut) {
    ClassData cls;
    NewClass(cls, 4);
    Column(cls, 2, "Num", 50.0);
    Cell(cls, 0, 2, "    60"); // above full marks
    Cell(cls, 1, 2, "    40");
    Cell(cls, 2, 2, "   abc"); // does not read
    Cell(cls, 3, 2, "    50");
    Page p = Compute(cls, 2);
    EXPECT_EQ(p.line(2), "     Average:  90.00          Shown:   2");
    EXPECT_EQ(p.line(3), "     Std dev:  10.00          Error:   2");
    EXPECT_EQ(p.line(4), "     Median:   90.00          Total:   4");
    EXPECT_EQ(p.line(1), "     Column:  3                        ");
}

TEST(DistributionPage, LargeCountsAreScaled) {
    ClassData cls;
    NewClass(cls, 31);
    for (int i = 0; i < 31; ++i)
        Cell(cls, i, 0, "    50");
    PageFigures f = Figures(cls, 0);
    // The scale is picked so that the tallest bar fits the grid: 30 / 12 + 1 = 3 in whole numbers.
    // The row labels are multiplied by it, so 12 becomes 36 and 2 becomes 6.
    EXPECT_EQ(f.scale, 3);
    EXPECT_EQ(f.bars[9], 11); // 31, less 1, is 30: 30 / 3 + 1
    Page p = Compute(cls, 0);
    const char* labels[] = {" 36", " 30", " 24", " 18", " 12", "  6"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p.line(5 + i).substr(64), labels[i]) << i;
    EXPECT_EQ(p.line(5), Pc("   ┌───────────────────────────────────────────────────────────┬ 36"));
    // Height 11 is 1 on the axis line plus five full rows of 2. Bar 9 starts at position 4 + 27 =
    // 31.
    for (int i = 6; i <= 10; ++i)
        EXPECT_EQ(p.line(i).substr(31, 2), "\xDB\xDB") << i;
    EXPECT_EQ(p.line(11).substr(31, 2), "\xDF\xDF");
}

// The four groups are 3, 8, 13 and 18 percent, so they fall in bars 0 to 3 and show how
// whole-number division treats neighbouring counts. Counts 3 and 4 both end at height 2, so at
// scale 2 a bar no longer tells the exact count.
TEST(DistributionPage, ReductionScalingAndHalfRows) {
    ClassData cls;
    // 2, 3, 4 and 14 values in bars 0 to 3.
    const struct {
        const char* cell;
        int times;
    } groups[] = {{"     3", 2}, {"     8", 3}, {"    13", 4}, {"    18", 14}};
    NewClass(cls, 23);
    int row = 0;
    for (const auto& g : groups)
        for (int i = 0; i < g.times; ++i)
            Cell(cls, row++, 0, g.cell);
    PageFigures f = Figures(cls, 0);
    EXPECT_EQ(f.scale, 2);   // largest 13 after the reduction: 13 / 12 + 1
    EXPECT_EQ(f.bars[0], 1); // 2 - 1 = 1, then 1 / 2 + 1
    EXPECT_EQ(f.bars[1], 2); // 3 - 1 = 2, then 2 / 2 + 1
    EXPECT_EQ(f.bars[2], 2); // 4 - 1 = 3, then 3 / 2 + 1
    EXPECT_EQ(f.bars[3], 7); // 14 - 1 = 13, then 13 / 2 + 1
    Page p = Compute(cls, 0);
    EXPECT_EQ(p.line(5).substr(64), " 24");
    // Bar 1 (positions 7, 8) of height 2: half block on the axis, lower half above.
    EXPECT_EQ(p.line(11).substr(7, 2), "\xDF\xDF");
    EXPECT_EQ(p.line(10).substr(7, 2), "\xDC\xDC");
    EXPECT_EQ(p.line(9).substr(7, 2), "\xC4\xC4");
    // Bar 3 (positions 13, 14) of height 7: the axis half block and three full rows.
    for (int line = 10; line >= 8; --line)
        EXPECT_EQ(p.line(line).substr(13, 2), "\xDB\xDB");
    // One row above the bar the grid's own line must still be there: height 7 is used up by 1 + 3
    // * 2.
    EXPECT_EQ(p.line(7).substr(13, 2), "\xC4\xC4");
    // Bar 2 (positions 10, 11) of height 2 as well, bar 0 of height 1.
    EXPECT_EQ(p.line(10).substr(10, 2), "\xDC\xDC");
    EXPECT_EQ(p.line(11).substr(4, 2), "\xDF\xDF");
    EXPECT_EQ(p.line(10).substr(4, 2), "\xC4\xC4");
}

// Four letters are used; the blank cell and \"L=B\" do not read and make up the error count. The F
// is worth 0 and lowers the mean, but unlike a numeric zero it is not counted in zeros, and it has
// a bar of its own, bar 0.
TEST(DistributionPage, LetterColumnWithTopGradeA) {
    ClassData cls;
    NewClass(cls, 6);
    Column(cls, 0, "Let", 4.0, 1.0, 1, "Essay");
    const char* cells[] = {"    A+", "     A", "    B+", "     F", "      ", "   L=B"};
    for (int i = 0; i < 6; ++i)
        Cell(cls, i, 0, cells[i]);
    PageFigures f = Figures(cls, 0);
    EXPECT_EQ(f.letter, 1);
    EXPECT_EQ(f.bar_count, 13);
    EXPECT_FLOAT_EQ(f.full_marks, 4.0f);
    EXPECT_EQ(f.used, 4);
    EXPECT_EQ(f.zeros, 0);
    EXPECT_EQ(f.error, 2);
    EXPECT_EQ(f.total, 6);
    // The A+ is worth the A value (100 percent), but is drawn in the A+ bar.
    EXPECT_FLOAT_EQ(f.mean, (100.0f + 100.0f + 81.25f) / 4.0f);
    EXPECT_FLOAT_EQ(f.median, 90.625f);
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(f.bars[k], (k == 0 || k == 9 || k == 11 || k == 12) ? 1 : 0) << k;

    Page p = Compute(cls, 0);
    EXPECT_EQ(p.line(0), "     Essay                     ");
    EXPECT_EQ(p.line(2), "     Average:  70.31          Shown:   4");
    EXPECT_EQ(p.line(3), "     Std dev:  41.31          Error:   2");
    EXPECT_EQ(p.line(4), "     Median:   90.62          Total:   6");
    EXPECT_EQ(p.line(5), Pc("   ┌───────────────────────────────────────────────────┬ 12"));
    EXPECT_EQ(p.line(10), Pc("   ├───────────────────────────────────────────────────┼  2"));
    EXPECT_EQ(p.line(11), Pc("   ├▀▀▀┬───┬───┬───┬───┬───┬───┬───┬───┬▀▀▀┬───┬▀▀▀┬▀▀▀┤   "));
    EXPECT_EQ(p.line(12), Pc("   │ F │ -   D   + │ -   C   + │ -   B   + │ -   A   + │   "));

    // With "A+" as top grade the scale is the A+ value.
    SetTopGrade(cls, 1);
    // Full marks are now 4.25, so the A drops to 94.12 percent and the B+ to 76.47. The median
    // between them is about 85.29.
    f = Figures(cls, 0);
    EXPECT_FLOAT_EQ(f.full_marks, 4.25f);
    EXPECT_FLOAT_EQ(f.median, (4.0f / 0.0425f + 3.25f / 0.0425f) / 2.0f);
}

// Whether a letter is over full marks depends on its value, not its rank. With B raised to 5.0 and
// full marks still the A's 4.0, the B is left out as over, the C is used, and the star is
// unreadable.
TEST(DistributionPage, LetterValueAboveTopGradeIsLeftOutButCountsInTotal) {
    ClassData cls;
    NewClass(cls, 3);
    Column(cls, 0, "Let", 4.0);
    SetGradeValue(cls, 4, 5.0f); // B above the A
    Cell(cls, 0, 0, "     B");
    Cell(cls, 1, 0, "     C");
    Cell(cls, 2, 0, "     *");
    PageFigures f = Figures(cls, 0);
    EXPECT_EQ(f.used, 1);
    EXPECT_EQ(f.over, 1);
    EXPECT_EQ(f.unreadable, 1);
    EXPECT_EQ(f.error, 2);
    EXPECT_EQ(f.total, 3); // every student: Shown + over + unreadable
}

// The three columns have the same 8 points but different type texts. The B is worth 3, so it is 75
// percent of the A's 4.0 in the \"Let\" column and 37.5 percent of 8 in the \"xyz\" one. The
// number 2 is 25 percent of 8.
TEST(DistributionPage, FullMarksFollowTheTypeLetter) {
    ClassData cls;
    NewClass(cls, 1);
    Column(cls, 0, "Let", 8.0);
    Column(cls, 1, "xyz", 8.0); // read as letters (not "N"), full marks its points (not "L")
    Column(cls, 2, "Num", 8.0);
    Cell(cls, 0, 0, "     B");
    Cell(cls, 0, 1, "     B");
    Cell(cls, 0, 2, "     2");
    PageFigures f = Figures(cls, 0);
    EXPECT_FLOAT_EQ(f.full_marks, 4.0f);
    EXPECT_FLOAT_EQ(f.mean, 75.0f);
    f = Figures(cls, 1);
    EXPECT_EQ(f.letter, 1);
    EXPECT_FLOAT_EQ(f.full_marks, 8.0f);
    EXPECT_FLOAT_EQ(f.mean, 37.5f);
    // Grade values are numbered from A+ at 0 downwards while bars run from F upwards, so grade 4,
    // the B, stands in bar 12 - 4 = 8.
    EXPECT_EQ(f.bars[12 - 4], 1);
    f = Figures(cls, 2);
    EXPECT_EQ(f.letter, 0);
    EXPECT_FLOAT_EQ(f.mean, 25.0f);
}

// The student's average is shown as a percentage of the total points, 80 / 150 = 53.33, not as
// stored. An average that does not read is shown as its own text instead.
TEST(DistributionPage, StudentOnTheAveragePage) {
    ClassData cls;
    Averages(cls, {"  80.0", "   err", " 150.0"}, 150.0);
    SetName(cls, 0, "Ada Lovelace");
    Page p = Compute(cls, kAveragePage, 0);
    EXPECT_EQ(p.line(0), "     Normalized Average       Ada Lovelace");
    EXPECT_EQ(p.line(1), "                              Score:  53.33");
    EXPECT_EQ(p.line(2), "     Average:  76.67          Shown:   2");
    EXPECT_EQ(p.line(3), "     Std dev:  23.33          Error:   1");
    p = Compute(cls, kAveragePage, 1);
    EXPECT_EQ(p.line(1), "                              Score:    err");
}

// A numeric score is shown as a percentage, 40 of 50 as 80.00, but a letter, or a numeric cell
// that does not read, appears as entered. The 13-character title comes out as its first 12
// characters, and leading blanks of a title are dropped.
TEST(DistributionPage, StudentOnAColumnPage) {
    ClassData cls;
    NewClass(cls, 2);
    Column(cls, 4, "Num", 50.0, 1.0, 1, "   Quiz 1");
    Column(cls, 5, "Let", 4.0, 1.0, 1, "Long title 12");
    Cell(cls, 0, 4, "    40");
    Cell(cls, 1, 4, "  L=45");
    Cell(cls, 0, 5, "    B+");
    SetName(cls, 0, "Grace");
    SetName(cls, 1, "Alan");
    Page p = Compute(cls, 4, 0);
    EXPECT_EQ(p.line(0), "     Quiz 1                  Grace");
    EXPECT_EQ(p.line(1), "     Column:  5               Score:  80.00");
    p = Compute(cls, 4, 1);
    EXPECT_EQ(p.line(1), "     Column:  5               Score:   L=45");
    p = Compute(cls, 5, 0);
    EXPECT_EQ(p.line(0), "     Long title 1            Grace");
    EXPECT_EQ(p.line(1), "     Column:  6               Score:     B+");
}

// With no value to divide by, mean, deviation and median must come out as 0.00. The empty average
// counts as unreadable like the other two, and the axis is drawn without bars.
TEST(DistributionPage, NoUsableValues) {
    ClassData cls;
    Averages(cls, {"   err", "     *", ""}, 100.0);
    Page p = Compute(cls, kAveragePage);
    EXPECT_EQ(p.line(2), "     Average:   0.00          Shown:   0");
    EXPECT_EQ(p.line(3), "     Std dev:   0.00          Error:   3");
    EXPECT_EQ(p.line(4), "     Median:    0.00          Total:   3");
    EXPECT_EQ(p.line(11),
              Pc("   ├──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┬──┤   "));
}

// Total points of 0 are raised to 0.01, which is why 0.02 is over full marks and 0.01 is not. The
// larger divisor then makes 0.005 and 0.01 into 5 and 10 percent, so even a full score stays far
// below 100 here.
TEST(DistributionPage, TinyTotalPointsCountAsOneHundredth) {
    ClassData cls;
    Averages(cls, {"  0.01", " 0.005", "  0.02"}, 0.0);
    PageFigures f = Figures(cls, kAveragePage);
    EXPECT_FLOAT_EQ(f.full_marks, 0.01f);
    EXPECT_EQ(f.used, 2);
    EXPECT_EQ(f.over, 1);
    // The divisor 0.0001 counts as 0.001: 0.01 is 10 percent.
    EXPECT_FLOAT_EQ(f.median, (5.0f + 10.0f) / 2.0f);
}

// The values are out of order on purpose: the middle row holds 10, and only sorting gives 20.
TEST(DistributionPage, MedianOfAnOddCount) {
    ClassData cls;
    Averages(cls, {" 90.00", " 10.00", " 20.00"}, 100.0);
    EXPECT_FLOAT_EQ(Figures(cls, kAveragePage).median, 20.0f);
}

// Every figure of a page is taken over the same values, Total counts every
// student once, and equal values have no deviation.
TEST(DistributionPage, FiguresOverTheUsedValues) {
    ClassData cls;
    // The second case shows how the counts overlap. Two zeros, one score over full marks and one
    // unreadable cell give Error 4, while Shown is 3 because the zeros are used as well, and Total
    // is 5.
    struct Case {
        const char* name;
        const char* type;               // column 1's type
        std::vector<const char*> cells; // column 1 of 100 points
        int counts[3];                  // Shown, Error, Total
        const char* figures[3];         // Average, Std dev, Median
    } cases[] = {
        {"negative, positive and zero",
         "Num",
         {"   -50", "    50", "     0"},
         {3, 2, 3},
         {" 0.00", "40.82", " 0.00"}},
        {"zeros, over, unreadable",
         "Num",
         {"     0", "     0", "   120", "   abc", "    50"},
         {3, 4, 5},
         {"16.67", "23.57", " 0.00"}},
        {"letters with one above full marks",
         "Let",
         {"     B", "     A", "     C", "      "},
         {2, 2, 4},
         {"75.00", "25.00", "75.00"}},
        {"thirty equal",
         "Num",
         std::vector<const char*>(30, "  99.9"),
         {30, 0, 30},
         {"99.90", " 0.00", "99.90"}},
        {"three hundred equal",
         "Num",
         std::vector<const char*>(300, "  91.7"),
         {300, 0, 300},
         {"91.70", " 0.00", "91.70"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewClass(cls, static_cast<int>(c.cells.size()));
        Column(cls, 0, c.type, 100.0);
        SetGradeValue(cls, 4,
                      5.0f); // B above the top grade value (4.0) on the letter page
        for (std::size_t r = 0; r < c.cells.size(); ++r)
            Cell(cls, static_cast<int>(r), 0, c.cells[r]);
        PageFigures f = Figures(cls, 0);
        EXPECT_EQ(f.used, c.counts[0]);
        EXPECT_EQ(f.error, c.counts[1]);
        EXPECT_EQ(f.total, c.counts[2]);
        // Zeros are left out of this sum because they are already in used. Adding error to used
        // instead would count them twice.
        EXPECT_EQ(f.used + f.over + f.unreadable, f.total);
        Page p = Compute(cls, 0);
        const char* kLines[3] = {"     Average: %6s          Shown: %3d",
                                 "     Std dev: %6s          Error: %3d",
                                 "     Median:  %6s          Total: %3d"};
        for (int i = 0; i < 3; ++i) {
            char want[80];
            std::snprintf(want, sizeof want, kLines[i], c.figures[i], c.counts[i]);
            EXPECT_EQ(p.line(2 + i), want);
        }
    }
    // Equal values give no deviation at all, not a small one.
    for (const char* cell : {"  99.9", "  91.7", "  33.3", "     7", "  -0.1"}) {
        for (int n : {2, 30, 299, 300}) {
            SCOPED_TRACE(std::string(cell) + " x " + std::to_string(n));
            NewClass(cls, n);
            Column(cls, 0, "Num", 100.0);
            for (int r = 0; r < n; ++r)
                Cell(cls, r, 0, cell);
            // Compared exactly, with no tolerance. A value such as 99.9 has no exact binary form,
            // so rounding in the mean could leave a tiny deviation, which must not appear for any
            // class size tried.
            EXPECT_EQ(Figures(cls, 0).std_dev, 0.0f);
        }
    }
    // The average page: averages -50, 50 and 0 of 100.
    Averages(cls, {"-50.00", " 50.00", "  0.00"}, 100.0);
    Page p = Compute(cls, kAveragePage);
    EXPECT_EQ(p.line(2), "     Average:   0.00          Shown:   3");
    EXPECT_EQ(p.line(3), "     Std dev:  40.82          Error:   2");
    EXPECT_EQ(p.line(4), "     Median:    0.00          Total:   3");
}

// The deviation against a reference taken in 64 bits in two passes, on random
// classes: mixed scores, scores above full marks, unreadable cells, and
// classes of one repeated score.
TEST(DistributionPage, DeviationMatchesATwoPassReference) {
    ClassData cls;
    // The fixed seed gives the same classes on every run. Values are taken with % because the
    // output of mt19937 is set by the standard, while that of the library's distributions is not.
    std::mt19937 random(20240614u);
    int compared = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int n = 1 + static_cast<int>(random() % kMaxStudents);
        const double points = 1.0 + static_cast<double>(random() % 2000) / 10.0;
        // Every fourth class repeats one score between -100.0 and 1899.9. When that is above the
        // column's points, no value is used and the reference keeps its mean and deviation at 0.
        const bool repeated = trial % 4 == 0;
        NewClass(cls, n);
        Column(cls, 0, "Num", points);
        std::vector<double> used;
        char same[16];
        std::snprintf(same, sizeof same, "%6.1f",
                      static_cast<double>(random() % 20000) / 10.0 - 100.0);
        for (int r = 0; r < n; ++r) {
            char text[16];
            if (repeated) {
                std::snprintf(text, sizeof text, "%s", same);
            } else if (random() % 20 == 0) {
                std::snprintf(text, sizeof text, "   abc");
            } else {
                // -0.2 to 1.3 times full marks, written as score entry does.
                double v = points * (static_cast<double>(random() % 15001) / 10000.0 - 0.2);
                std::snprintf(text, sizeof text, "%6.2f", v);
                if (std::strlen(text) > 6) std::snprintf(text, sizeof text, "%6.1f", v);
            }
            Cell(cls, r, 0, text);
            char* end = nullptr;
            // The reference reads back the text put in the cell, not v, so both sides start from
            // the same rounded score. For \"   abc\" strtod converts nothing and leaves end at
            // text.
            const double x = std::strtod(text, &end);
            // The limit is compared in float because points, built by a sum, can differ in its
            // last bit from the same number read from text. In double, a score at exactly full
            // marks could then fall on the wrong side.
            if (end != text && static_cast<float>(x) <= static_cast<float>(points))
                used.push_back(x / points * 100.0);
        }
        double mean = 0.0;
        for (double v : used)
            mean += v;
        double deviation = 0.0;
        if (!used.empty()) {
            mean /= static_cast<double>(used.size());
            for (double v : used)
                deviation += (v - mean) * (v - mean);
            deviation = std::sqrt(deviation / static_cast<double>(used.size()));
        }
        SCOPED_TRACE("trial " + std::to_string(trial) + ", " + std::to_string(n) + " students");
        PageFigures f = Figures(cls, 0);
        // Stops the test when the counts differ, since mean and deviation would then be taken over
        // different values and their mismatch would say nothing more.
        ASSERT_EQ(f.used, static_cast<int>(used.size()));
        EXPECT_NEAR(f.mean, mean, 1e-3);
        EXPECT_NEAR(f.std_dev, deviation, 1e-3);
        if (repeated) {
            EXPECT_EQ(f.std_dev, 0.0f);
        }
        ++compared;
    }
    EXPECT_EQ(compared, 400);
}

// Only -1 stands for no student: -2 is refused, and so is 3, one past the last row of three. A
// refused call leaves the buffer untouched, and a class without a table is refused with otherwise
// good arguments.
TEST(DistributionPage, RefusesBadArguments) {
    ClassData cls;
    NewClass(cls, 3);
    char lines[14][80];
    std::memset(lines, '?', sizeof lines);
    EXPECT_EQ(ComputeDistributionPage(cls, 25, -1, lines), -1);
    EXPECT_EQ(ComputeDistributionPage(cls, -1, -1, lines), -1);
    EXPECT_EQ(ComputeDistributionPage(cls, 0, 3, lines), -1);
    EXPECT_EQ(ComputeDistributionPage(cls, 0, -2, lines), -1);
    EXPECT_EQ(lines[0][0], '?');
    ReleaseTable(cls);
    EXPECT_EQ(ComputeDistributionPage(cls, 0, -1, lines), -1);
    PageFigures f;
    EXPECT_EQ(ComputePageFigures(cls, 0, &f), -1);
    NewClass(cls, 1);
}

// The pages form a ring: the average page, then the columns that have an entry in ascending order,
// then the average page again. The \"X\" in column 5 is enough to include that column. With no
// entries at all, both directions stay on the average page.
TEST(DistributionPages, Navigation) {
    ClassData cls;
    NewClass(cls, 2);
    Cell(cls, 0, 2, "    10");
    Cell(cls, 1, 5, "     X");
    short pages[24];
    ASSERT_EQ(DistributionPages(cls, pages), 1);
    EXPECT_EQ(NextPage(kAveragePage, pages), 2);
    EXPECT_EQ(NextPage(2, pages), 5);
    EXPECT_EQ(NextPage(5, pages), kAveragePage);
    EXPECT_EQ(PrevPage(kAveragePage, pages), 5);
    EXPECT_EQ(PrevPage(5, pages), 2);
    EXPECT_EQ(PrevPage(2, pages), kAveragePage);

    NewClass(cls, 1);
    ASSERT_EQ(DistributionPages(cls, pages), 0);
    EXPECT_EQ(NextPage(kAveragePage, pages), kAveragePage);
    EXPECT_EQ(PrevPage(kAveragePage, pages), kAveragePage);
}

// Mean 70 and deviation 10 turn 60 and 80 into -1 and 1. Averages that do not read are put into
// one of two forms: text with a star becomes a lone star, and the empty one becomes \"err\". They
// take no part in the mean.
TEST(ZScores, StandardScores) {
    ClassData cls;
    Averages(cls, {" 60.00", " 80.00", "     *", "   err", "", "  abc*"}, 100.0);
    EXPECT_EQ(ZScores(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), "-1.000");
    EXPECT_EQ(Average(cls, 1), " 1.000");
    EXPECT_EQ(Average(cls, 2), "     *");
    EXPECT_EQ(Average(cls, 3), "   err");
    EXPECT_EQ(Average(cls, 4), "   err");
    EXPECT_EQ(Average(cls, 5), "     *");
    EXPECT_TRUE(Log(Told()).empty());
    // Again: the standard scores of the standard scores.
    EXPECT_EQ(ZScores(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), "-1.000");
    EXPECT_EQ(Average(cls, 1), " 1.000");
}

TEST(ZScores, ThreeValues) {
    ClassData cls;
    Averages(cls, {"  70.0", "  80.0", "  90.0"}, 100.0);
    EXPECT_EQ(ZScores(cls, &Told()), 1);
    // The deviation of 70, 80 and 90 is the root of 200 / 3, about 8.165, and 10 / 8.165 is 1.225.
    EXPECT_EQ(Average(cls, 0), "-1.225");
    EXPECT_EQ(Average(cls, 1), " 0.000");
    EXPECT_EQ(Average(cls, 2), " 1.225");

    // A variance of 0.0016 is enough.
    Averages(cls, {" 75.00", " 75.08"}, 100.0);
    EXPECT_EQ(ZScores(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), "-1.000");
    EXPECT_EQ(Average(cls, 1), " 1.000");
}

// Without enough spread the call returns -1, beeps once and leaves the averages as they were. The
// pair 75.00 and 75.04 lies 0.02 from its mean, and 0.02 squared is 0.0004, too little, while the
// 0.0016 in the test above is enough.
TEST(ZScores, NothingToScoreBeeps) {
    ClassData cls;
    const std::vector<std::vector<const char*>> classes = {
        {"   err", "     *"},           // nothing reads
        {" 75.00", " 75.00", "   err"}, // no spread
        {" 75.00"},
        {" 75.00", " 75.04"}, // variance 0.0004
    };
    for (const auto& averages : classes) {
        Averages(cls, averages, 100.0);
        EXPECT_EQ(ZScores(cls, &Told()), -1);
        EXPECT_EQ(Log(Told()), std::vector<std::string>{"beep:1500"});
        for (std::size_t i = 0; i < averages.size(); ++i)
            EXPECT_EQ(Average(cls, static_cast<int>(i)), averages[i]);
    }
}

} // namespace
