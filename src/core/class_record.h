// Everything about the class that is not kept per student: the 24 score
// columns, the averaging method with the full-marks value of the averages
// shown, the columns taking part in the average being computed, and the
// letter-grade table.
#pragma once

constexpr int kColumnCount = 24;
constexpr int kGradeCount = 13; // A+, A, A-, B+, B, B-, C+, C, C-, D+, D, D-, F

enum : short {
    METHOD_WEIGHTED = 0,
    METHOD_TOTAL_POINTS = 1,
    METHOD_NORMALIZED = 2,
    METHOD_GRADEPOINT = 3,
};

struct ScoreColumn {
    char title[13]; // at most 12
    char date[9];   // at most 8
    char type[4];   // "Num" or "Let"; only the first character is tested
    short drop;     // 1: may be dropped
    double points;  // full marks
    double weight;
};

struct LetterGradeTable {
    float values[kGradeCount];
    short top_grade; // 1: "A+" is the top grade; 0: "A "
};

// The sheet's layouts; the class keeps the one it opens in.
enum : short { LAYOUT_ROSTER = 0, LAYOUT_SPREADSHEET = 1 };

struct ClassRecord {
    double total_points;
    short method;
    short selection[kColumnCount]; // columns taking part in the average being computed
    ScoreColumn columns[kColumnCount];
    LetterGradeTable grades;
    short default_layout; // LAYOUT_ROSTER or LAYOUT_SPREADSHEET
};

class ClassData;           // core/class_data.h: the class that holds the record
struct Change;             // core/class_change.h: what an operation changed

// Every operation that changes the record takes the class and an optional
// Change, which it names and where it puts the steps it took
// (core/class_change.h).
int GetColumn(const ClassData& cls, int index, ScoreColumn* out);
int PutColumn(ClassData& cls, int index, const ScoreColumn& column, Change* change = nullptr);
// Whether a column title may be kept. The title is written right-aligned in
// its 12 places at the start of its line in the gradebook file, where a "#"
// would make the line a comment: a title that fills all 12 places (trailing
// blanks do not count) may not begin with "#". 1 allowed, 0 not. Every field
// that edits a title refuses what this refuses.
int ColumnTitleAllowed(const char* title);
double GetTotalPoints(const ClassData& cls);
int SetTotalPoints(ClassData& cls, double value, Change* change = nullptr);
short GetAveragingMethod(const ClassData& cls);
int SetAveragingMethod(ClassData& cls, short method, Change* change = nullptr);
// The columns taking part in the average being computed (24 flags).
int SetColumnSelection(ClassData& cls, const short selection[kColumnCount],
                       Change* change = nullptr);
short GetTopGrade(const ClassData& cls);
int SetTopGrade(ClassData& cls, short top, Change* change = nullptr);
int SetGradeValue(ClassData& cls, int index, float value, Change* change = nullptr);
// The A+ value when the top grade is "A+", else the A value.
double TopGradeValue(const ClassData& cls);
// Top grade "A " and the 13 default values 4.25 .. 0.0.
int ResetLetterGrades(ClassData& cls, Change* change = nullptr);
// The layout the class opens in: LAYOUT_ROSTER or LAYOUT_SPREADSHEET.
int SetDefaultLayout(ClassData& cls, short layout, Change* change = nullptr);
// A new class: method 1, total points 100, default grades, default layout 1,
// all fields unlocked, every column " ", " ", "Num", drop 1, points 100,
// weight 1. The column selection is left as it is.
int ResetClassRecord(ClassData& cls, Change* change = nullptr);
