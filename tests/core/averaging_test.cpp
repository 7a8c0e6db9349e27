/*
 * Runs the averaging over small classes and checks the exact six-character average texts, the
 * stored points total, the return code and the messages. A test builds a class with the fixture's
 * helpers, then calls RunAveraging on the columns it has flagged itself, or ComputeAverages, which
 * sets the flags from the cells that hold scores. Both return 1 for a finished run and 0 for one
 * that stopped and left the averages standing; ComputeAverages gives -1 once the table is
 * released. Told() hands back the same report from call to call, so a test empties it before a run
 * whose messages must not mix with earlier ones. The longest test compares a class that is
 * averaged again and again with one built afresh from the same records.
 */
#include "core/averaging.h"

#include "core/class_change.h"
#include "core/gradebook_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The whole log of a run that finds no column to average. It is compared as a complete list, so an
// extra message would fail the test as well.
const std::string kNoScores = "status2:No Scores!";

// Columns 1 and 2: points 100 and 50, weights 1 and 1.
void TwoColumnClass(ClassData& cls, int students) {
    // Starting from NewClass lets a loop of cases reuse one ClassData without the cells of the
    // case before.
    NewClass(cls, students);
    Column(cls, 0, "Num", 100.0);
    Column(cls, 1, "Num", 50.0);
    SetSelectionFlag(cls, 0, 1);
    SetSelectionFlag(cls, 1, 1);
}

// One run's input and outcome. The average is compared as text, padding and decimals included, so
// a change of format fails as surely as a change of value; total_points is what the run stores in
// the class record.
struct MethodCase {
    short method;
    const char* second_cell; // column 2 of the one student; column 1 holds 80
    const char* average;
    double total_points;
};

// With 80 of 100 and 40 of 50, Weighted takes the mean of 80% and 80%, Normalized takes 120 of
// 150, Total Points the bare sum 120, and Gradepoint 0.8 x 4.0 = 3.2. The stored total depends on
// the method too: 100 for the two percentages, 4.0 for grade points, and the possible points for
// Total Points.
TEST(RunAveraging, TheFourMethodsOnOneStudent) {
    ClassData cls;
    const MethodCase cases[] = {
        {METHOD_WEIGHTED, "    40", " 80.00", 100.0},
        {METHOD_NORMALIZED, "    40", "  80.0", 100.0},
        {METHOD_TOTAL_POINTS, "    40", " 120.0", 150.0},
        {METHOD_GRADEPOINT, "    40", " 3.200", 4.0},
        // Excused: counts in no sum but still in the possible total.
        {METHOD_WEIGHTED, "     X", " 80.00", 100.0},
        {METHOD_NORMALIZED, "     X", "  80.0", 100.0},
        {METHOD_TOTAL_POINTS, "     X", " 120.0", 150.0},
        {METHOD_GRADEPOINT, "     x", " 3.200", 4.0},
        // Dropped: out of the possible total too.
        {METHOD_WEIGHTED, "  L=40", " 80.00", 100.0},
        {METHOD_NORMALIZED, "  L=40", "  80.0", 100.0},
        {METHOD_TOTAL_POINTS, "  L=40", "  80.0", 100.0},
        {METHOD_TOTAL_POINTS, "  H=40", "  80.0", 100.0},
        {METHOD_GRADEPOINT, "  L=40", " 3.200", 4.0},
        // Any code outside 0..3 is Total Points.
        {7, "    40", " 120.0", 150.0},
        {-1, "  L=40", "  80.0", 100.0},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " [" + c.second_cell + "]");
        TwoColumnClass(cls, 1);
        SetAveragingMethod(cls, c.method);
        // A total that no case expects, so the check below passes only if the run stored its own.
        SetTotalPoints(cls, -55.0);
        Cell(cls, 0, 0, "    80");
        Cell(cls, 0, 1, c.second_cell);
        ASSERT_EQ(RunAveraging(cls, &Told()), 1);
        EXPECT_EQ(Average(cls, 0), c.average);
        EXPECT_DOUBLE_EQ(cls.record().total_points, c.total_points);
        // A run that finishes has nothing to tell the user.
        EXPECT_TRUE(Log(Told()).empty());
    }
}

