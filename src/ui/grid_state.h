// The settings of the spreadsheet view that the rest of the program reads and
// the gradebook file keeps, apart from the view's window. The Session holds
// them (ui/session.h).
#pragma once

#include "core/class_record.h"

// The view's own state; the layout a class opens in is the class record's
// default_layout.
struct GridState {
    short current_layout = LAYOUT_ROSTER;
    short first_score_column = 0; // 0 to 23: the column in the left-most score field
    short show_names = 1;         // 0: the name column shows IDs
    char header[86] = {};
};
