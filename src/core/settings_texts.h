// The class settings as texts: what the grade dialogs show in their cells
// (score column descriptions, grade values, the top grade, the columns to
// average) and how the texts the user leaves there go back into the class
// record. Nothing here shows a screen.
#pragma once

#include "core/class_data.h"

struct Change;

// Characters of the real-number cells (points, weights, grade values).
constexpr int kRealCellWidth = 5;

// The tick of a ticked row in the column selection (PC character set).
constexpr char kTickMark = '\xFB';

// The choices of the dialogs' choice fields, comma-separated.
inline constexpr char kMethodChoices[] = " Total Points            , Normalized Total Points , "
                                         "Weighted Average        , Gradepoint Average      ";
inline constexpr char kTypeChoices[] = "Let,Num";
inline constexpr char kDropChoices[] = "Yes,No";
inline constexpr char kTopGradeChoices[] = "A ,A+";

// One row of the score column list, each text terminated.
struct ColumnRowTexts {
    char number[4]; // the column number 1..24 written with "%2d"
    char title[13];
    char date[9];
    char type[4]; // the type as stored ("Num", "Let")
    char drop[4]; // "Yes" or "No"
    char points[kRealCellWidth + 1];
    char weight[kRealCellWidth + 1];
};

// A real number in at most width characters (width 1..31): "%g" when it fits,
// else fewer decimals, else fewer significant digits; the text is cut to
// width only when nothing fits. Returns the length written; out needs
// width + 1 places.
int FormatRealCell(double value, int width, char* out);

// Reads a cell as a real number (leading blanks skipped, the number ends at
// the first character that cannot belong to it). 1 and the value, or 0.
int ReadRealCell(const char* text, double* value);

// "Yes" when the drop flag is not 0, else "No".
const char* DropText(short drop);
// 1 when the text begins with "Y", else 0.
short DropFromText(const char* text);

// The texts of column 0..23 from the class record. 1, or -1 for a bad column.
int GetColumnRow(const ClassData& cls, int column, ColumnRowTexts* out);
// Stores a row into column 0..23: title and date with their trailing blanks
// taken off, the type text, drop 1 when the drop text begins with "Y". Points
// and weight are read from their texts; a text that does not read leaves the
// value as it was, and so does a text equal to the one GetColumnRow gives for
// the value (so that a value shown shortened is not cut by looking at it).
// 1, or -1 for a bad column.
int PutColumnRow(ClassData& cls, int column, const ColumnRowTexts& row, Change* change = nullptr);

// Gives every column whose type begins with "L" the top grade value as its
// points; any other type (such as a hand-edited "Xyz", whose cells are still
// read as letters) keeps its points. Returns the number of columns changed.
int SetLetterColumnPoints(ClassData& cls, Change* change = nullptr);

// The top grade as the choice shows it: "A+" for 1, "A " otherwise; and back:
// 1 when the second character is "+", else 0.
const char* TopGradeChoiceText(short top);
short TopGradeFromChoice(const char* text);

// Grade value 0..12 as a cell text (kRealCellWidth characters at most).
// 1, or -1 for a bad index (out empty).
int GetGradeValueText(const ClassData& cls, int index, char* out, int size);
// Stores a cell text as grade value 0..12, under the same rules as points:
// a text that does not read, or that shows the value unchanged, leaves it.
// 1, or -1 for a bad index.
int PutGradeValueText(ClassData& cls, int index, const char* text, Change* change = nullptr);

// The columns whose flag is 1, in column order, into columns[]. Returns how
// many there are.
int SelectedColumns(const short selection[24], int columns[24]);
// 1 when a tick cell holds anything but blanks.
int TickCellIsMarked(const char* text);
// Sets the flag of each listed column: 1 when its row is ticked, 0 when not.
// Flags of columns not listed are left as they are.
void ApplyColumnTicks(short selection[24], const int columns[], const int ticked[], int count);