// The possible total is worked out per student, since a dropped score takes its column's points
// out for that student alone. Students 1 and 3 drop column 2 and can reach 100; student 2 can
// reach 150, and the largest is stored.
TEST(RunAveraging, TotalPointsIsTheLargestPossibleTotalOfAnyStudent) {
    ClassData cls;
    TwoColumnClass(cls, 3);
    SetAveragingMethod(cls, METHOD_TOTAL_POINTS);
    Cell(cls, 0, 0, "    80");
    Cell(cls, 0, 1, "  L=40");
    Cell(cls, 1, 0, "    50");
    Cell(cls, 1, 1, "    25");
    Cell(cls, 2, 0, "    90");
    Cell(cls, 2, 1, "  L=45");
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), "  80.0");
    EXPECT_EQ(Average(cls, 1), "  75.0");
    EXPECT_EQ(Average(cls, 2), "  90.0");
    EXPECT_DOUBLE_EQ(cls.record().total_points, 150.0);

    // Without the second student nobody reaches 150.
    Cell(cls, 1, 1, "  H=25");
    // H=25 drops the second student's last 50 points, which leaves 50 of 100 for that row and a
    // largest total of 100.
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 1), "  50.0");
    EXPECT_DOUBLE_EQ(cls.record().total_points, 100.0);

    // When no student's cells can all be read the total is -1.
    for (int row = 0; row < 3; ++row)
        Cell(cls, row, 0, "   abc");
    // One unreadable cell in a selected column makes the whole row an error, even where the other
    // cell reads, and such a row offers no possible total.
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Average(cls, row), "   err");
    EXPECT_DOUBLE_EQ(cls.record().total_points, -1.0);
}

TEST(RunAveraging, WeightsAndFractions) {
    ClassData cls;
    NewClass(cls, 2);
    Column(cls, 0, "Num", 10.0, 3.0);
    Column(cls, 1, "Num", 100.0, 1.0);
    Column(cls, 2, "Num", 20.0, 0.0);
    for (int i = 0; i < 3; ++i)
        SetSelectionFlag(cls, i, 1);
    // Weighted for the first student: (0.5 x 3 + 1.0 x 1 + 0 x 0) / (3 + 1 + 0) = 2.5 / 4 =
    // 62.50%. The zero in column 3 costs nothing because its weight is zero.
    Cell(cls, 0, 0, "     5"); // 0.5 x 3
    Cell(cls, 0, 1, "   100"); // 1.0 x 1
    Cell(cls, 0, 2, "     0"); // weight 0
    Cell(cls, 1, 0, "     X");
    Cell(cls, 1, 1, "     X");
    Cell(cls, 1, 2, "    20"); // only a zero weight counts: weight sum 0
    SetAveragingMethod(cls, METHOD_WEIGHTED);
    // The second student's two excused scores take their weights out of the divisor, which leaves
    // 0; that has to come out as an error and not as a division by zero.
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), " 62.50");
    EXPECT_EQ(Average(cls, 1), "   err");

    SetAveragingMethod(cls, METHOD_NORMALIZED); // points: 5 + 100 + 0 of 130
    // Normalized ignores the weights: 105 of 130 is 80.77, written as 80.8. The second student, an
    // error under Weighted, now has 20 of 20.
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), "  80.8");
    EXPECT_EQ(Average(cls, 1), " 100.0");
}

