// The state of the spreadsheet view and the student data box, held by the
// Session (ui/session.h): plain data, the windows as opaque handles. The
// sheet (src/sheet) builds, fills, stores and runs them.
#pragma once
#include "core/student_table.h"
#include "ui/grid_state.h"

#include <string>

class ClassData;
struct Field;
struct Session;
struct Window;

// What the cells of one window remember between keys and fields. The window
// that holds the cells keeps it as its user data (window_set_user), so that
// the cells' types and the window's special-key function reach it.
struct CellMemory {
    bool last_key_enter = false; // the last key the sheet read was Enter
    char last_grade[5] = {};     // the text the last grade cell was left with
    // The text a score cell held when it was entered: a cell left unchanged
    // keeps its text, whatever its first character.
    std::string score_on_entry;
    // The student data box: its cells may be edited whatever the field
    // access level.
    bool unlocked = false;
    // The class the cells edit: the score cells mark it changed, and its
    // field access level says what may be edited.
    ClassData* cls = nullptr;
    // The owner, for the window's special-key function (the view's hot keys
    // store their command in it).
    Session* session = nullptr;
    // Called when the cursor leaves one of the window's cells (after the
    // cell's own exit): the view and the data box put the cell into the
    // class there and close it as a step of the undo history and the change
    // journal, before the screen shows the move. Null: nothing is done.
    void (*cell_left)(Window* window, Field* field) = nullptr;
};

struct GridView {
    Window* window = nullptr;
    int marked_row = -1; // the row whose marker field shows the marker
    // The cursor is put on the name column by the first fill after the
    // window is built (before it the list has no rows to put it on).
    bool start_on_name = false;
    // While the view is filled from the table or stored into it, its cells
    // left on the way are not put into the class one by one.
    bool filling = false;
    CellMemory cells; // the window's user data
};

struct StudentDataBox {
    StudentRecord record{}; // the copy shown; the window's fields edit it
    Window* window = nullptr;
    char note_flag = 0; // '*' when the record has a note, else ' '
    short box_open = 0;
    int row = -1; // the student table row shown (-1: none)
    CellMemory cells; // the window's user data
};

struct ViewState {
    GridState grid;
    GridView view;
    StudentDataBox box;
    // Counted for the tests: how often the view was stored into the student
    // table, and how often the cell being edited was finished for it.
    int stores = 0;
    int finishes = 0;
};
