// The spreadsheet view: the program's main screen, a list editor with one row
// per student in two layouts (spreadsheet and roster). The view holds its own
// copy of the texts; the student table stays the master: FillGrid copies the
// table into the view, StoreGrid copies the view back.
#pragma once
// Its state is the Session's view (ui/view_state.h).
#include "sheet/sheet_cells.h"
#include "ui/session.h"

// Field positions in a spreadsheet-layout row.
enum : int {
    GF_LINE_NUM = 0,
    GF_AVER = 1,
    GF_GRADE = 2,
    GF_ROW_ARROW = 3,
    GF_NOTE_FLAG = 4,
    GF_NAME = 5,
    GF_SEC = 6,
    GF_TEST_1 = 7,
    GF_TEST_6 = 12,
};
// Field positions in a roster-layout row.
enum : int { RF_NAME = 0, RF_SEC = 1 };

// Builds the window of the default layout. 1, or -1 after the out-of-memory warning.
int OpenGridView(Session& session);
void CloseGridView(Session& session);
// Command 310: the other layout.
int ChangeLayout(Session& session);
int FillGrid(Session& session);
// Edits the view until a command key or a menu request ends it (the command
// is left in session.pending_command). 0 when the quit flag is set, else 1.
int EditGrid(Session& session);
// Finishes the cell being edited and copies the view into the student
// table (each counted in session.view). 0 when there is no student table,
// else 1.
int StoreGrid(Session& session);
// Commands 701 to 704: delta -6, -1, +1, +6. 0 (also in the roster layout, where nothing happens).
int ScrollScoreColumns(Session& session, int delta);
// Command 306 (the dispatcher refills the view after it).
int ExchangeNameId(Session& session);
// The row under the view's cursor: CurrentStudentRow (ui/session.h).
// 1 and the score column under the cursor; 0 in the roster layout; -1 elsewhere.
int CurrentScoreColumn(const Session& session, int* column);
// The header of the spreadsheet layout for the visible columns.
void FormatGridHeader(const GridState& grid, char* out, int size);