// Letter grades are turned into values on a scale whose top is 4.0, or 4.25 when "A+" is the top
// grade. The results show B+ as 3.25, A as 4.0, A+ as 4.25 and C as 2.0.
TEST(RunAveraging, LetterColumnUnderGradepointAverage) {
    ClassData cls;
    NewClass(cls, 1);
    Column(cls, 0, "Let", 100.0); // points of a letter column do not matter: full marks = top grade
    SetSelectionFlag(cls, 0, 1);
    SetAveragingMethod(cls, METHOD_GRADEPOINT);
    Cell(cls, 0, 0, "    B+");
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), " 3.250");
    EXPECT_DOUBLE_EQ(cls.record().total_points, 4.0);

    // With "A+" as top grade the scale is 4.25 and an A is 4.0 on it.
    SetTopGrade(cls, 1);
    // Raising the top grade moves full marks and not the grade: A stays at 4.000 while the stored
    // total becomes 4.25.
    Cell(cls, 0, 0, "     A");
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), " 4.000");
    EXPECT_DOUBLE_EQ(cls.record().total_points, 4.25);

    // A letter column under Weighted Average: the A+ value against the A scale.
    SetTopGrade(cls, 0);
    SetAveragingMethod(cls, METHOD_WEIGHTED);
    // 4.25 against full marks of 4.0 is 106.25%, so a percentage may pass 100.
    Cell(cls, 0, 0, "    A+");
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), "106.25");

    // A drop mark before a letter is not a grade: the column is left out.
    Column(cls, 1, "Let", 4.0);
    SetSelectionFlag(cls, 1, 1);
    // Column 1 is left out without making the row an error, so C alone counts: 2.0 of 4.0 is
    // 50.00. The blank after the C does not keep it from being read.
    Cell(cls, 0, 0, "   L=B");
    Cell(cls, 0, 1, "    C ");
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), " 50.00");
    // A number in a letter column does not read as a grade.
    Cell(cls, 0, 1, "     3");
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), "   err");
}

// Selected columns are looked at from left to right, and the first cell that holds a star or
// cannot be read settles the row; the pair of cases with "*" and "abc" swapped shows this. A blank
// or empty cell in a selected column counts as unreadable.
TEST(RunAveraging, FirstStarOrErrorDecides) {
    ClassData cls;
    struct Case {
        const char* column5;
        const char* column9;
        const char* average;
    } cases[] = {
        {"     *", "   abc", "     *"},
        {"   abc", "     *", "   err"},
        {"      ", "    90", "   err"},
        {"", "    90", "   err"},
        {"    90", "      ", "   err"},
        {"  *L  ", "    90", "     *"}, // asterisk looked for before the drop marks
        {" H X  ", "    90", " 90.00"}, // dropped before excused
        {"   85*", "    95", " 90.00"}, // it reads: the asterisk is never looked at
        {"   85x", "    95", " 90.00"},
        {"   x85", "    95", " 95.00"},
        {"   X85", "    95", " 95.00"},
        {"    -5", "    95", " 45.00"},
        {" - 3  ", "    95", "   err"},
    };
    // Both columns keep the points and weight NewClass gives them, which act as 100 points and
    // equal weights: 85 and 95 give 90.00, and -5 and 95 give 45.00. Where column 5 is excused the
    // result is column 9 alone, 95.00.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.column5 + "] [" + c.column9 + "]");
        NewClass(cls, 1);
        SetAveragingMethod(cls, METHOD_WEIGHTED);
        SetSelectionFlag(cls, 4, 1);
        SetSelectionFlag(cls, 8, 1);
        // A text that no case expects, so an average the run failed to write would show.
        SetAverage(cls, 0, "  old ");
        Cell(cls, 0, 4, c.column5);
        Cell(cls, 0, 8, c.column9);
        Cell(cls, 0, 0, "   bad"); // not selected: never looked at
        ASSERT_EQ(RunAveraging(cls, &Told()), 1);
        EXPECT_EQ(Average(cls, 0), c.average);
    }
}

