// The Enter Scores column dialog, in its numerical and letter forms: title,
// date, drop flag, points (numerical only), weight, column number and the
// entry aid (the adder mode, or quick letters).
#pragma once
#include "core/class_record.h"

enum : int { ENTRY_NUMERICAL = 0, ENTRY_LETTER = 1 };

// The values the dialog edits in place, kept between its runs: the column
// description's title and date, and the texts of the number fields.
struct ColumnDialogValues {
    ScoreColumn column;
    char points[6]; // numerical form only
    char weight[5];
    char number[4]; // the column number, 1-based
    int aid = 0;    // 1: automatic adder / quick letters
};

// Runs the dialog once. 0 when it ended on Cancel; 1 otherwise, with the
// drop flag and the entry aid set from the choice fields (which show "No",
// and "Grey +" or "Yes", whenever the dialog opens). -1 when it could not be
// built (the out-of-memory warning has been shown).
int ColumnDialog(int type, ColumnDialogValues* values);
