/*
 * Lets tests read a ClassData through plain functions and run its drop commands. The readers take
 * the class by const reference; the one-argument drop commands hand over to the two-argument ones
 * with a null second argument.
 */
#include "support/core_inspection.h"

#include "core/class_data.h"
#include "core/class_record.h"
#include "core/dropping.h"
#include "core/letter_grades.h"
#include "core/score_cell.h"
#include "core/student_table.h"

float GetGradeValue(const ClassData& cls, int index) {
    return index >= 0 && index < kGradeCount ? cls.record().grades.values[index] : 0.0f;
}

float LetterGradeValue(const ClassData& cls, int index) {
    // Unlike GetGradeValue, nothing checks the index here, so the caller must keep it within the
    // table.
    return cls.record().grades.values[index];
}

int ScoresChanged(const ClassData& cls) {
    return cls.scores_changed();
}

int ReadCellValue(const ClassData& cls, const char* text, int numeric, float* value) {
    if (numeric) return ReadScoreReal(text, value);
    int index = 0;
    // On a failed read *value keeps what it held before.
    if (ReadLetterGrade(text, &index) != 1) return 0;
    *value = cls.record().grades.values[index];
    return 1;
}

int StudentCount(const ClassData& cls, int* count) {
    if (!count) return -1;
    *count = cls.count();
    return cls.has_table() ? 1 : -1;
}

int DropLowScores(ClassData& cls) {
    return DropLowScores(cls, nullptr);
}
int DropNextLowest(ClassData& cls) {
    return DropNextLowest(cls, nullptr);
}
int DropHighAndLow(ClassData& cls) {
    return DropHighAndLow(cls, nullptr);
}
