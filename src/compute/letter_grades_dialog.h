// The Letter Grades dialog: the 13 grade values of the class's letter-grade
// table and the choice of "A " or "A+" as the top grade.
#pragma once

class ClassData; // core/class_data.h

// On Accept the values left in the list become the table's grade values (a
// cell that does not hold a number keeps its value) and the top grade is
// "A+" when the choice shows it; Cancel, or the form left with code 0,
// changes nothing. Averages are not recomputed. 1, also when nothing was
// accepted; -1 when the dialog could not be built (out-of-memory warning).
int LetterGradesDialog(ClassData& cls);