// The cap belongs to the method's format, not to the score: the same 120 of 10 points is cut back
// to 999.99 under Weighted but fits as 48.000 under Gradepoint and 1200.0 under Normalized.
TEST(RunAveraging, CapsAt999Point99) {
    ClassData cls;
    NewClass(cls, 2);
    Column(cls, 0, "Num", 10.0);
    SetSelectionFlag(cls, 0, 1);
    Cell(cls, 0, 0, "   120"); // 1200 percent
    Cell(cls, 1, 0, "  9999");
    SetAveragingMethod(cls, METHOD_WEIGHTED);
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), "999.99");
    EXPECT_EQ(Average(cls, 1), "999.99");
    SetAveragingMethod(cls, METHOD_GRADEPOINT); // 12 x 4.0 = 48 is under the cap
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), "48.000");
    EXPECT_EQ(Average(cls, 1), "99.999");       // 3999.6 capped where "%6.3f" fits six
    SetAveragingMethod(cls, METHOD_NORMALIZED); // capped where "%6.1f" fits six
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), "1200.0");
    EXPECT_EQ(Average(cls, 1), "9999.9"); // 99990.0 capped, not cut
}

// No average is ever cut to six characters: every method caps a value beyond
// what its format writes in six, above and below.
TEST(RunAveraging, AveragesThatDoNotFitAreCapped) {
    ClassData cls;
    // The limits are what six characters hold at the method's decimals: 999.99 and -99.99 for
    // Weighted, 99.999 and -9.999 for Gradepoint, 9999.9 and -999.9 for the two points methods.
    // The minus sign takes a place, so the lower limit has one digit less. Cases named "fits" sit
    // exactly on a limit and must pass unchanged. In the case of -999990000 the weight of 0.01
    // cancels out: -99999 / 0.01 x 100.
    struct Case {
        const char* name;
        short method;
        double points[2];
        double weights[2];
        const char* cells[2]; // " " leaves column 2 unselected
        const char* average;
    } cases[] = {
        {"total points 1999998",
         METHOD_TOTAL_POINTS,
         {100, 100},
         {1, 1},
         {"999999", "999999"},
         "9999.9"},
        {"total points -1999998",
         METHOD_TOTAL_POINTS,
         {100, 100},
         {1, 1},
         {"-99999", "-99999"},
         "-999.9"},
        {"total points 9999.9 fits",
         METHOD_TOTAL_POINTS,
         {1, 1},
         {1, 1},
         {"9999.9", "      "},
         "9999.9"},
        {"total points -999.9 fits",
         METHOD_TOTAL_POINTS,
         {1, 1},
         {1, 1},
         {"-999.9", "      "},
         "-999.9"},
        {"normalized ten million",
         METHOD_NORMALIZED,
         {1, 1},
         {1, 1},
         {"100000", "      "},
         "9999.9"},
        {"normalized minus ten million",
         METHOD_NORMALIZED,
         {1, 1},
         {1, 1},
         {"-1e5", "      "},
         "-999.9"},
        {"normalized 9999.9 fits",
         METHOD_NORMALIZED,
         {10, 1},
         {1, 1},
         {"999.99", "      "},
         "9999.9"},
        {"weighted -999990000",
         METHOD_WEIGHTED,
         {0.01, 1},
         {0.01, 1},
         {"-99999", "      "},
         "-99.99"},
        {"weighted -99.99 fits", METHOD_WEIGHTED, {100, 1}, {1, 1}, {"-99.99", "      "}, "-99.99"},
        {"weighted -100", METHOD_WEIGHTED, {100, 1}, {1, 1}, {"  -100", "      "}, "-99.99"},
        {"weighted 99999 percent", METHOD_WEIGHTED, {1, 1}, {1, 1}, {"   999", "      "}, "999.99"},
        {"gradepoint 100", METHOD_GRADEPOINT, {4, 1}, {1, 1}, {"   100", "      "}, "99.999"},
        {"gradepoint 99.999 fits",
         METHOD_GRADEPOINT,
         {4, 1},
         {1, 1},
         {"99.999", "      "},
         "99.999"},
        {"gradepoint -10", METHOD_GRADEPOINT, {4, 1}, {1, 1}, {"   -10", "      "}, "-9.999"},
        {"gradepoint -9.999 fits",
         METHOD_GRADEPOINT,
         {4, 1},
         {1, 1},
         {"-9.999", "      "},
         "-9.999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewClass(cls, 1);
        SetAveragingMethod(cls, c.method);
        for (int i = 0; i < 2; ++i) {
            Column(cls, i, "Num", c.points[i], c.weights[i]);
            Cell(cls, 0, i, c.cells[i]);
        }
        // ComputeAverages picks the columns itself, so no flags are set here. A blank second cell
        // therefore leaves column 2 out; with RunAveraging and a set flag the same blank would
        // make the row an error.
        ASSERT_EQ(ComputeAverages(cls, &Told()), 1);
        EXPECT_EQ(Average(cls, 0), c.average);
    }
}

// Weighted and Gradepoint divide by a column's own points, so a column below 0.01 points stops the
// run with a message that counts columns from 1. The two low columns, 3 and 6, show which one is
// named.
TEST(RunAveraging, TooFewPointsStopsTheRun) {
    ClassData cls;
    NewClass(cls, 4);
    Column(cls, 2, "Num", 0.0); // column 3
    Column(cls, 5, "Num", 0.001);
    for (int i : {0, 2, 5})
        SetSelectionFlag(cls, i, 1);
    for (int row = 0; row < 4; ++row) {
        // The old averages and the total of 42 are marks: if they survive, the stopped run wrote
        // nothing.
        SetAverage(cls, row, "  old ");
        Cell(cls, row, 0, "    80");
        Cell(cls, row, 2, "     0");
        Cell(cls, row, 5, "     0");
    }
    // The unreadable cell settles this student at column 1, so the check on column 3 is first
    // reached with the second student. By then one result is known, and it must still not be
    // stored.
    Cell(cls, 0, 0, "   ???"); // the first student is decided before the check is reached
    SetTotalPoints(cls, 42.0);
    for (short method : {METHOD_WEIGHTED, METHOD_GRADEPOINT}) {
        SCOPED_TRACE(method);
        Told() = Report{};
        SetAveragingMethod(cls, method);
        // Returns 0, as for a class without scores, but with a message box where that case has a
        // status line.
        EXPECT_EQ(RunAveraging(cls, &Told()), 0);
        EXPECT_EQ(Boxes(Told()),
                  std::vector<std::string>{"Total points too low on score 3."});
        // Nothing stored: not even the student decided before the stop.
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(Average(cls, row), "  old ");
        EXPECT_DOUBLE_EQ(cls.record().total_points, 42.0);
    }
    // Points do not matter to the points methods.
    SetAveragingMethod(cls, METHOD_NORMALIZED);
    Told() = Report{};
    EXPECT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_TRUE(Boxes(Told()).empty());
    // 80 of 100 + 0 + 0.001 possible points is 79.999, which is 80.0 at one decimal.
    EXPECT_EQ(Average(cls, 1), "  80.0");
    // The check is made on the first column in order that is too low.
    SetAveragingMethod(cls, METHOD_WEIGHTED);
    // With column 3 out of the selection the check goes on to column 6, whose 0.001 is also below
    // the limit.
    SetSelectionFlag(cls, 2, 0);
    Told() = Report{};
    EXPECT_EQ(RunAveraging(cls, &Told()), 0);
    EXPECT_EQ(Boxes(Told()),
              std::vector<std::string>{"Total points too low on score 6."});
    // Exactly 0.01 is enough.
    Column(cls, 5, "Num", 0.01);
    Told() = Report{};
    EXPECT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_TRUE(Boxes(Told()).empty());
}

TEST(RunAveraging, NoColumnSelectedChangesNothing) {
    ClassData cls;
    NewClass(cls, 2);
    Cell(cls, 0, 0, "    80");
    SetAverage(cls, 0, " 12.00");
    SetAverage(cls, 1, "  old ");
    SetTotalPoints(cls, 42.0);
    // Column 1 holds a score but has no flag, and column 4 has a flag of 2, so nothing counts as
    // selected. A test for "not zero" in place of "equal to 1" would fail here.
    SetSelectionFlag(cls, 3, 2); // only a flag of 1 selects
    EXPECT_EQ(RunAveraging(cls, &Told()), 0);
    EXPECT_EQ(Log(Told()), std::vector<std::string>{kNoScores});
    EXPECT_EQ(Average(cls, 0), " 12.00");
    EXPECT_EQ(Average(cls, 1), "  old ");
    EXPECT_DOUBLE_EQ(cls.record().total_points, 42.0);
}

// A column is selected as soon as one student has a score in it, and that choice then holds for
// the whole class. The third student's 99 brings in column 8, where the other two are excused, and
// the same student's blank in column 4 becomes an error.
TEST(ComputeAverages, SelectsTheColumnsThatHoldScores) {
    ClassData cls;
    NewClass(cls, 3);
    SetAveragingMethod(cls, METHOD_WEIGHTED);
    Column(cls, 3, "Num", 50.0);
    Cell(cls, 0, 3, "    25");
    Cell(cls, 1, 3, "    50");
    Cell(cls, 2, 3, "      "); // blank in a selected column
    Cell(cls, 2, 7, "    99"); // column 8 holds a score only for the third student
    Cell(cls, 0, 7, "     X");
    Cell(cls, 1, 7, "     x");
    // With the flags all set beforehand, the run has to clear 22 of them as well as keep the two
    // it needs.
    SetEverySelectionFlag(cls, 1);
    ASSERT_EQ(ComputeAverages(cls, &Told()), 1);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(cls.record().selection[i], (i == 3 || i == 7) ? 1 : 0);
    // 25 of 50 and 50 of 50; the excused cells in column 8 change neither.
    EXPECT_EQ(Average(cls, 0), " 50.00");
    EXPECT_EQ(Average(cls, 1), "100.00");
    EXPECT_EQ(Average(cls, 2), "   err");
}

TEST(ComputeAverages, NoScoresAnywhere) {
    ClassData cls;
    NewClass(cls, 3);
    SetAverage(cls, 1, " 70.00");
    // A cell of blanks is not a score, so it selects no column.
    Cell(cls, 2, 4, "      ");
    EXPECT_EQ(ComputeAverages(cls, &Told()), 0);
    EXPECT_EQ(Log(Told()), std::vector<std::string>{kNoScores});
    EXPECT_EQ(Average(cls, 1), " 70.00");
    // Without a table the call fails with -1 and, unlike the case of no scores, says nothing.
    ReleaseTable(cls);
    Told() = Report{};
    EXPECT_EQ(ComputeAverages(cls, &Told()), -1);
    EXPECT_TRUE(Log(Told()).empty());
}

TEST(RunAveraging, RoundsTheQuotient) {
    ClassData cls;
    NewClass(cls, 3);
    Column(cls, 0, "Num", 3.0);
    SetSelectionFlag(cls, 0, 1);
    Cell(cls, 0, 0, "     1");
    Cell(cls, 1, 0, "     2");
    Cell(cls, 2, 0, "   0.5");
    SetAveragingMethod(cls, METHOD_WEIGHTED);
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), " 33.33");
    EXPECT_EQ(Average(cls, 1), " 66.67");
    EXPECT_EQ(Average(cls, 2), " 16.67");
    SetAveragingMethod(cls, METHOD_GRADEPOINT);
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 0), " 1.333");
    EXPECT_EQ(Average(cls, 1), " 2.667");
    SetAveragingMethod(cls, METHOD_TOTAL_POINTS);
    ASSERT_EQ(RunAveraging(cls, &Told()), 1);
    EXPECT_EQ(Average(cls, 2), "   0.5");
    EXPECT_DOUBLE_EQ(cls.record().total_points, 3.0);
}

