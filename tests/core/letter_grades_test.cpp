/*
 * Checks the reading, naming and values of letter grades against one order of thirteen indexes,
 * from 0 for A+ down to 12 for F. Reading turns loose text into an index and a result of 1, or
 * gives 0 and leaves the index alone; naming goes back from index to text. The number a grade is
 * worth is kept apart from both, in a table of the class that can be changed. The tests share that
 * order, so a change to it touches them together.
 */
#include "core/letter_grades.h"
#include "core/class_data.h"

#include "core/class_record.h"
#include "support/core_inspection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What follows a sign is ignored: "C+x" is C+ (6) and "B++" is B+ (3). F has one index, so "F+"
// and "F-" both give 12.
TEST(ReadLetterGrade, ReadsGrades) {
    struct Case {
        const char* text;
        int index;
    } cases[] = {
        {"A+", 0}, {"a", 1},  {"  b-", 5}, {"C+x", 6},         {"F-", 12},    {"F+", 12},
        {"F", 12}, {"b+", 3}, {" B+", 3},  {"B+ anything", 3}, {"    A+", 0}, {"    B ", 4},
        {"A-", 2}, {"d+", 9}, {"D", 10},   {"d-", 11},         {"c", 7},      {"C-", 8},
        {"B", 4},  {"A", 1},  {" A +", 0}, {"a  -", 2},        {"B++", 3},    {"  f  ", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "]");
        int index = -1;
        ASSERT_EQ(ReadLetterGrade(c.text, &index), 1);
        EXPECT_EQ(index, c.index);
    }
}

TEST(ReadLetterGrade, RefusesTextsThatAreNotGrades) {
    // A tab does not count as a blank, so "\tA" and "A\t" fail.
    const char* texts[] = {"B*",    "AB",  "E",   "",       "      ", "L=B",   "  L=A+",
                           "  H=C", "85",  "X",   "XX",     "*",      "Fx",    "G+",
                           "+A",    "\tA", "A\t", "   err", "A=",     "     *"};
    for (const char* t : texts) {
        SCOPED_TRACE(std::string("[") + t + "]");
        int index = 77;
        EXPECT_EQ(ReadLetterGrade(t, &index), 0);
        EXPECT_EQ(index, 77) << "index must be left alone";
    }
    int index = 77;
    EXPECT_EQ(ReadLetterGrade(nullptr, &index), 0);
    EXPECT_EQ(index, 77);
}

TEST(ReadLetterGrade, LooksAtTheFirstThirtyCharactersOnly) {
    // After 29 blanks the B is the 30th character, the last one looked at.
    std::string far = std::string(29, ' ') + "B";
    std::string too_far = std::string(30, ' ') + "B";
    std::string modifier_beyond = std::string(29, ' ') + "B+";
    int index = -1;
    ASSERT_EQ(ReadLetterGrade(far.c_str(), &index), 1);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(ReadLetterGrade(too_far.c_str(), &index), 0);
    // The "+" is the 31st character: not looked at, so the grade is a plain B.
    ASSERT_EQ(ReadLetterGrade(modifier_beyond.c_str(), &index), 1);
    EXPECT_EQ(index, 4);
}

TEST(LetterGradeValue, ComesFromTheClassTable) {
    ClassData cls;
    ResetLetterGrades(cls);
    EXPECT_EQ(LetterGradeValue(cls, 0), 4.25f);
    EXPECT_EQ(LetterGradeValue(cls, 3), 3.25f);
    EXPECT_EQ(LetterGradeValue(cls, 10), 0.75f);
    EXPECT_EQ(LetterGradeValue(cls, 12), 0.0f);
    SetGradeValue(cls, 3, 3.4f);
    EXPECT_EQ(LetterGradeValue(cls, 3), 3.4f);
    ResetLetterGrades(cls);
}

TEST(LetterGradeName, NamesEachIndex) {
    const char* names[] = {"A+", "A", "A-", "B+", "B", "B-", "C+", "C", "C-", "D+", "D", "D-", "F"};
    for (int i = 0; i < 13; ++i) {
        EXPECT_STREQ(LetterGradeName(i), names[i]);
        int index = -1;
        ASSERT_EQ(ReadLetterGrade(LetterGradeName(i), &index), 1);
        EXPECT_EQ(index, i);
    }
    // Just outside 0 to 12 the name is an empty string, not null.
    EXPECT_STREQ(LetterGradeName(13), "");
    EXPECT_STREQ(LetterGradeName(-1), "");
}

} // namespace
