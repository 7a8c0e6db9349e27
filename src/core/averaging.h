// Averages: every student's average computed from the score cells of the
// selected columns by the class's averaging method, and written as text into
// the student's average field.
//
// Methods (class record's method):
//   0 Weighted Average         percent, "%6.2f"; total points 100
//   1 Total Points             points of the student's possible total, "%6.1f";
//                              total points = the largest possible total
//   2 Normalized Total Points  percent, "%6.1f"; total points 100
//   3 Gradepoint Average       grade points, "%6.3f";
//                              total points = the top grade value
// A method code outside 0..3 is averaged as Total Points.
//
// An average always fits its six characters, never cut: a value beyond what
// its format writes in six is capped at that end, for every method and both
// signs: "%6.2f" from -99.99 to 999.99, "%6.1f" from -999.9 to 9999.9,
// "%6.3f" from -9.999 to 99.999.
//
// How a cell counts (columns 0 to 23 in order, selected ones only): a cell
// that reads (score_cell.h) counts with its value. One that does not read:
// holding "*" anywhere makes the average "     *"; else a capital "H" or "L"
// leaves the column out (not counted, not possible); else "X"/"x" excuses it
// (not counted, still possible); else (blank, junk) the average is "   err".
// An average that is not a finite number (sums beyond the reals' range, as
// from cells 1e39 and -1e39) is "   err" too.
// The first cell that gives "     *" or "   err" decides; marks are looked for
// only when a cell does not read, so "85*" counts 85.
//
// Arithmetic: the sums of a run are 32-bit reals; each term is formed from
// the 64-bit points and weights and rounded into its sum. The average is the
// 32-bit quotient of the two sums, scaled by 100.0, the top grade value or
// the possible total.
#pragma once

#include "core/class_data.h"

struct Change;
struct Report;

// Averages every student over the columns whose selection flag
// (the class record's selection) is 1, with the class's method, and sets the class's
// total points. Returns 1 when it ran to the end; 0 when it stopped, with
// what it tells in report (null: dropped):
//   - no column selected: status-line alert "No Scores!", nothing changes;
//   - methods 0 and 3, a selected column's full marks below 0.01: message box
//     "Total points too low on score N." (N = column number 1..24, the
//     message's one value) as soon as
//     the first student whose cells all read is reached; no average changes
//     (a class is never left with some averages new and some old, whoever
//     runs it: the full-screen command and the batch --average agree), and
//     the total points stay.
// -1 when there is no student table (nothing changes, no message).
// Leaves the averages-out-of-date mark alone: the command clears it.
// The averages (and the total points) are stored through StoreAverages.
int RunAveraging(ClassData& cls, Report* report, Change* change = nullptr);

// Compute average: selects every column that holds a score
// (SelectColumnsWithScores into the class's selection), then RunAveraging.
// Returns what RunAveraging returned.
int ComputeAverages(ClassData& cls, Report* report, Change* change = nullptr);

// The name of a method as the Averaging Method dialog shows it:
// " Weighted Average", " Total Points", " Normalized Total Points ",
// " Gradepoint Average"; " Total Points" for any other code.
const char* AveragingMethodText(int method);

// The method code of a dialog text, from its second character: "G" 3, "N" 2,
// "T" 1, "W" 0, anything else 1.
short AveragingMethodFromText(const char* text);