// Codes 0 to 3 and their texts map back and forth. An unknown code, an unknown text, an empty one
// or a null pointer all fall back to Total Points, code 1. The blanks around the names are part of
// the texts, but further blanks at the end do not spoil a match.
TEST(AveragingMethodText, NamesAndCodes) {
    EXPECT_STREQ(AveragingMethodText(0), " Weighted Average");
    EXPECT_STREQ(AveragingMethodText(1), " Total Points");
    EXPECT_STREQ(AveragingMethodText(2), " Normalized Total Points ");
    EXPECT_STREQ(AveragingMethodText(3), " Gradepoint Average");
    EXPECT_STREQ(AveragingMethodText(9), " Total Points");
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(AveragingMethodFromText(AveragingMethodText(m)), m);
    EXPECT_EQ(AveragingMethodFromText(" Gradepoint Average      "), 3);
    EXPECT_EQ(AveragingMethodFromText("Weighted"), 1);
    EXPECT_EQ(AveragingMethodFromText(""), 1);
    EXPECT_EQ(AveragingMethodFromText(nullptr), 1);
}

} // namespace

// The averages read each score cell once and keep what it read as until the
// cell's row changes: after every kind of change, a class that has averaged
// before gives the averages of a new class made of the same records.
TEST(RunAveraging, KeptReadingsFollowEveryChangeOfTheCells) {
    ClassData kept;
    NewClass(kept, 6);
    Column(kept, 0, "Num", 100);
    Column(kept, 1, "Num", 50);
    Column(kept, 2, "Let", 4.5);
    const char* cells[] = {"    80", "    40", "     A", "  L=70", "     X", "    B+", "    95",
                           "  12.5", "     *", "    zz", "     C", "    50"};
    // Eighteen cells are filled from twelve texts, so rows 5 and 6 repeat rows 1 and 2. The mix
    // covers numbers, letters, drop marks, excused scores, a star and cells that do not read in
    // their column.
    int next = 0;
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 3; ++col)
            Cell(kept, row, col, cells[next++ % 12]);
    // What a class without kept readings computes from the same bytes.
    auto fresh_averages = [](const ClassData& from) {
        // Built from copies of the records and averaged once, so it has no earlier readings to
        // fall back on.
        ClassData fresh;
        EXPECT_EQ(AllocateTable(fresh, &Told()), 1);
        ResetClassRecord(fresh); // the record of a new class, as the kept one has
        std::vector<std::string> out;
        for (int row = 0; row < from.count(); ++row) {
            StudentRecord r = from.student(row);
            if (row == 0)
                PutRecord(fresh, 0, r);
            else
                AppendRecord(fresh, r, &Told());
        }
        // The columns are copied too, since a cell's meaning depends on its column's type and
        // points. The averaging method is not copied: both classes run on the one a new record
        // has, so a change added below that sets a method would need it carried over here.
        for (int col = 0; col < kColumnCount; ++col) {
            ScoreColumn c;
            GetColumn(from, col, &c);
            PutColumn(fresh, col, c);
        }
        EXPECT_EQ(ComputeAverages(fresh, &Told()), 1);
        for (int row = 0; row < fresh.count(); ++row)
            out.push_back(Average(fresh, row));
        return out;
    };
    // Averages the same object again, so readings kept from the run before are put to use. The
    // list has one entry per row, so a difference in the number of students shows as well.
    auto kept_averages = [&] {
        EXPECT_EQ(ComputeAverages(kept, &Told()), 1);
        std::vector<std::string> out;
        for (int row = 0; row < kept.count(); ++row)
            out.push_back(Average(kept, row));
        return out;
    };
    // Declared outside the table because two entries share it: "a score typed and taken back"
    // fills it and "taken again" reapplies it, so these two must stay next to each other and in
    // this order.
    Change undo_me;
    // The changes run in order on one class and add up, so row numbers refer to the class as the
    // earlier entries left it. They cover single cells, whole records, rows that move to another
    // place, undo and redo, and a column's type, which changes what cells mean without touching
    // their text.
    struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a score typed", [&] { Cell(kept, 2, 0, "    10"); }},
        {"a letter typed", [&] { Cell(kept, 4, 2, "    A-"); }},
        {"a drop mark", [&] { Cell(kept, 0, 1, "  H=40"); }},
        {"a name typed", [&] { SetNameText(kept, 1, "Someone"); }},
        {"a record put in place",
         [&] {
             // Goes round the cell setters: the whole record is replaced, so the readings of the
             // row have to be dropped by PutRecord itself.
             StudentRecord r = kept.student(3);
             std::snprintf(r.scores[0], sizeof r.scores[0], "%s", "    99");
             PutRecord(kept, 3, r);
         }},
        {"a sort", [&] { SortRecords(kept, [](const StudentRecord* a, const StudentRecord* b) {
                             return std::string(a->scores[0]) < std::string(b->scores[0]) ? -1 : 1;
                         }); }},
        {"a student inserted",
         [&] {
             StudentRecord r;
             ClearRecord(&r);
             std::snprintf(r.scores[0], sizeof r.scores[0], "%s", "    77");
             InsertRecord(kept, 1, r, &Told());
         }},
        {"a student deleted", [&] { DeleteRecord(kept, 0); }},
        {"a score typed and taken back",
         [&] {
             // Started empty so that reversing takes back this one score and nothing else.
             undo_me = Change{};
             SetScoreText(kept, 1, 1, "     3", &undo_me);
             ReverseChange(kept, undo_me);
         }},
        {"taken again", [&] { ReapplyChange(kept, undo_me); }},
        {"a column made letters", [&] { Column(kept, 0, "Let", 4.5); }},
        {"the table cleared and filled",
         [&] {
             // Fills rows that had readings before with other students. Column 1 holds letters by
             // now, so the 80 and 40 put there no longer read, while the A does.
             ClearTable(kept);
             for (int i = 0; i < 3; ++i) {
                 StudentRecord r;
                 ClearRecord(&r);
                 std::snprintf(r.scores[0], sizeof r.scores[0], "%s", cells[i]);
                 std::snprintf(r.scores[1], sizeof r.scores[1], "%s", cells[i + 4]);
                 if (i == 0)
                     PutRecord(kept, 0, r);
                 else
                     AppendRecord(kept, r, &Told());
             }
         }},
    };
    // This first comparison also makes the kept class read its cells. Without it the first change
    // would meet a class that has no readings to go stale.
    EXPECT_EQ(kept_averages(), fresh_averages(kept));
    for (auto& c : changes) {
        c.change();
        EXPECT_EQ(kept_averages(), fresh_averages(kept)) << "after " << c.what;
    }
}

