// What the tests read and do in the class that the program never needs: the
// class's values read straight, the drop commands without their count of
// unmarked students. Linked only into the test programs (the program holds
// none of it: tests/check_test_seams.sh).
#pragma once

class ClassData;

// The grade value of an index 0..12; 0 for another index.
float GetGradeValue(const ClassData& cls, int index);
// The class's grade value of an index 0..12.
float LetterGradeValue(const ClassData& cls, int index);
// The scores-changed mark.
int ScoresChanged(const ClassData& cls);
// Reads a cell by its column's kind: a number in a numeric column, in a letter
// column the grade value of its letter (an A+ keeps the A+ value). 1 and the
// value, 0 when the cell does not read.
int ReadCellValue(const ClassData& cls, const char* text, int numeric, float* value);
// The count of students into *count; 1, or -1 when there is no table (or no
// count to fill).
int StudentCount(const ClassData& cls, int* count);
// The drop commands (core/dropping.h) without the count of unmarked students.
int DropLowScores(ClassData& cls);
int DropNextLowest(ClassData& cls);
int DropHighAndLow(ClassData& cls);
