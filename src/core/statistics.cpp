#include "core/statistics.h"

#include "core/exact_math.h"
#include "core/letter_grades.h"
#include "core/score_cell.h"
#include "core/class_record.h"
#include "core/student_table.h"
#include "core/report.h"
#include "core/class_data_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// PC character set bytes of the chart.
constexpr char kHorizontal = '\xC4';
constexpr char kTopLeft = '\xDA';
constexpr char kTopTee = '\xC2';
constexpr char kLeftTee = '\xC3';
constexpr char kCross = '\xC5';
constexpr char kRightTee = '\xB4';
constexpr char kUpperHalf = '\xDF';
constexpr char kLowerHalf = '\xDC';
constexpr char kFullBlock = '\xDB';

// The first six characters of text, terminated: what an average field keeps.
void KeepAverage(char (&out)[7], const char* text) {
    const std::size_t n = strnlen(text, sizeof out - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// Appends count copies of c at line[*at].
void Repeat(char* line, int* at, char c, int count) {
    for (int i = 0; i < count; ++i)
        line[(*at)++] = c;
}

// A scale line: "   " corner, dashes, tee and the label in "%3d".
void ScaleLine(char* line, bool first, int dashes, int label) {
    int at = 0;
    Repeat(line, &at, ' ', 3);
    line[at++] = first ? kTopLeft : kLeftTee;
    Repeat(line, &at, kHorizontal, dashes);
    line[at++] = first ? kTopTee : kCross;
    std::snprintf(line + at, static_cast<std::size_t>(kPageLineSize - at), "%3d", label);
}

// The axis line: bars of `width` dashes between tees.
void AxisLine(char* line, int bar_count, int width) {
    int at = 0;
    Repeat(line, &at, ' ', 3);
    line[at++] = kLeftTee;
    for (int k = 0; k < bar_count; ++k) {
        Repeat(line, &at, kHorizontal, width);
        line[at++] = k + 1 < bar_count ? kTopTee : kRightTee;
    }
    Repeat(line, &at, ' ', 3);
    line[at] = '\0';
}

void WriteChart(const PageFigures& f, char lines[14][80]) {
    const int width = f.letter ? 3 : 2; // characters of one bar
    const int step = width + 1;         // bar k starts at 4 + step * k
    const int dashes = f.bar_count * step - 1;
    ScaleLine(lines[5], true, dashes, 12 * f.scale);
    for (int r = 1; r <= 5; ++r)
        ScaleLine(lines[5 + r], false, dashes, (12 - 2 * r) * f.scale);
    AxisLine(lines[11], f.bar_count, width);
    if (f.letter)
        std::strcpy(lines[12],
                    "   \xB3 F \xB3 -   D   + \xB3 -   C   + \xB3 -   B   + \xB3 -   A   + "
                    "\xB3   ");
    else
        std::strcpy(lines[12], "   0     10    20    30    40    50    60    70    80    90   100");

    for (int k = 0; k < f.bar_count; ++k) {
        const int b = f.bars[k];
        if (b <= 0) continue;
        const int at = 4 + step * k;
        std::memset(lines[11] + at, kUpperHalf, static_cast<std::size_t>(width));
        for (int r = 1; r <= 6; ++r) {
            if (b > 2 * r)
                std::memset(lines[11 - r] + at, kFullBlock, static_cast<std::size_t>(width));
            else if (b > 2 * r - 1)
                std::memset(lines[11 - r] + at, kLowerHalf, static_cast<std::size_t>(width));
        }
    }
}

// Full marks of a page: the class's total points on the average page (at
// least 0.01 in size); the top grade value for a column whose type begins
// with "L", else the column's points. (The cells of a column are read as
// numbers when its type begins with "N", else as letters.)
float PageFullMarks(const ClassData& cls, int page) {
    if (page == kAveragePage) {
        double total = cls.record().total_points;
        return std::fabs(total) < 0.01 ? 0.01f : static_cast<float>(total);
    }
    const ScoreColumn& column = cls.record().columns[page];
    return static_cast<float>(column.type[0] == 'L' ? TopGradeValue(cls) : column.points);
}

// Ascending, with values that are not numbers after all others, so that the
// order is a strict weak ordering whatever the cells hold.
bool Ascending(float a, float b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

// The student's value text for line 1: a real x becomes x * 100 / F.
void ScoreText(const ClassData& cls, int page, int student, float full, char* out, int size) {
    char text[8];
    if (page == kAveragePage)
        GetAverageText(cls, student, text, sizeof text);
    else
        GetScoreText(cls, student, page, text, 6);
    float x;
    if (ReadScoreReal(text, &x))
        std::snprintf(out, static_cast<std::size_t>(size), "%6.2f", x * 100.0f / full);
    else
        std::snprintf(out, static_cast<std::size_t>(size), "%s", text);
}

} // namespace

int DistributionPages(const ClassData& cls, short has_page[24]) {
    return SelectColumnsWithScores(cls, has_page);
}

int NextPage(int page, const short has_page[24]) {
    const int from = page == kAveragePage ? 0 : page + 1;
    for (int i = from; i < kColumnCount; ++i)
        if (has_page[i]) return i;
    return kAveragePage;
}

int PrevPage(int page, const short has_page[24]) {
    const int from = page == kAveragePage ? kColumnCount - 1 : page - 1;
    for (int i = from; i >= 0; --i)
        if (has_page[i]) return i;
    return kAveragePage;
}

int ComputePageFigures(const ClassData& data, int page, PageFigures* out) {
    if (page < 0 || page > kAveragePage || !out || !data.has_table()) return -1;
    const ClassRecord& cls = data.record();
    PageFigures f{};
    f.full_marks = PageFullMarks(data, page);
    f.letter = page != kAveragePage && !ColumnIsNumeric(data, page);
    f.bar_count = f.letter ? kGradeCount : 20;

    float values[kMaxStudents];
    int indices[kMaxStudents]; // letter pages: the grade index as read
    int n = 0;
    for (int row = 0; row < data.count() && n < kMaxStudents; ++row) {
        const StudentRecord* record = &data.student(row);
        float value;
        int index = 0;
        int read;
        if (page == kAveragePage) {
            read = ReadScoreReal(record->average, &value);
        } else if (!f.letter) {
            read = ReadScoreReal(record->scores[page], &value);
        } else {
            read = ReadLetterGrade(record->scores[page], &index);
            if (read) {
                // With "A " as top grade an A+ counts with the A value.
                int valued = (index == GRADE_A_PLUS && cls.grades.top_grade != 1) ? GRADE_A : index;
                value = cls.grades.values[valued];
            }
        }
        if (!read) {
            ++f.unreadable;
        } else if (value > f.full_marks) {
            ++f.over;
        } else {
            values[n] = value;
            indices[n] = index;
            ++n;
        }
    }

    float divisor = f.full_marks / 100.0f;
    if (divisor < 0.001f) divisor = 0.001f;
    for (int i = 0; i < n; ++i)
        values[i] /= divisor;

    // Bars first, from the values in table order (the letter bars need the
    // index that belongs to each value).
    if (f.letter) {
        for (int i = 0; i < n; ++i)
            ++f.bars[12 - indices[i]];
    } else {
        for (int i = 0; i < n; ++i) {
            const float v = values[i];
            if (v >= 0.0001f && v < 100.0001f)
                ++f.bars[std::min(19, static_cast<int>(ExactFloor((v - 0.0001f) / 5.0f)))];
        }
    }
    int largest = 0;
    for (int k = 0; k < f.bar_count; ++k) {
        if (f.bars[k] > 1) --f.bars[k];
        largest = std::max(largest, f.bars[k]);
    }
    f.scale = 1;
    if (largest > 12) {
        f.scale = largest / 12 + 1;
        for (int k = 0; k < f.bar_count; ++k)
            if (f.bars[k] != 0) f.bars[k] = f.bars[k] / f.scale + 1;
    }

    std::sort(values, values + n, Ascending);
    for (int i = 0; i < n; ++i)
        if (!f.letter && values[i] <= 0.0f) ++f.zeros;
    if (n > 0) {
        // Mean, deviation and median all over the used values. The deviation
        // is taken in two passes in 64 bits, so that equal values give 0.
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += values[i];
        const double mean = sum / n;
        double squares = 0.0;
        for (int i = 0; i < n; ++i) {
            const double d = values[i] - mean;
            squares += d * d;
        }
        f.mean = static_cast<float>(mean);
        f.std_dev = static_cast<float>(ExactSqrt(squares / n));
        f.median =
            (n % 2 == 1) ? values[n / 2] : (values[(n - 1) / 2] + values[(n + 1) / 2]) / 2.0f;
    }
    f.used = n;
    f.error = f.unreadable + f.over + f.zeros;
    f.total = n + f.over + f.unreadable; // every student whose value was taken
    *out = f;
    return 1;
}

int ComputeDistributionPage(const ClassData& cls, int page, int student, char lines[14][80]) {
    if (!lines || !cls.has_table()) return -1;
    if (student != -1 && (student < 0 || student >= cls.count())) return -1;
    PageFigures f;
    if (ComputePageFigures(cls, page, &f) != 1) return -1;
    for (int i = 0; i < kPageLineCount; ++i)
        std::memset(lines[i], 0, kPageLineSize);

    char name[26] = "";
    char score[32] = "";
    if (student >= 0) {
        GetNameText(cls, student, name, sizeof name);
        ScoreText(cls, page, student, f.full_marks, score, sizeof score);
    }
    constexpr std::size_t kSize = kPageLineSize;
    if (page == kAveragePage) {
        if (student >= 0) {
            std::snprintf(lines[0], kSize, "     Normalized Average       %s", name);
            std::snprintf(lines[1], kSize, "                              Score: %s", score);
        } else {
            std::snprintf(lines[0], kSize, "     Normalized Average");
            std::snprintf(lines[1], kSize, " ");
        }
    } else {
        // The title without its leading blanks, filled with blanks to 12.
        const char* title = cls.record().columns[page].title;
        while (*title == ' ')
            ++title;
        char padded[13];
        std::snprintf(padded, sizeof padded, "%-12.12s", title);
        if (student >= 0) {
            std::snprintf(lines[0], kSize, "     %12s            %s", padded, name);
            std::snprintf(lines[1], kSize, "     Column:%3d               Score: %s", page + 1,
                          score);
        } else {
            std::snprintf(lines[0], kSize, "     %12s              ", padded);
            std::snprintf(lines[1], kSize, "     Column:%3d                        ", page + 1);
        }
    }
    std::snprintf(lines[2], kSize, "     Average: %6.2f          Shown: %3d", f.mean, f.used);
    std::snprintf(lines[3], kSize, "     Std dev: %6.2f          Error: %3d", f.std_dev, f.error);
    std::snprintf(lines[4], kSize, "     Median:  %6.2f          Total: %3d", f.median, f.total);
    WriteChart(f, lines);
    return 1;
}

int ZScores(ClassData& cls, Report* report, Change* change) {
    BeginChange(change, ChangeKind::store_averages);
    const int count = cls.has_table() ? cls.count() : 0;
    double sum = 0.0;
    double squares = 0.0;
    int n = 0;
    for (int row = 0; row < count; ++row) {
        double x;
        if (ReadScoreDouble(cls.student(row).average, &x)) {
            sum += x;
            squares += x * x;
            ++n;
        }
    }
    if (n == 0) {
        if (report) report->Beep(1500, 1);
        return -1;
    }
    const double mean = sum / n;
    const double variance = squares / n - mean * mean;
    if (variance < 0.001) {
        if (report) report->Beep(1500, 1);
        return -1;
    }
    const double deviation = ExactSqrt(variance);
    char scores[kMaxStudents][7];
    for (int row = 0; row < count; ++row) {
        const char* average = cls.student(row).average;
        double x;
        char text[16];
        if (ReadScoreDouble(average, &x))
            std::snprintf(text, sizeof text, "%6.3f", (x - mean) / deviation);
        else
            std::snprintf(text, sizeof text, "%s",
                          TextHasChar(average, '*') ? kAverageStar : kAverageError);
        KeepAverage(scores[row], text);
    }
    return StoreAverages(cls, scores, count, nullptr, change);
}