// Sums beyond the range of the reals make averages that are not numbers:
// they are errors, for every method.
TEST(RunAveraging, AnAverageThatIsNotAFiniteNumberIsAnError) {
    // The two scores of the first student; they are finite as typed and overflow later.
    struct Case {
        const char* first;
        const char* second;
    };
    // 1e39 fits a double but lies beyond the largest float, about 3.4e38. Worked out wholly in
    // double these sums would stay finite and be capped, for example to 999.99, instead of
    // becoming errors.
    const Case cells[] = {
        {"  1e39", " -1e39"}, // infinity minus infinity
        {"  1e39", "  1e39"}, // infinity
    };
    for (short method : {METHOD_WEIGHTED, METHOD_TOTAL_POINTS, METHOD_NORMALIZED,
                         METHOD_GRADEPOINT}) {
        for (const Case& c : cells) {
            SCOPED_TRACE(std::to_string(method) + " " + c.first + c.second);
            ClassData cls;
            TwoColumnClass(cls, 2);
            SetAveragingMethod(cls, method);
            Cell(cls, 0, 0, c.first);
            Cell(cls, 0, 1, c.second);
            // An ordinary second student after the overflowing one: the infinity must stay in its
            // own row and not spoil the next average.
            Cell(cls, 1, 0, "    80");
            Cell(cls, 1, 1, "    90");
            Told() = Report{};
            EXPECT_EQ(RunAveraging(cls, &Told()), 1);
            EXPECT_EQ(Average(cls, 0), "   err");
            EXPECT_NE(Average(cls, 1), "   err");
        }
    }
}
