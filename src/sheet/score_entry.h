// Enter scores: the guided way to fill a new score column. The column dialog
// describes the column, the entry window takes one score per student. The
// description goes into the class record as the window opens and each score
// into the student table as it is accepted, each a step of the undo history
// of its own; a confirmed Cancel takes them all back. Commands 601
// (numerical) and 602 (letter).
#pragma once

class ClassData;
struct Session;

// The stored six-character form of a cell text of at most six characters
// (out needs 7 places). Numerical: trailing blanks removed, right-aligned in
// six. Letter: trailing blanks removed; a text ending in "+" or "-"
// right-aligned in six, any other right-aligned in five with a blank after
// it ("A" becomes "    A ", "B-" "    B-", an empty text six blanks).
void NormaliseScore(const char* text, int type, char* out);

// flags[i] is 1 when some student's score cell i holds more than blanks
// (among its first 20 characters), else 0; flags[24] is 0.
void ColumnUseTable(const ClassData& cls, short flags[25]);

// type ENTRY_NUMERICAL or ENTRY_LETTER (column_dialog.h). 1 when a column
// was filled; 0 when nothing was stored (all columns full, or cancelled).
int EnterScores(Session& session, int type);
int EnterNumericalScores(Session& session);
int EnterLetterScores(Session& session);
