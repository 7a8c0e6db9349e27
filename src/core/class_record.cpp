#include "core/class_record.h"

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

ClassRecord& TheClass() {
    static ClassRecord record{};
    return record;
}

int GetColumn(int index, ScoreColumn* out) {
    if (!out || !ValidColumn(index)) return -1;
    *out = TheClass().columns[index];
    return 1;
}

int PutColumn(int index, const ScoreColumn& column) {
    if (!ValidColumn(index)) return -1;
    TheClass().columns[index] = column;
    return 1;
}

double GetTotalPoints() {
    return TheClass().total_points;
}

int SetTotalPoints(double value) {
    TheClass().total_points = value;
    return 1;
}

short GetAveragingMethod() {
    return TheClass().method;
}

int SetAveragingMethod(short method) {
    TheClass().method = method;
    return 1;
}

short GetTopGrade() {
    return TheClass().grades.top_grade;
}

int SetTopGrade(short top) {
    TheClass().grades.top_grade = top;
    return 1;
}

float GetGradeValue(int index) {
    return ValidGrade(index) ? TheClass().grades.values[index] : 0.0f;
}

int SetGradeValue(int index, float value) {
    if (!ValidGrade(index)) return -1;
    TheClass().grades.values[index] = value;
    return 1;
}

double TopGradeValue() {
    const LetterGradeTable& g = TheClass().grades;
    return g.values[g.top_grade == 1 ? kGradeAPlus : kGradeA];
}

int ResetLetterGrades() {
    LetterGradeTable& g = TheClass().grades;
    std::memcpy(g.values, kDefaultGrades, sizeof g.values);
    g.top_grade = 0;
    return 1;
}

int ColumnTitleAllowed(const char* title) {
    if (!title) return 1;
    std::size_t n = strnlen(title, sizeof(ScoreColumn::title));
    while (n > 0 && title[n - 1] == ' ')
        --n;
    return n >= sizeof(ScoreColumn::title) - 1 && title[0] == '#' ? 0 : 1;
}

int ResetClassRecord() {
    ClassRecord& c = TheClass();
    c.method = METHOD_TOTAL_POINTS;
    c.total_points = 100.0;
    ResetLetterGrades();
    c.default_layout = LAYOUT_SPREADSHEET;
    ResetAccessLevel();
    ScoreColumn fresh{};
    std::strcpy(fresh.title, " ");
    std::strcpy(fresh.date, " ");
    std::strcpy(fresh.type, "Num");
    fresh.drop = 1;
    fresh.points = 100.0;
    fresh.weight = 1.0;
    for (auto& column : c.columns)
        column = fresh;
    return 1;
}
