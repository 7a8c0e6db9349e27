/*
 * Reads and changes the class record. A setter first names its operation with BeginChange, then
 * builds a step with the value before and the value after and hands it to TakeStep; none of them
 * writes to the record itself. Arguments are checked after BeginChange, so a refused call returns
 * -1 with its change already named. ResetClassRecord runs the other setters with one shared
 * Change, which gathers their steps.
 */
#include "core/class_record.h"

#include "core/class_data_internal.h"
#include "core/field_access.h"

#include <cstring>

namespace {

// A+, A, A-, B+, B, B-, C+, C, C-, D+, D, D-, F
constexpr float kDefaultGrades[kGradeCount] = {4.25f, 4.0f,  3.75f, 3.25f, 3.0f,  2.75f, 2.25f,
                                               2.0f,  1.75f, 1.25f, 0.75f, 0.25f, 0.0f};

constexpr int kGradeA = 1;
constexpr int kGradeAPlus = 0;

bool ValidColumn(int index) {
    return index >= 0 && index < kColumnCount;
}
bool ValidGrade(int index) {
    return index >= 0 && index < kGradeCount;
}

} // namespace

int GetColumn(const ClassData& cls, int index, ScoreColumn* out) {
    if (!out || !ValidColumn(index)) return -1;
    *out = cls.record().columns[index];
    return 1;
}

int PutColumn(ClassData& cls, int index, const ScoreColumn& column, Change* change) {
    BeginChange(change, ChangeKind::set_column);
    if (!ValidColumn(index)) return -1;
    return TakeStep(cls, change_step::Column{index, cls.record().columns[index], column}, change);
}

double GetTotalPoints(const ClassData& cls) {
    return cls.record().total_points;
}

int SetTotalPoints(ClassData& cls, double value, Change* change) {
    BeginChange(change, ChangeKind::set_total_points);
    return TakeStep(cls, change_step::TotalPoints{cls.record().total_points, value}, change);
}

short GetAveragingMethod(const ClassData& cls) {
    return cls.record().method;
}

int SetAveragingMethod(ClassData& cls, short method, Change* change) {
    BeginChange(change, ChangeKind::set_method);
    return TakeStep(cls, change_step::Method{cls.record().method, method}, change);
}

int SetColumnSelection(ClassData& cls, const short selection[kColumnCount], Change* change) {
    BeginChange(change, ChangeKind::set_selection);
    if (!selection) return -1;
    change_step::Selection step{};
    std::memcpy(step.before, cls.record().selection, sizeof step.before);
    // selection is a pointer here, so the size has to come from the step's array; sizeof selection
    // would be the size of a pointer. The caller must supply all kColumnCount flags.
    std::memcpy(step.after, selection, sizeof step.after);
    return TakeStep(cls, step, change);
}

short GetTopGrade(const ClassData& cls) {
    return cls.record().grades.top_grade;
}

int SetTopGrade(ClassData& cls, short top, Change* change) {
    BeginChange(change, ChangeKind::set_top_grade);
    // The step carries the whole table twice. Both copies start equal, so before and after differ
    // only in the top grade.
    change_step::Grades step{cls.record().grades, cls.record().grades};
    step.after.top_grade = top;
    return TakeStep(cls, step, change);
}

int SetGradeValue(ClassData& cls, int index, float value, Change* change) {
    BeginChange(change, ChangeKind::set_grade_value);
    if (!ValidGrade(index)) return -1;
    change_step::Grades step{cls.record().grades, cls.record().grades};
    step.after.values[index] = value;
    return TakeStep(cls, step, change);
}

double TopGradeValue(const ClassData& cls) {
    const LetterGradeTable& g = cls.record().grades;
    // With the default values a top_grade of 1 gives 4.25, and any other value gives 4.0.
    return g.values[g.top_grade == 1 ? kGradeAPlus : kGradeA];
}

int ResetLetterGrades(ClassData& cls, Change* change) {
    BeginChange(change, ChangeKind::reset_letter_grades);
    change_step::Grades step{cls.record().grades, cls.record().grades};
    std::memcpy(step.after.values, kDefaultGrades, sizeof step.after.values);
    // Goes with the default values: TopGradeValue is 4.0 after a reset, not 4.25.
    step.after.top_grade = 0;
    return TakeStep(cls, step, change);
}

int SetDefaultLayout(ClassData& cls, short layout, Change* change) {
    BeginChange(change, ChangeKind::set_default_layout);
    return TakeStep(cls, change_step::Layout{cls.record().default_layout, layout}, change);
}

int ColumnTitleAllowed(const char* title) {
    if (!title) return 1;
    // The count stops at the array's size, so a title that fills its array without a NUL is not
    // read past its end.
    std::size_t n = strnlen(title, sizeof(ScoreColumn::title));
    while (n > 0 && title[n - 1] == ' ')
        --n;
    // "#Final Exam1" has 12 characters and is refused. "#Final Exam " counts as 11 once its blank
    // is taken off and is allowed, as is any shorter title with "#". A null or blank title is
    // allowed too.
    return n >= sizeof(ScoreColumn::title) - 1 && title[0] == '#' ? 0 : 1;
}

int ResetClassRecord(ClassData& cls, Change* change) {
    BeginChange(change, ChangeKind::reset_class);
    SetAveragingMethod(cls, METHOD_TOTAL_POINTS, change);
    SetTotalPoints(cls, 100.0, change);
    ResetLetterGrades(cls, change);
    SetDefaultLayout(cls, LAYOUT_SPREADSHEET, change);
    ResetAccessLevel(cls, change);
    // Starting from zeros sets the bytes behind each short text as well, so every column gets the
    // same content throughout.
    ScoreColumn fresh{};
    std::strcpy(fresh.title, " ");
    std::strcpy(fresh.date, " ");
    // Three letters and the NUL fill type exactly; a longer word would run into the next field.
    std::strcpy(fresh.type, "Num");
    fresh.drop = 1;
    fresh.points = 100.0;
    fresh.weight = 1.0;
    for (int k = 0; k < kColumnCount; ++k)
        PutColumn(cls, k, fresh, change);
    return 1;
}
