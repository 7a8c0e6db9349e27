/*
 * Sets up a new score column and hands it to the entry window. EnterScores finds the columns in
 * use, proposes the first free one and repeats the column dialog until its texts parse and name an
 * unused column. NormaliseScore brings a typed score into the fixed six-character cell form.
 */
#include "sheet/score_entry.h"

#include "core/class_record.h"
#include "core/student_table.h"
#include "sheet/column_dialog.h"
#include "sheet/entry_window.h"
#include "sheet/grid_view.h"
#include "system/text_helpers.h"
#include "ui/messages.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool only_blanks(const char* p) {
    while (*p == ' ')
        ++p;
    return *p == '\0';
}

// A whole number, blanks allowed around it.
bool read_whole(const char* text, long* out) {
    // strtol leaves errno alone on success, so it is cleared first; afterwards a nonzero value
    // shows an overflow. "12 " is accepted, "12a" and an empty text are not.
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || errno != 0 || !only_blanks(end)) return false;
    *out = v;
    return true;
}

// A finite real number, blanks allowed around it.
bool read_real(const char* text, double* out) {
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // The finite test turns away "inf", "nan" and numbers too large for a double.
    if (end == text || !std::isfinite(v) || !only_blanks(end)) return false;
    *out = v;
    return true;
}

void set_number_text(char* out, int size, int number) {
    std::snprintf(out, static_cast<std::size_t>(size), "%d", number);
}

} // namespace

// Right-aligns at most six characters; out must hold 7 bytes. An unsigned letter grade leaves the
// last place blank, so "A" becomes "    A " and lines up with "    A-". A null text gives six
// blanks.
void NormaliseScore(const char* text, int type, char* out) {
    std::string t(text ? text : "");
    if (t.size() > 6) t.resize(6);
    // Trailing blanks go before the sign test, so that "A- " still counts as signed.
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    bool sign = !t.empty() && (t.back() == '+' || t.back() == '-');
    if (type == ENTRY_LETTER && !sign)
        std::snprintf(out, 7, "%5.5s ", t.c_str());
    else
        std::snprintf(out, 7, "%6s", t.c_str());
}

// A column counts as used once one student has content in it, and the scan of that column stops
// there. Without students all columns are free. One entry past the last column is cleared too, so
// flags needs kColumnCount + 1 places.
void ColumnUseTable(const ClassData& cls, short flags[25]) {
    int count = StudentCount(cls);
    for (int k = 0; k < kColumnCount; ++k) {
        flags[k] = 0;
        for (int i = 0; i < count && !flags[k]; ++i) {
            char cell[8];
            GetScoreText(cls, i, k, cell, 7);
            if (TextHasContent(cell)) flags[k] = 1;
        }
    }
    flags[kColumnCount] = 0;
}

// The dispatcher stored the view before and refills it after.
int EnterScores(Session& session, int type) {
    ClassData& cls = session.cls;
    ColumnDialogValues v;
    ScoreColumn& c = v.column;
    std::memset(&c, 0, sizeof c);
    std::snprintf(c.type, sizeof c.type, "%s", type == ENTRY_LETTER ? "Let" : "Num");
    c.points = 100.0;
    c.weight = 1.0;
    c.drop = 0;
    static_assert(sizeof c.date >= 9, "DateText writes 8 characters and the end");
    DateText(c.date);
    std::snprintf(v.points, sizeof v.points, "100");
    std::snprintf(v.weight, sizeof v.weight, "1");

    short used[25];
    ColumnUseTable(cls, used);
    int first_free = 0;
    while (first_free < kColumnCount && used[first_free])
        ++first_free;
    if (first_free == kColumnCount) {
        ShowMessage("All columns are full!");
        return 0;
    }
    // Columns are numbered from 1 for the user and from 0 in the table: with indexes 0 and 1 in
    // use, the dialog proposes 3.
    const int default_number = first_free + 1;
    set_number_text(v.number, sizeof v.number, default_number);

    // The values live outside the loop, so a rejected entry goes back to the dialog with them.
    // Leaving the dialog ends the command with 0.
    for (;;) {
        if (ColumnDialog(type, &v) != 1) return 0;
        long number = 0;
        // This range check must come before the number is used as an index into the use table
        // below.
        if (!read_whole(v.number, &number) || number < 1 || number > kColumnCount) {
            ShowMessage("Invalid column number.");
            continue;
        }
        if (type != ENTRY_LETTER && !read_real(v.points, &c.points)) {
            ShowMessage("Points must be a number.");
            continue;
        }
        if (!read_real(v.weight, &c.weight)) {
            ShowMessage("Weight must be a number.");
            continue;
        }
        if (used[number - 1]) {
            ShowMessage("Column already filled.");
            set_number_text(v.number, sizeof v.number, default_number);
            continue;
        }
        int index = static_cast<int>(number) - 1;
        // The window puts the settings and the scores into the class.
        return EntryWindow(session, index, type, v.aid, c) == 1 ? 1 : 0;
    }
}

int EnterNumericalScores(Session& s) {
    return EnterScores(s, ENTRY_NUMERICAL);
}

int EnterLetterScores(Session& s) {
    return EnterScores(s, ENTRY_LETTER);
}
