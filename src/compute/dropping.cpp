/*
 * Drops scores by writing H or L into the blanks in front of them, so the score stays in its cell
 * and the mark can be taken out again. DropEligibility picks the columns, ChooseColumn compares
 * one student's scores as fractions of full marks, and PutDropMark marks the one chosen. Cells
 * already marked are passed over, which lets one pass build on another. The commands differ in
 * whether they clear old marks first and in which passes they run.
 */
#include "compute/dropping.h"

#include "compute/score_cell.h"
#include "data/class_record.h"
#include "data/student_table.h"

#include <cstring>

namespace {

bool HaveTable() {
    const StudentTable& table = TheStudentTable();
    return table.count >= 1 && table.records;
}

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

// columns must have room for 24 entries. The floor of 0.001 keeps a column worth 0 points from
// causing a division by zero.
int DropColumns(const short eligible[24], DropColumn* columns) {
    const double top = TopGradeValue();
    int n = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        if (eligible[i] != 1) continue;
        const int numeric = ColumnIsNumeric(i);
        const double points = numeric ? TheClass().columns[i].points : top;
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
            // 18 of 25 points is 0.72 and 40 of 50 is 0.8, so the 18 counts as the lower score. On
            // a tie the earlier column stays chosen.
            fraction = static_cast<float>(value / columns[k].divisor);
        } else if (TextHasChar(text, 'H') || TextHasChar(text, 'L')) {
            continue; // already marked
        } else if (TextHasDoubleX(text)) {
            // Far below ordinary fractions, so XX goes first among the lowest. It has to be tested
            // before the single X, which it also contains.
            fraction = -200.0f;
        } else if (TextHasChar(text, 'X') || TextHasChar(text, 'x')) {
            continue; // excused, never dropped
        } else {
            // This also gives up a candidate found in an earlier column. A blank cell in a numeric
            // column ends here too.
            return -1; // a cell that cannot be read: no mark for this student
        }
        // A cell that cannot take a mark is passed over (tested only for a
        // better candidate, the rarer case).
        if ((lowest ? fraction < best : fraction > best) && CellTakesDropMark(text)) {
            best = fraction;
            chosen = i;
        }
    }
    return chosen;
}

// Mark 'L' picks the lowest fraction, any other mark the highest; a call adds at most one mark per
// student.
void MarkEveryStudent(const short eligible[24], char mark) {
    const StudentTable& table = TheStudentTable();
    DropColumn columns[kColumnCount];
    const int count = DropColumns(eligible, columns);
    const float* grade_values = TheClass().grades.values;
    for (int row = 0; row < table.count; ++row) {
        int column = ChooseColumn(*table.records[row], columns, count, mark == 'L', grade_values);
        if (column < 0) continue;
        char cell[8];
        GetScoreText(row, column, cell, 6);
        if (PutDropMark(cell, mark)) SetScoreText(row, column, cell);
    }
}

} // namespace

int DropEligibility(short eligible[24]) {
    int any = SelectColumnsWithScores(eligible);
    if (any < 0) return -1;
    // A column can hold scores and still not allow dropping, so the answer is worked out anew.
    any = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        if (TheClass().columns[i].drop != 1) eligible[i] = 0;
        if (eligible[i]) any = 1;
    }
    return any;
}

// Two blanks have room for the mark and '=', one blank for the mark alone; "100.00" has none and
// cannot be marked.
int CellTakesDropMark(const char* text) {
    if (!text) return 0;
    int blanks = LeadingBlanks(text);
    if (blanks >= 2) return 1;
    return blanks == 1 && text[1] != '=';
}

int PutDropMark(char* text, char mark) {
    if (!CellTakesDropMark(text)) return 0;
    int blanks = LeadingBlanks(text);
    if (blanks >= 2) {
        // The length stays the same: "   100" becomes " L=100", while " 98.75" takes the other
        // branch and becomes "L98.75".
        text[blanks - 2] = mark;
        text[blanks - 1] = '=';
    } else {
        text[0] = mark;
    }
    return 1;
}

// Undoes PutDropMark in place, so " L=100" is "   100" again; the short form "L98.75" has no '='
// to clear.
int RemoveDropMark(char* text) {
    if (!text) return 0;
    char* p = text + LeadingBlanks(text);
    if (*p != 'H' && *p != 'L') return 0;
    *p = ' ';
    if (p[1] == '=') p[1] = ' ';
    return 1;
}

int UndropAll() {
    if (!HaveTable()) return -1;
    const StudentTable& table = TheStudentTable();
    for (int row = 0; row < table.count; ++row) {
        for (int i = 0; i < kColumnCount; ++i) {
            const char* text = table.records[row]->scores[i];
            const char first = text[LeadingBlanks(text)];
            if (first != 'H' && first != 'L') continue; // nothing to take out
            char cell[8];
            GetScoreText(row, i, cell, 6);
            RemoveDropMark(cell);
            SetScoreText(row, i, cell);
        }
    }
    return 1;
}

// Old marks go first; otherwise ChooseColumn would skip those cells and mark the next lowest
// instead.
int DropLowScores() {
    short eligible[kColumnCount];
    if (DropEligibility(eligible) < 0) return -1;
    UndropAll();
    MarkEveryStudent(eligible, 'L');
    return 1;
}

// Earlier marks stay, so with scores of 60, 70 and 90 percent a first call marks the 60 and a
// second the 70.
int DropNextLowest() {
    short eligible[kColumnCount];
    if (DropEligibility(eligible) < 0) return -1;
    MarkEveryStudent(eligible, 'L');
    return 1;
}

// The second pass skips the cell just marked L, so a student's only score does not get both marks.
int DropHighAndLow() {
    short eligible[kColumnCount];
    if (DropEligibility(eligible) < 0) return -1;
    UndropAll();
    MarkEveryStudent(eligible, 'L');
    MarkEveryStudent(eligible, 'H');
    return 1;
}
