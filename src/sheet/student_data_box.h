// The student data box: one student whole on one screen (name, ID, section,
// note flag, average, grade and all 24 score cells), edited in place, with
// Done, Next, Prev and Cancel, and the averages, the student's distribution
// pages and the student's note reached without leaving it. While it is open
// the field locks do not apply.
// Its state is the Session's (ui/view_state.h, StudentDataBox).
#pragma once
#include "ui/session.h"

// Opens the box on a student table row (the view's cursor row) and runs it
// until Done, Cancel or Alt-Q; the view must have been stored into the table
// before. Returns 1 (also when the window could not be built: the
// out-of-memory warning has then been shown).
int OpenStudentDataBox(Session& session, int row);
// Command 800: the box for the student under the view's cursor.
int StudentDataCommand(Session& session);
