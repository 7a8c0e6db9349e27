// Class statistics: the pages of the distribution screen (one for the
// averages, one per score column that holds scores), each with the mean,
// population standard deviation and median of the values in percent of full
// marks, their counts and a bar chart, and the Z scores that replace the
// averages by standard scores.
//
// A page takes one value per student: a value that does not read counts in
// "Error"; one above full marks counts in "Error" and is not used; every other
// value is used (zero and negative ones included) and counts in "Shown". The
// mean, deviation and median are all taken over the used values; the
// deviation in two passes with 64-bit sums, so that equal values give 0
// exactly. Used values at or below 0 also count in "Error" on numeric pages
// (they are drawn in no bar). "Total" is the number of students.
//
// The chart is drawn with the PC character set's bytes: 196 (horizontal
// line), 218, 194, 195, 197, 180 (corners and tees), 179 (vertical line) and
// the blocks 223 (upper half), 220 (lower half) and 219 (full).
#pragma once

#include "core/class_data.h"

struct Change;
struct Report;

constexpr int kAveragePage = 24;   // pages 0..23 are score columns 1..24
constexpr int kPageLineCount = 14; // lines 0..12 are shown and printed
constexpr int kPageLineSize = 80;

// The figures of one page, before they are written as text.
struct PageFigures {
    float full_marks; // F: what 100 percent stands for
    int letter;       // 1 on a letter column page (13 bars), else 0 (20 bars)
    int used;         // n, shown as "Shown"
    int unreadable;   // cells or averages that do not read
    int over;         // values above F, not used
    int zeros;        // used values at or below 0 (numeric pages; 0 on letter pages)
    int error;        // "Error": unreadable + over (+ zeros on numeric pages)
    int total;        // "Total": n + over + unreadable, one for every student
    float mean;       // of the n used values
    float std_dev;    // of the n used values, population form
    float median;     // of the n used values
    int bar_count;    // 20 or 13
    int bars[20];     // drawn heights in half rows, after reduction and scaling
    int scale;        // w: the scale lines read 12w, 10w, .. 2w
};

// Which columns have a page: has_page[i] = 1 when some student's cell i holds
// a character other than a blank. 1 when some column has one, 0 when none,
// -1 when there is no student table.
int DistributionPages(const ClassData& cls, short has_page[24]);

// Next: from the average page to the first column page, from a column page to
// the next one, after the last back to the average page. Prev the other way.
int NextPage(int page, const short has_page[24]);
int PrevPage(int page, const short has_page[24]);

// The figures of page 0..24 from the table and the class record. 1, or -1 for
// a page out of range or no student table.
int ComputePageFigures(const ClassData& cls, int page, PageFigures* out);

// Writes the 13 lines of a page into lines[0..12] (line 13 is left empty).
// student: a row of the student table whose name and score are shown on lines
// 0 and 1, or -1 for none. A score that reads as a real x is shown as
// x * 100 / F with "%6.2f", any other text as it stands. 1, or -1 for a page
// out of range, a bad student row or no student table (lines untouched).
int ComputeDistributionPage(const ClassData& cls, int page, int student, char lines[14][80]);

// Replaces every average by its standard score (x - mean) / deviation with
// "%6.3f", over the averages that read as reals (scanf "%lf"); an average that
// does not read becomes "     *" when it holds an asterisk, else "   err".
// 1 when done; -1 with one beep (tone 1500, 1 tick) in report and nothing
// changed when no average reads or their variance is below 0.001, or there
// is no table.
// The averages are stored through StoreAverages.
int ZScores(ClassData& cls, Report* report, Change* change = nullptr);
