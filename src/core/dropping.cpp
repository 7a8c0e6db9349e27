#include "core/dropping.h"

#include "core/score_cell.h"
#include "core/class_record.h"
#include "core/student_table.h"
#include "core/class_data_internal.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kCellWidth = 6;

int LeadingBlanks(const char* text) {
    int n = 0;
    while (text[n] == ' ')
        ++n;
    return n;
}

// What a drop command needs of each eligible column, found once per command.
struct DropColumn {
    int index;
    int numeric;
    double divisor; // the points (numeric) or the top grade value, at least 0.001
};

int DropColumns(const ClassData& cls, const short eligible[24], DropColumn* columns) {
    const double top = TopGradeValue(cls);
    int n = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        if (eligible[i] != 1) continue;
        const int numeric = ColumnIsNumeric(cls, i);
        const double points = numeric ? cls.record().columns[i].points : top;
        columns[n++] = {i, numeric, points < 0.001 ? 0.001 : points};
    }
    return n;
}

// One student's choice: the column to mark, or -1.
// lowest: the smallest fraction (start 1000.0), else the largest (start -1000.0);
// a candidate replaces the current one only when strictly better.
int ChooseColumn(const StudentRecord& record, const DropColumn* columns, int count, bool lowest,
                 const float* grade_values) {
    float best = lowest ? 1000.0f : -1000.0f;
    int chosen = -1;
    for (int k = 0; k < count; ++k) {
        const int i = columns[k].index;
        const char(&text)[7] = record.scores[i];
        float value;
        int grade;
        float fraction;
        if (columns[k].numeric ? ReadScoreCell(text, &value) : ReadLetterCell(text, &grade)) {
            if (!columns[k].numeric) value = grade_values[grade];
            fraction = static_cast<float>(value / columns[k].divisor);
        } else if (TextHasChar(text, 'H') || TextHasChar(text, 'L')) {
            continue; // already marked
        } else if (TextHasDoubleX(text)) {
            fraction = -200.0f;
        } else if (TextHasChar(text, 'X') || TextHasChar(text, 'x')) {
            continue; // excused, never dropped
        } else {
            return -1; // a cell that cannot be read: no mark for this student
        }
        if (lowest ? fraction < best : fraction > best) {
            best = fraction;
            chosen = i;
        }
    }
    return chosen;
}

// Marks one student's chosen cell, right-aligning its text first when it has
// no room for the mark as it stands. 1 when marked; 0 when the cell has no
// room even then (the cell is left as it was).
int MarkColumn(ClassData& cls, int row, int column, char mark, Change* change) {
    char cell[8];
    GetScoreText(cls, row, column, cell, 6);
    if (!MakeRoomForDropMark(cell) || !PutDropMark(cell, mark)) return 0;
    SetScoreText(cls, row, column, cell, change);
    return 1;
}

// Marks each student's lowest (mark L) or highest (mark H) candidate. A
// student whose chosen cell has no room for the mark keeps every score and
// is counted in *unmarked.
void MarkEveryStudent(ClassData& cls, const short eligible[24], char mark, int* unmarked,
                      Change* change) {
    DropColumn columns[kColumnCount];
    const int count = DropColumns(cls, eligible, columns);
    const float* grade_values = cls.record().grades.values;
    for (int row = 0; row < cls.count(); ++row) {
        int column = ChooseColumn(cls.student(row), columns, count, mark == 'L', grade_values);
        if (column < 0) continue;
        if (!MarkColumn(cls, row, column, mark, change)) ++*unmarked;
    }
}

// Drop high and low for each student: the lowest candidate L, then the
// highest remaining one H. When either chosen cell has no room for its mark,
// the student keeps every score (an L already put is taken back, the cell's
// text as it was) and is counted in *unmarked.
void MarkHighAndLow(ClassData& cls, const short eligible[24], int* unmarked, Change* change) {
    DropColumn columns[kColumnCount];
    const int count = DropColumns(cls, eligible, columns);
    const float* grade_values = cls.record().grades.values;
    for (int row = 0; row < cls.count(); ++row) {
        const int low = ChooseColumn(cls.student(row), columns, count, true, grade_values);
        if (low < 0) continue;
        char before[8];
        GetScoreText(cls, row, low, before, 6);
        if (!MarkColumn(cls, row, low, 'L', change)) {
            ++*unmarked;
            continue;
        }
        const int high = ChooseColumn(cls.student(row), columns, count, false, grade_values);
        if (high >= 0 && !MarkColumn(cls, row, high, 'H', change)) {
            SetScoreText(cls, row, low, before, change);
            ++*unmarked;
        }
    }
}

} // namespace

