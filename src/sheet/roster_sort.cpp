#include "sheet/roster_sort.h"

#include "core/letter_grades.h"
#include "core/score_cell.h"
#include "core/student_table.h"
#include "sheet/grid_view.h"
#include "ui/messages.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

unsigned folded(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// The first six characters of a cell or average, terminated.
void first_six(const char* text, char out[7]) {
    std::snprintf(out, 7, "%.6s", text ? text : "");
}

// A number read the standard way; a text that reads as "nan" counts as not
// a number, so that the order stays consistent.
bool reads_number(const char* text, float* value) {
    return ReadScoreReal(text, value) == 1 && !std::isnan(*value);
}

// Higher number first.
int descending(float a, float b) {
    return a > b ? -1 : a < b ? 1 : 0;
}

// A drop mark taken off a cell: the first non-blank H or L becomes a blank,
// and so does an "=" right after it.
void without_drop_mark(char cell[7]) {
    int i = 0;
    while (cell[i] == ' ')
        ++i;
    if (cell[i] != 'H' && cell[i] != 'L') return;
    cell[i] = ' ';
    if (cell[i + 1] == '=') cell[i + 1] = ' ';
}

// Where a cell that is not a number stands among the others: letter grades
// stand where a bare letter right-aligned in six places would ("     A"),
// in the order of their grade within one letter; other texts by their text.
int compare_non_numbers(const char* a, const char* b) {
    int ga = 0, gb = 0;
    bool grade_a = ReadLetterGrade(a, &ga) == 1;
    bool grade_b = ReadLetterGrade(b, &gb) == 1;
    static const char kLetters[] = "AAABBBCCCDDDF";
    char key_a[7], key_b[7];
    if (grade_a) std::snprintf(key_a, sizeof key_a, "     %c", kLetters[ga]);
    if (grade_b) std::snprintf(key_b, sizeof key_b, "     %c", kLetters[gb]);
    int c = CompareNoCase(grade_a ? key_a : a, grade_b ? key_b : b);
    if (c != 0) return c;
    if (grade_a && grade_b) return ga - gb;
    return 0;
}

// The dispatcher stored the view before and refills it after.
int sort_by(ClassData& cls, const RecordCompare& compare) {
    return SortRecords(cls, compare) == 1 ? 1 : 0;
}

int show_ids(const Session& s) {
    return s.view.grid.show_names ? 0 : 1;
}

// What a record sorts by, read once per sort: whether its text reads as a
// number and the number; otherwise the text it is ordered by among the
// texts (a letter grade by its bare letter, then its grade).
struct SortKey {
    bool number = false;
    float value = 0;
    const char* text = nullptr; // an average's own text
    char cell[7] = {};          // a cell's first six characters, or its letter
    int grade = -1;             // a letter grade's index, -1 for another text
};

SortKey average_key(const StudentRecord& r) {
    SortKey k;
    char t[7];
    first_six(r.average, t);
    k.number = reads_number(t, &k.value);
    k.text = r.average;
    return k;
}

SortKey score_key(const StudentRecord& r, int column) {
    SortKey k;
    first_six(r.scores[column], k.cell);
    without_drop_mark(k.cell);
    k.number = reads_number(k.cell, &k.value);
    if (k.number) return k;
    int grade = 0;
    if (ReadLetterGrade(k.cell, &grade) == 1) {
        static const char kLetters[] = "AAABBBCCCDDDF";
        std::snprintf(k.cell, sizeof k.cell, "     %c", kLetters[grade]);
        k.grade = grade;
    }
    return k;
}

// The orders of CompareByAverage and CompareByScore, over keys.
int compare_average_keys(const SortKey& a, const SortKey& b) {
    if (a.number && b.number) return descending(a.value, b.value);
    if (!a.number && !b.number) return -CompareNoCase(a.text, b.text);
    return a.number ? 1 : -1;
}

int compare_score_keys(const SortKey& a, const SortKey& b) {
    if (a.number && b.number) return descending(a.value, b.value);
    if (a.number != b.number) return a.number ? 1 : -1;
    int c = CompareNoCase(a.cell, b.cell);
    if (c != 0) return c;
    if (a.grade >= 0 && b.grade >= 0) return a.grade - b.grade;
    return 0;
}

// Sorts by keys read once, one per row.
template <typename Read, typename Compare>
int sort_by_keys(ClassData& cls, Read read, Compare compare) {
    const int count = cls.count();
    if (count < 1) return 0;
    std::vector<SortKey> keys(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        keys[static_cast<std::size_t>(i)] = read(cls.student(i));
    return SortRecordsByRow(cls, [&keys, compare](int a, int b) {
               return compare(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
           }) == 1
               ? 1
               : 0;
}

} // namespace

int CompareNoCase(const char* a, const char* b) {
    const auto* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++p, ++q) {
        unsigned x = folded(*p), y = folded(*q);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

int CompareByName(const StudentRecord* a, const StudentRecord* b, int ids) {
    return ids ? CompareNoCase(a->id, b->id) : CompareNoCase(a->name, b->name);
}

int CompareBySection(const StudentRecord* a, const StudentRecord* b, int ids) {
    int c = CompareNoCase(a->section, b->section);
    return c != 0 ? c : CompareByName(a, b, ids);
}

int CompareByAverage(const StudentRecord* a, const StudentRecord* b) {
    char ta[7], tb[7];
    first_six(a->average, ta);
    first_six(b->average, tb);
    float x = 0, y = 0;
    bool ra = reads_number(ta, &x), rb = reads_number(tb, &y);
    if (ra && rb) return descending(x, y);
    if (!ra && !rb) return -CompareNoCase(a->average, b->average);
    return ra ? 1 : -1;
}

int CompareByScore(const StudentRecord* a, const StudentRecord* b, int column) {
    if (column < 0 || column >= kScoreColumns) return 0;
    char ta[7], tb[7];
    first_six(a->scores[column], ta);
    first_six(b->scores[column], tb);
    without_drop_mark(ta);
    without_drop_mark(tb);
    float x = 0, y = 0;
    bool ra = reads_number(ta, &x), rb = reads_number(tb, &y);
    if (ra && rb) return descending(x, y);
    if (!ra && !rb) return compare_non_numbers(ta, tb);
    return ra ? 1 : -1;
}

int Alphabetize(Session& s) {
    const int ids = show_ids(s);
    return sort_by(s.cls, [ids](const StudentRecord* a, const StudentRecord* b) {
        return CompareByName(a, b, ids);
    });
}

int GroupBySection(Session& s) {
    const int ids = show_ids(s);
    return sort_by(s.cls, [ids](const StudentRecord* a, const StudentRecord* b) {
        return CompareBySection(a, b, ids);
    });
}

int RankByAverage(Session& s) {
    return sort_by_keys(s.cls, average_key, compare_average_keys);
}

int SortByScoreColumn(ClassData& cls, int column) {
    if (column < 0 || column >= kScoreColumns) return 0;
    return sort_by_keys(
        cls, [column](const StudentRecord& r) { return score_key(r, column); },
        compare_score_keys);
}

int SortByScore(Session& s) {
    int column = 0;
    if (CurrentScoreColumn(s, &column) != 1) {
        StatusMessage("Cursor is not in a score column.", STATUS_ALERT);
        return 0;
    }
    return SortByScoreColumn(s.cls, column);
}
