/*
 * Checks the values of a class in memory: what a reset puts there, what it leaves alone, and what
 * the setters accept or refuse. Each test starts from a record filled with odd values, and most
 * reset it first, so a value the reset forgets shows up. Changes go through the core's named
 * operations, and results are read back through the getters or directly from the record. No files
 * are involved.
 */
#include "core/class_record.h"
#include "core/class_data.h"

#include "core/field_access.h"
#include "core/report_log.h"
#include "core/class_edits.h"
#include "support/core_inspection.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Holds a class that is already far from its defaults, so a test that needs them has to call
// ResetClassRecord itself.
class ClassRecordTest : public ::testing::Test {
  protected:
    ClassData cls; // the class the test works on

    void SetUp() override {
        // Start from a record that differs from a new class everywhere.
        ClassRecord c;
        // Fills every byte, so a field added to the record later also starts out different from
        // its default without a change here.
        std::memset(&c, 0x5A, sizeof c);
        SetWholeRecord(cls, c);
        // These two replace the filler with real settings that differ from what a reset gives:
        // spreadsheet layout and unlocked access. The access level has its own setter because
        // SetWholeRecord does not cover it.
        SetDefaultLayout(cls, LAYOUT_ROSTER);
        SetAccessLevel(cls, ACCESS_ALL_LOCKED);
    }
    WatchedFlags flags; // the status line's flags as field access tells them
};

TEST_F(ClassRecordTest, NewClassDefaults) {
    EXPECT_EQ(ResetClassRecord(cls), 1);
    const ClassRecord& c = cls.record();
    EXPECT_EQ(c.method, METHOD_TOTAL_POINTS);
    EXPECT_EQ(GetAveragingMethod(cls), 1);
    EXPECT_DOUBLE_EQ(c.total_points, 100.0);
    EXPECT_DOUBLE_EQ(GetTotalPoints(cls), 100.0);
    for (int k = 0; k < kColumnCount; ++k) {
        SCOPED_TRACE(k);
        ScoreColumn col;
        ASSERT_EQ(GetColumn(cls, k, &col), 1);
        EXPECT_STREQ(col.title, " ");
        EXPECT_STREQ(col.date, " ");
        EXPECT_STREQ(col.type, "Num");
        EXPECT_EQ(col.drop, 1);
        EXPECT_DOUBLE_EQ(col.points, 100.0);
        EXPECT_DOUBLE_EQ(col.weight, 1.0);
    }
    // From the highest grade to the lowest, in the order of the grade indices: A+ is 0, A is 1, D
    // is 10, and the last, 12, is worth nothing.
    const float expected[kGradeCount] = {4.25f, 4.0f,  3.75f, 3.25f, 3.0f,  2.75f, 2.25f,
                                         2.0f,  1.75f, 1.25f, 0.75f, 0.25f, 0.0f};
    for (int i = 0; i < kGradeCount; ++i)
        EXPECT_FLOAT_EQ(GetGradeValue(cls, i), expected[i]) << i;
    EXPECT_FLOAT_EQ(GetGradeValue(cls, 10), 0.75f); // D
    EXPECT_EQ(GetTopGrade(cls), 0);
    // Top grade 0 picks the A at index 1, hence 4.0 and not 4.25.
    EXPECT_DOUBLE_EQ(TopGradeValue(cls), 4.0);
    // The class settings kept elsewhere.
    EXPECT_EQ(cls.record().default_layout, LAYOUT_SPREADSHEET);
    EXPECT_EQ(GetAccessLevel(cls), ACCESS_UNLOCKED);
    EXPECT_EQ(flags.flag2, ' ');
}

TEST_F(ClassRecordTest, ResetLeavesTheColumnSelectionAlone) {
    // Alternating 0 and 1 matches neither the filler nor any single value a reset might write to
    // all columns.
    for (int k = 0; k < kColumnCount; ++k)
        SetSelectionFlag(cls, k, static_cast<short>(k % 2));
    ResetClassRecord(cls);
    for (int k = 0; k < kColumnCount; ++k)
        EXPECT_EQ(cls.record().selection[k], k % 2) << k;
}

TEST_F(ClassRecordTest, TopGradeChoosesAPlusOrA) {
    ResetClassRecord(cls);
    EXPECT_EQ(SetTopGrade(cls, 1), 1);
    EXPECT_DOUBLE_EQ(TopGradeValue(cls), 4.25);
    // The two values are changed to show that the top grade is looked up at each call: setting 1
    // reads index 0 and gives 5.5, setting 0 reads index 1 and gives 4.5.
    SetGradeValue(cls, 0, 5.5f);
    SetGradeValue(cls, 1, 4.5f);
    EXPECT_DOUBLE_EQ(TopGradeValue(cls), 5.5);
    SetTopGrade(cls, 0);
    EXPECT_DOUBLE_EQ(TopGradeValue(cls), 4.5);
}

