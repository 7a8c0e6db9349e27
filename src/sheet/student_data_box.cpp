#include "sheet/student_data_box.h"

#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "screen/list.h"
#include "sheet/grid_view.h"
#include "sheet/sheet_cells.h"
#include "ui/choice_field.h"
#include "ui/command_list.h"
#include "ui/dialog_keys.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"
#include "ui/session.h"
#include "ui/undo_history.h"

#include <cstdio>
#include <vector>

namespace {

enum {
    BF_NAME = 0,
    BF_SECTION = 1,
    BF_ID = 2,
    BF_NOTE = 3,
    BF_AVERAGE = 4,
    BF_GRADE = 5,
    BF_SCORE_1 = 6,
    BF_DONE = 30,
    BF_NEXT = 31,
    BF_PREV = 32,
    BF_CANCEL = 33,
};
// What a run of the window ends with.
enum {
    R_DONE = BF_DONE + 1,
    R_NEXT = BF_NEXT + 1,
    R_PREV = BF_PREV + 1,
    R_CANCEL = BF_CANCEL + 1,
    R_PGDN = 102,
    R_PGUP = 103,
    R_AVERAGES = 104,
    R_DISTRIBUTIONS = 105,
    R_EDIT_NOTE = 106,
    R_VIEW_NOTE = 107,
    R_QUIT = 108,
    R_UNDO = 109,
    R_REDO = 110,
};

const char kBoxText[] =
    "   Name:@[28, ]Sec:\n   ID:@[30, ]( )Note\n\n   Aver:@[12, ]Grade:\n\n      "
    "┌──────┬──────┬──────┬──────┬──────┬"
    "──────┐\n 1- 6 │      │      │      │      │      │      │\n      "
    "├──────┼──────┼──────┼──────┼──────┼"
    "──────┤\n 7-12 │      │      │      │      │      │      │\n      "
    "├──────┼──────┼──────┼──────┼──────┼"
    "──────┤\n13-18 │      │      │      │      │      │      │\n      "
    "├──────┼──────┼──────┼──────┼──────┼"
    "──────┤\n19-24 │      │      │      │      │      │      │\n      "
    "└──────┴──────┴──────┴──────┴──────┴"
    "──────┘";

// Enter in a field goes right, or back to the row's first field.
void enter_moves(Window* w) {
    if (form_move_dir(w, DIR_RIGHT)) return;
    while (form_move_dir(w, DIR_LEFT)) {
    }
}

// What the box does for a command key of its own (the list of commands,
// ui/commands.def): the box ends its run with this result and carries the
// command out on its student. 0 for a command it does not know.
int result_of(Command command) {
    switch (command) {
    case Command::SaveAndQuit:
        return R_QUIT;
    case Command::Distributions:
        return R_DISTRIBUTIONS;
    case Command::ComputeAverage:
        return R_AVERAGES;
    case Command::ViewStudentNote:
        return R_VIEW_NOTE;
    case Command::EditStudentNote:
        return R_EDIT_NOTE;
    case Command::Undo:
        return R_UNDO;
    case Command::Redo:
        return R_REDO;
    default:
        return 0;
    }
}

int box_keys(Window* w, KeyCode key) {
    const KeyMatch m = FindKey(KeyContext::DataBox, key, KeyState{});
    if (m.info && result_of(m.info->command)) {
        form_exit(w, result_of(m.info->command));
        return 1;
    }
    bool on_button = field_is_button(form_get_field(w, form_current_field(w)));
    switch (key) {
    case KEY_ENTER:
        if (on_button) return 0;
        enter_moves(w);
        return 1;
    case KEY_UP:
    case KEY_CTRL_UP:
        form_move_dir(w, DIR_UP);
        return 1;
    case KEY_DOWN:
    case KEY_CTRL_DOWN:
        form_move_dir(w, DIR_DOWN);
        return 1;
    case KEY_TAB:
    case KEY_CTRL_RIGHT:
        form_move_dir(w, DIR_RIGHT);
        return 1;
    case KEY_SHIFT_TAB:
    case KEY_CTRL_LEFT:
        form_move_dir(w, DIR_LEFT);
        return 1;
    case KEY_ESC:
        form_goto_named(w, "Dbutt");
        return 1;
    case KEY_CTRL_ENTER:
        key_push(KEY_ENTER);
        form_goto_named(w, "Dbutt");
        return 1;
    case KEY_PGUP:
        form_exit(w, R_PGUP);
        return 1;
    case KEY_PGDN:
        form_exit(w, R_PGDN);
        return 1;
    default:
        return MinimalDialogKeys(w, key);
    }
}

// The cursor leaves a cell of the box: the record goes into the class and the
// cell is one step of the undo history (and so of the change journal) before
// the screen shows the move.
void on_cell_left(Window* w, Field* f) {
    const CellMemory* m = static_cast<const CellMemory*>(window_user(w));
    if (!m || !m->session) return;
    Session& s = *m->session;
    StudentDataBox& box = s.view.box;
    if (w != box.window || box.row < 0 || box.row >= StudentCount(s.cls) ||
        form_was_abandoned(w))
        return;
    StoreFieldRecord(w, f);
    PutRecord(s.cls, box.row, box.record);
    CloseCellSteps(s);
}

Window* build_window(Session& s, StudentDataBox& box, ClassData& cls) {
    StudentRecord& r = box.record;
    std::vector<ScreenLine> lines = {
        {kBoxText},
        {"@p[0,9]@f[@[25,#]]", r.name, &text_cell},
        {"@p[0,41]@f[##]", r.section, &text_cell},
        {"@p[1,9]@f[@[25,#]]", r.id, &text_cell},
        {"@p[1,37]@fp[#]", &box.note_flag, &ftype_char},
        {"@p[3,9]@fp[######]", r.average, &ftype_string},
        {"@p[3,27]@f[##]", r.grade, &text_cell},
    };
    char score_lines[kScoreColumns][24];
    for (int k = 0; k < kScoreColumns; ++k) {
        std::snprintf(score_lines[k], sizeof score_lines[k], "@p[%d,%d]@f[######]", 6 + 2 * (k / 6),
                      7 + 7 * (k % 6));
        lines.push_back({score_lines[k], r.scores[k], &score_cell});
    }
    lines.push_back({"@p[15, 3]@f{Dbutt}[  Done  ]", nullptr, &ftype_button});
    lines.push_back({"@p[15,15]@f{Nbutt}[  Next  ]", nullptr, &ftype_button});
    lines.push_back({"@p[15,27]@f{Pbutt}[  Prev  ]", nullptr, &ftype_button});
    lines.push_back({"@p[15,39]@f{Cbutt}[ Cancel ]", nullptr, &ftype_button});
    Window* w = form_from_lines(lines.data(), static_cast<int>(lines.size()),
                                FurnitureDialogLook(3, 20, 16, 50));
    if (!w) return nullptr;
    for (int f = BF_DONE; f <= BF_CANCEL; ++f)
        field_set_colours(w, f, ColourTable[CR_BUTTON], ColourTable[CR_BUTTON_CURRENT]);
    window_set_special(w, box_keys);
    box.cells.unlocked = true;
    box.cells.cls = &cls;
    box.cells.session = &s;
    box.cells.cell_left = on_cell_left;
    window_set_user(w, &box.cells);
    return w;
}

// The view's cursor one row up or down, with the box's student.
void move_view_cursor(Session& s, int delta) {
    if (Window* g = s.view.view.window) list_move(g, delta);
}

} // namespace

