// The dialogs of the averaging commands: the Averaging Method dialog, which
// edits the description of the 24 score columns and chooses the method, and
// Select Score Columns, which lets the user untick columns before Average of...
#pragma once

class ClassData; // core/class_data.h

// Averaging Method. Letter columns get the top grade value as their points
// as soon as the dialog opens (this stays even when it is cancelled). On
// Accept every column takes its row (title, date, type, drop, points,
// weight) and the class takes the chosen method; averages are not computed.
// 1 when accepted, 0 when left without accepting (Cancel, or the form left
// with code 0), -1 when it could not be built (out-of-memory warning shown).
int AveragingMethodDialog(ClassData& cls);

// Select Score Columns for the columns whose flag is 1, every row ticked at
// first. On Accept each listed column's flag becomes 1 when its row is
// ticked, 0 when not; 1. 0 when cancelled (flags unchanged), or when no flag
// is 1 (status-line alert "No Scores!"). -1 when it could not be built.
int SelectScoreColumnsDialog(const ClassData& cls, short selection[24]);