TEST_F(ClassRecordTest, ResetLetterGradesRestoresOnlyTheGrades) {
    ResetClassRecord(cls);
    SetTopGrade(cls, 1);
    for (int i = 0; i < kGradeCount; ++i)
        SetGradeValue(cls, i, -1.0f);
    // Neither is a default, so a reset that went beyond the grades would change them.
    SetTotalPoints(cls, 42.0);
    SetAveragingMethod(cls, METHOD_GRADEPOINT);
    EXPECT_EQ(ResetLetterGrades(cls), 1);
    EXPECT_EQ(GetTopGrade(cls), 0);
    EXPECT_FLOAT_EQ(GetGradeValue(cls, 0), 4.25f);
    EXPECT_FLOAT_EQ(GetGradeValue(cls, 12), 0.0f);
    EXPECT_FLOAT_EQ(GetGradeValue(cls, 9), 1.25f);
    EXPECT_DOUBLE_EQ(GetTotalPoints(cls), 42.0);
    EXPECT_EQ(GetAveragingMethod(cls), METHOD_GRADEPOINT);
}

TEST_F(ClassRecordTest, PutColumnThenGetColumnGivesTheSameDescription) {
    ResetClassRecord(cls);
    ScoreColumn col{};
    std::strcpy(col.title, "Midterm Exam");
    std::strcpy(col.date, "10/12/92");
    std::strcpy(col.type, "Let");
    col.drop = 0;
    col.points = -3.5;
    col.weight = 0.0;
    // 23 is the last column. Each field differs from its default, so one that PutColumn failed to
    // store would show.
    EXPECT_EQ(PutColumn(cls, 23, col), 1);
    ScoreColumn back;
    // Filler, so a field that GetColumn failed to write could not match by chance.
    std::memset(&back, 0x11, sizeof back);
    ASSERT_EQ(GetColumn(cls, 23, &back), 1);
    EXPECT_STREQ(back.title, "Midterm Exam");
    EXPECT_STREQ(back.date, "10/12/92");
    EXPECT_STREQ(back.type, "Let");
    EXPECT_EQ(back.drop, 0);
    EXPECT_DOUBLE_EQ(back.points, -3.5);
    EXPECT_DOUBLE_EQ(back.weight, 0.0);
    // Its neighbour is untouched.
    ASSERT_EQ(GetColumn(cls, 22, &back), 1);
    EXPECT_STREQ(back.title, " ");
    EXPECT_STREQ(back.type, "Num");
}

// The setters do not judge the value: a negative total is stored as given. Only indices are
// checked.
TEST_F(ClassRecordTest, SettersStoreAnyValue) {
    EXPECT_EQ(SetTotalPoints(cls, -12.5), 1);
    EXPECT_DOUBLE_EQ(GetTotalPoints(cls), -12.5);
    EXPECT_EQ(SetAveragingMethod(cls, METHOD_NORMALIZED), 1);
    EXPECT_EQ(GetAveragingMethod(cls), 2);
    EXPECT_EQ(SetGradeValue(cls, 12, 0.5f), 1);
    EXPECT_FLOAT_EQ(GetGradeValue(cls, 12), 0.5f);
    EXPECT_FLOAT_EQ(cls.record().grades.values[12], 0.5f);
}

TEST_F(ClassRecordTest, IndicesOutsideTheRecordAreRefused) {
    ResetClassRecord(cls);
    ScoreColumn col{};
    EXPECT_EQ(GetColumn(cls, 24, &col), -1);
    EXPECT_EQ(GetColumn(cls, -1, &col), -1);
    EXPECT_EQ(GetColumn(cls, 0, nullptr), -1);
    EXPECT_EQ(PutColumn(cls, 24, col), -1);
    EXPECT_EQ(SetGradeValue(cls, 13, 1.0f), -1);
    EXPECT_EQ(SetGradeValue(cls, -1, 1.0f), -1);
    // An index out of range reads as 0, the same as the lowest grade's default, so a caller cannot
    // tell the two apart by the value.
    EXPECT_FLOAT_EQ(GetGradeValue(cls, 13), 0.0f);
    // The refused writes of 1.0 just past either end must not have landed on the first or last
    // grade.
    EXPECT_FLOAT_EQ(GetGradeValue(cls, 12), 0.0f);
    EXPECT_FLOAT_EQ(GetGradeValue(cls, 0), 4.25f);
}

} // namespace