int OpenStudentDataBox(Session& s, int row) {
    StudentDataBox& box = s.view.box;
    int count = StudentCount(s.cls);
    if (count < 1) return 1;
    if (row < 0 || row >= count) row = 0;
    box.box_open = 1;
    box.row = -1;
    box.window = build_window(s, box, s.cls);
    if (!box.window) {
        ShowMemoryWarning();
        box.box_open = 0;
        return 1;
    }
    Window* w = box.window;
    // The view's store before the box opened: its cells are steps of their own.
    CloseCellSteps(s);
    for (bool open = true; open;) {
        const int students = StudentCount(s.cls);
        if (row >= students) row = students - 1; // an undo took students out
        GetRecord(s.cls, row, &box.record);
        box.row = row;
        // Cancel gives the student back as shown, the cells already left
        // (each a step) included: the giving back is a step of its own.
        const StudentRecord shown = box.record;
        box.note_flag = box.record.note_slot ? '*' : ' ';
        for (int f = BF_NAME; f < BF_DONE; ++f)
            form_reload_field(w, f);
        window_paint(w);
        int result = form_run(w);
        if (result == R_CANCEL) {
            PutRecord(s.cls, row, shown);
            CloseCellSteps(s);
            FillGrid(s);
            break;
        }
        PutRecord(s.cls, row, box.record);
        CloseCellSteps(s); // each cell the box changed is one step
        FillGrid(s);
        // A command run on the box's student is a step of its own.
        auto run = [&](Command command) {
            RunCommandOnRow(s, CodeOf(command), row);
            CloseCommandStep(s, CodeOf(command));
        };
        switch (result) {
        case R_DONE:
            open = false;
            break;
        case R_NEXT:
        case R_PGDN:
            if (row < StudentCount(s.cls) - 1) {
                ++row;
                move_view_cursor(s, 1);
            }
            break;
        case R_PREV:
        case R_PGUP:
            if (row > 0) {
                --row;
                move_view_cursor(s, -1);
            }
            break;
        case R_AVERAGES:
            RunCommand(s, CodeOf(Command::ComputeAverage));
            CloseCommandStep(s, CodeOf(Command::ComputeAverage));
            break;
        case R_UNDO:
        case R_REDO:
            RunCommand(s, CodeOf(result == R_UNDO ? Command::Undo : Command::Redo));
            FillGrid(s);
            break;
        case R_DISTRIBUTIONS:
            run(Command::Distributions);
            break;
        case R_EDIT_NOTE:
            run(Command::EditStudentNote);
            break;
        case R_VIEW_NOTE:
            run(Command::ViewStudentNote);
            break;
        case R_QUIT:
            key_push(KEY_ALT_Q);
            open = false;
            break;
        default:
            break;
        }
    }
    window_close(w);
    box.window = nullptr;
    box.row = -1;
    box.box_open = 0;
    return 1;
}

// The dispatcher stored the view before.
int StudentDataCommand(Session& s) {
    int row = 0;
    CurrentStudentRow(s, &row);
    return OpenStudentDataBox(s, row);
}