int DropEligibility(const ClassData& cls, short eligible[24]) {
    int any = SelectColumnsWithScores(cls, eligible);
    if (any < 0) return -1;
    any = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        if (cls.record().columns[i].drop != 1) eligible[i] = 0;
        if (eligible[i]) any = 1;
    }
    return any;
}

int CellTakesDropMark(const char* text) {
    if (!text) return 0;
    int blanks = LeadingBlanks(text);
    if (blanks >= 2) return 1;
    return blanks == 1 && text[1] != '=';
}

int MakeRoomForDropMark(char* text) {
    if (CellTakesDropMark(text)) return 1;
    int length = static_cast<int>(std::strlen(text));
    while (length > 0 && text[length - 1] == ' ')
        --length;
    if (length >= kCellWidth) return 0;
    char aligned[kCellWidth + 1];
    std::snprintf(aligned, sizeof aligned, "%*.*s", kCellWidth, length, text);
    if (!CellTakesDropMark(aligned)) return 0;
    std::memcpy(text, aligned, sizeof aligned);
    return 1;
}

int PutDropMark(char* text, char mark) {
    if (!CellTakesDropMark(text)) return 0;
    int blanks = LeadingBlanks(text);
    if (blanks >= 2) {
        text[blanks - 2] = mark;
        text[blanks - 1] = '=';
    } else {
        text[0] = mark;
    }
    return 1;
}

int RemoveDropMark(char* text) {
    if (!text) return 0;
    char* p = text + LeadingBlanks(text);
    if (*p != 'H' && *p != 'L') return 0;
    *p = ' ';
    if (p[1] == '=') p[1] = ' ';
    return 1;
}

int UndropAll(ClassData& cls, Change* change) {
    BeginChange(change, ChangeKind::drop_scores);
    if (!cls.has_table()) return -1;
    for (int row = 0; row < cls.count(); ++row) {
        for (int i = 0; i < kColumnCount; ++i) {
            const char* text = cls.student(row).scores[i];
            const char first = text[LeadingBlanks(text)];
            if (first != 'H' && first != 'L') continue; // nothing to take out
            char cell[8];
            GetScoreText(cls, row, i, cell, 6);
            RemoveDropMark(cell);
            SetScoreText(cls, row, i, cell, change);
        }
    }
    return 1;
}

namespace {

enum class DropWay { lowest, next_lowest, high_and_low };

// The drop commands' one shape: the eligible columns, the marks taken out
// first unless the next lowest is added, then each student marked; how many
// students kept every score in *unmarked.
int Drop(ClassData& cls, DropWay way, int* unmarked, Change* change) {
    BeginChange(change, ChangeKind::drop_scores);
    short eligible[kColumnCount];
    int count = 0;
    if (unmarked) *unmarked = 0;
    if (DropEligibility(cls, eligible) < 0) return -1;
    if (way != DropWay::next_lowest) UndropAll(cls, change);
    if (way == DropWay::high_and_low)
        MarkHighAndLow(cls, eligible, &count, change);
    else
        MarkEveryStudent(cls, eligible, 'L', &count, change);
    if (unmarked) *unmarked = count;
    return 1;
}

} // namespace

int DropLowScores(ClassData& cls, int* unmarked, Change* change) {
    return Drop(cls, DropWay::lowest, unmarked, change);
}

int DropNextLowest(ClassData& cls, int* unmarked, Change* change) {
    return Drop(cls, DropWay::next_lowest, unmarked, change);
}

int DropHighAndLow(ClassData& cls, int* unmarked, Change* change) {
    return Drop(cls, DropWay::high_and_low, unmarked, change);
}
