// The student data box: one student whole on one screen (name, ID, section,
// note flag, average, grade and all 24 score cells), edited in place, with
// Done, Next, Prev and Cancel, and the averages, the student's distribution
// pages and the student's note reached without leaving it. While it is open
// the field locks do not apply.
#pragma once
#include "sheet/sheet_cells.h"
#include "core/student_table.h"

struct Window;

struct StudentDataBox {
    StudentRecord record{}; // the copy shown; the window's fields edit it
    Window* window = nullptr;
    char note_flag = 0; // '*' when the record has a note, else ' '
    short box_open = 0;
    CellMemory cells; // the window's user data
};

StudentDataBox& TheStudentDataBox();

// Opens the box on a student table row (the view's cursor row) and runs it
// until Done, Cancel or Alt-Q. Returns 1 (also when the window could not be
// built: the out-of-memory warning has then been shown).
int OpenStudentDataBox(int row);
// Command 800: the box for the student under the view's cursor.
int StudentDataCommand();
