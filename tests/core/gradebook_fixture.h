// A small class for the computation tests: a fresh student table with a given
// number of blank students and a new-class record, helpers to fill cells and
// columns, and the chart characters written as they look.
#pragma once

#include "core/class_data.h"
#include "core/class_record.h"
#include "core/student_table.h"
#include "core/report_log.h"
#include "core/class_edits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// A new class of `students` blank students, no column selected, no messages.
inline void NewClass(ClassData& cls, int students) {
    ASSERT_EQ(AllocateTable(cls, &Told()), 1);
    ResetClassRecord(cls);
    SetEverySelectionFlag(cls, 0);
    StudentRecord blank;
    ClearRecord(&blank);
    for (int i = 1; i < students; ++i)
        ASSERT_EQ(AppendRecord(cls, blank, &Told()), 1);
    ASSERT_EQ(StudentCount(cls), students);
    Told() = Report{};
}

// text right-aligned in six characters, as score entry stores a number.
inline std::string Right6(const std::string& text) {
    return text.size() >= 6 ? text : std::string(6 - text.size(), ' ') + text;
}

inline void Cell(ClassData& cls, int row, int column, const std::string& text) {
    ASSERT_EQ(SetScoreText(cls, row, column, text.c_str()), 1);
}

inline std::string CellText(ClassData& cls, int row, int column) {
    char buffer[8];
    GetScoreText(cls, row, column, buffer, 6);
    return buffer;
}

inline std::string Average(ClassData& cls, int row) {
    char buffer[8];
    GetAverageText(cls, row, buffer, sizeof buffer);
    return buffer;
}

inline void Column(ClassData& cls, int column, const char* type, double points, double weight = 1.0,
                   short drop = 1, const char* title = " ") {
    ScoreColumn c;
    GetColumn(cls, column, &c);
    std::snprintf(c.type, sizeof c.type, "%s", type);
    std::size_t n = std::strlen(title);
    if (n > sizeof c.title - 1) n = sizeof c.title - 1; // a title keeps 12 characters
    std::memcpy(c.title, title, n);
    c.title[n] = '\0';
    c.points = points;
    c.weight = weight;
    c.drop = drop;
    PutColumn(cls, column, c);
}

inline void SetName(ClassData& cls, int row, const char* name) {
    StudentRecord r;
    GetRecord(cls, row, &r);
    std::snprintf(r.name, sizeof r.name, "%s", name);
    PutRecord(cls, row, r);
}

inline void SetAverage(ClassData& cls, int row, const char* text) {
    ASSERT_EQ(SetAverageText(cls, row, text), 1);
}

// The chart as it looks: each box-drawing or block character of the text is
// replaced by its PC character set byte, every other character kept.
inline std::string Pc(const std::string& utf8) {
    static const struct {
        const char* glyph;
        char byte;
    } kGlyphs[] = {{"─", '\xC4'}, {"┌", '\xDA'}, {"┬", '\xC2'}, {"├", '\xC3'}, {"┼", '\xC5'},
                   {"┤", '\xB4'}, {"│", '\xB3'}, {"▀", '\xDF'}, {"▄", '\xDC'}, {"█", '\xDB'}};
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        bool found = false;
        for (const auto& g : kGlyphs) {
            std::size_t n = std::strlen(g.glyph);
            if (utf8.compare(i, n, g.glyph) == 0) {
                out += g.byte;
                i += n;
                found = true;
                break;
            }
        }
        if (!found) out += utf8[i++];
    }
    return out;
}
