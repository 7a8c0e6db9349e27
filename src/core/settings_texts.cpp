/*
 * Turns class settings into the short texts of dialog cells and takes edited texts back into the
 * record. Reading formats each real number with FormatRealCell; storing formats the old value
 * again in the same way to tell an untouched cell from an edited one, so both sides must use the
 * same width. Columns and grade values are stored through PutColumn and SetGradeValue, which
 * receive the caller's change.
 */
#include "core/settings_texts.h"

#include "core/score_cell.h"
#include "core/class_record.h"
#include "core/class_data_internal.h"

#include <cstdio>
#include <cstring>

namespace {

// Copies text into dest (size places) without its trailing blanks.
void CopyTrimmed(char* dest, int size, const char* text) {
    // The cut to size - 1 comes before the blanks are taken off, so a text cut just after a blank
    // still ends without one.
    int n = static_cast<int>(strnlen(text, static_cast<std::size_t>(size - 1)));
    while (n > 0 && text[n - 1] == ' ')
        --n;
    std::memcpy(dest, text, static_cast<std::size_t>(n));
    dest[n] = '\0';
}

// The value a cell text stands for: the old value when the text does not
// read or merely shows the old value, else the value read.
double ValueFromCell(const char* text, double old) {
    char shown[32];
    FormatRealCell(old, kRealCellWidth, shown);
    char trimmed[32];
    CopyTrimmed(trimmed, sizeof trimmed, text);
    const char* start = trimmed;
    while (*start == ' ')
        ++start;
    // A weight of 33.3333 is shown as "33.33"; reading that back would store 33.33, so an equal
    // text returns the old value with all its digits.
    if (std::strcmp(start, shown) == 0) return old;
    double value;
    return ReadRealCell(text, &value) ? value : old;
}

} // namespace

int FormatRealCell(double value, int width, char* out) {
    if (width < 1) width = 1;
    if (width > 31) width = 31;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    // At width 5, 66.6667 is too long as "%g" and fits with two decimals as "66.67". 1234567 has
    // seven digits even without decimals, so the second loop goes down to one significant digit,
    // "1e+06".
    for (int prec = 6; prec >= 0 && static_cast<int>(std::strlen(buf)) > width; --prec)
        std::snprintf(buf, sizeof buf, "%.*f", prec, value);
    for (int prec = 6; prec >= 1 && static_cast<int>(std::strlen(buf)) > width; --prec)
        std::snprintf(buf, sizeof buf, "%.*g", prec, value);
    buf[width] = '\0';
    std::memcpy(out, buf, std::strlen(buf) + 1);
    return static_cast<int>(std::strlen(out));
}

int ReadRealCell(const char* text, double* value) {
    return ReadScoreDouble(text, value);
}

const char* DropText(short drop) {
    return drop != 0 ? "Yes" : "No";
}

short DropFromText(const char* text) {
    return text && text[0] == 'Y' ? 1 : 0;
}

int GetColumnRow(const ClassData& cls, int column, ColumnRowTexts* out) {
    if (column < 0 || column >= kColumnCount || !out) return -1;
    const ScoreColumn& c = cls.record().columns[column];
    std::snprintf(out->number, sizeof out->number, "%2d", column + 1);
    std::snprintf(out->title, sizeof out->title, "%s", c.title);
    std::snprintf(out->date, sizeof out->date, "%s", c.date);
    std::snprintf(out->type, sizeof out->type, "%s", c.type);
    std::snprintf(out->drop, sizeof out->drop, "%s", DropText(c.drop));
    FormatRealCell(c.points, kRealCellWidth, out->points);
    FormatRealCell(c.weight, kRealCellWidth, out->weight);
    return 1;
}

int PutColumnRow(ClassData& cls, int column, const ColumnRowTexts& row, Change* change) {
    if (column < 0 || column >= kColumnCount) return -1;
    // Starts from a copy of the stored column, so a setting the row has no text for stays as it
    // was; row.number is not read.
    ScoreColumn c = cls.record().columns[column];
    CopyTrimmed(c.title, sizeof c.title, row.title);
    CopyTrimmed(c.date, sizeof c.date, row.date);
    CopyTrimmed(c.type, sizeof c.type, row.type);
    c.drop = DropFromText(row.drop);
    c.points = ValueFromCell(row.points, c.points);
    c.weight = ValueFromCell(row.weight, c.weight);
    return PutColumn(cls, column, c, change);
}

int SetLetterColumnPoints(ClassData& cls, Change* change) {
    BeginChange(change, ChangeKind::set_column);
    int changed = 0;
    double top = TopGradeValue(cls);
    for (int k = 0; k < kColumnCount; ++k) {
        ScoreColumn c = cls.record().columns[k];
        if (c.type[0] != 'L') continue;
        // Only a column whose points differ is counted, but every "L" column is stored again, all
        // under the one change begun above.
        if (c.points != top) ++changed;
        c.points = top;
        PutColumn(cls, k, c, change);
    }
    return changed;
}

const char* TopGradeChoiceText(short top) {
    return top == 1 ? "A+" : "A ";
}

short TopGradeFromChoice(const char* text) {
    return text && text[0] != '\0' && text[1] == '+' ? 1 : 0;
}

int GetGradeValueText(const ClassData& cls, int index, char* out, int size) {
    if (!out || size <= 0) return -1;
    // Emptied before the index is checked, so that a bad index leaves an empty text.
    out[0] = '\0';
    if (index < 0 || index >= kGradeCount) return -1;
    char buf[32];
    FormatRealCell(cls.record().grades.values[index], kRealCellWidth, buf);
    std::snprintf(out, static_cast<std::size_t>(size), "%s", buf);
    return 1;
}

int PutGradeValueText(ClassData& cls, int index, const char* text, Change* change) {
    if (index < 0 || index >= kGradeCount || !text) return -1;
    const float v = cls.record().grades.values[index];
    return SetGradeValue(cls, index, static_cast<float>(ValueFromCell(text, v)), change);
}

int SelectedColumns(const short selection[24], int columns[24]) {
    int n = 0;
    // Only a flag of exactly 1 selects; the places of columns[] from n on are not written.
    for (int i = 0; i < kColumnCount; ++i)
        if (selection[i] == 1) columns[n++] = i;
    return n;
}

int TickCellIsMarked(const char* text) {
    if (!text) return 0;
    for (const char* p = text; *p; ++p)
        if (*p != ' ') return 1;
    return 0;
}

void ApplyColumnTicks(short selection[24], const int columns[], const int ticked[], int count) {
    // ticked[i] belongs to columns[i]; a column number outside 0..23 is passed over.
    for (int i = 0; i < count; ++i)
        if (columns[i] >= 0 && columns[i] < kColumnCount) selection[columns[i]] = ticked[i] ? 1 : 0;
}
