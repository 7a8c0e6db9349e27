/*
 * Lets the user type several students into numbered rows and hands back those with a name or an
 * ID. The rows live in a list window bound into a form as its first field, with two buttons after
 * it. list_keys moves between cells and sends the form move requests when the focus should leave
 * the list. Typed text stays in the list while the form is rerun, so a declined cancel loses
 * nothing, and cells are copied out only after Accept.
 */
#include "sheet/add_students_dialog.h"

#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "sheet/dialog_list.h"
#include "system/text_helpers.h"
#include "ui/dialog_keys.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"

#include <cstdio>
#include <string>

namespace {

// Form field numbers, in the order of the form's lines; the heading line has no field and takes no
// number. form_run returns the number plus 1, so Accept gives 2, Cancel 3 and Esc 0.
enum { AF_LIST = 0, AF_ACCEPT = 1, AF_CANCEL = 2 };
enum { RF_NUMBER = 0, RF_NAME = 1, RF_ID = 2, RF_SECTION = 3 };

// Columns stand in the order of the RF_ numbers. The lengths 25, 25 and 2 match the AddedStudent
// arrays less their terminators.
const ScreenLine kRow[] = {
    {"@p[0,0]@fp[####]", nullptr, &ftype_string},
    {"@p[0,5]@fw19[@[25,#]]", nullptr, &ftype_string},
    {"@p[0,25]@fw19[@[25,#]]", nullptr, &ftype_string},
    {"@p[0,45]@f[##]", nullptr, &ftype_string},
};

constexpr int kPageRows = 6;

// The target is clamped before the move: from row 3 a delta of -6 gives -3, then 0, so the list
// moves by -3.
void move_rows(Window* list, int delta) {
    int row = list_current_row(list);
    int target = row + delta;
    int last = list_row_count(list) - 1;
    if (target < 0) target = 0;
    if (target > last) target = last;
    if (target != row) list_move(list, target - row);
}

int list_keys(Window* list, KeyCode key) {
    int field = form_current_field(list);
    int row = list_current_row(list);
    switch (key) {
    case KEY_TAB:
    case KEY_CTRL_RIGHT:
        if (field < RF_SECTION) list_goto(list, row, field + 1);
        return 1;
    case KEY_SHIFT_TAB:
    case KEY_CTRL_LEFT:
        if (field > RF_NAME)
            list_goto(list, row, field - 1);
        else
            list_request(list, KEY_MOVE_PREV);
        return 1;
    case KEY_ENTER:
        if (field < RF_SECTION)
            list_goto(list, row, field + 1);
        else if (row < list_row_count(list) - 1)
            list_goto(list, row + 1, RF_NAME);
        else
            list_request(list, KEY_MOVE_DOWN);
        return 1;
    case KEY_PGUP:
        move_rows(list, -kPageRows);
        return 1;
    case KEY_PGDN:
        move_rows(list, kPageRows);
        return 1;
    case KEY_ESC:
        list_request(list, KEY_MOVE_NEXT);
        return 1;
    case KEY_CTRL_ENTER:
        // The key is put back so that it can be read again after the list is left, when
        // dialog_keys accepts with it.
        key_push(KEY_CTRL_ENTER);
        list_request(list, KEY_MOVE_NEXT);
        return 1;
    case KEY_UP:
    case KEY_CTRL_UP:
        // Nothing stands above the list: on its first row the focus stays.
        return row == 0 ? 1 : 0;
    default:
        return 0; // Down: the list's own move, leaving at the last row
    }
}

// Ctrl-Enter accepts; Esc leaves the dialog (nothing is added).
int dialog_keys(Window* w, KeyCode key) {
    if (key == KEY_CTRL_ENTER) return DialogKeys(w, key);
    return MinimalDialogKeys(w, key);
}

void copy_cell(Window* list, int row, int field, char* out, int size) {
    std::snprintf(out, static_cast<std::size_t>(size), "%s", list_cell(list, row, field).c_str());
}

// 1 when some row holds a name, an ID or a section.
bool anything_typed(Window* list, int rows) {
    // RF_NUMBER is left out because the dialog fills it itself; "  1)" would make every row count
    // as typed.
    for (int i = 0; i < rows && i < list_row_count(list); ++i)
        for (int f : {RF_NAME, RF_ID, RF_SECTION})
            if (!TextIsBlank(list_cell(list, i, f).c_str())) return true;
    return false;
}

} // namespace

int AddStudentsDialog(int rows, AddedStudent* out, int* filled) {
    *filled = 0;
    if (rows < 1) return 0;
    Window* list = OpenDialogList(kRow, count_of(kRow), 7, 50, list_keys);
    if (!list) return -1;
    for (int i = 0; i < rows; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%3d)", i + 1);
        list_set_cell(list, i, RF_NUMBER, number);
    }
    list_goto(list, 0, RF_NAME);
    const ScreenLine lines[] = {
        {"      Name:@[16, ]ID number:@[9, ]Sec:"},
        {"@p[1,0]@f{select}b[]", nullptr, nullptr, nullptr, nullptr, window_bound(list)},
        {"@p[10,9]@f{doit_butt}[  Accept  ]", nullptr, &ftype_button},
        {"@p[10,28]@f[  Cancel  ]", nullptr, &ftype_button},
    };
    Window* form = form_holding_list(lines, count_of(lines), list,
                                     DialogLook(5, 15, 11, 52, "[ Add Students ]"));
    if (!form) {
        ShowMemoryWarning();
        return -1;
    }
    SetButtonColours(form, AF_ACCEPT);
    SetButtonColours(form, AF_CANCEL);
    window_set_special(form, dialog_keys);
    // Leaving without Accept throws the typed rows away: asked first.
    int code = 0;
    // Only Accept, an untouched list or a yes ends the loop; otherwise the same form is painted
    // and run again.
    for (;;) {
        window_paint(form);
        code = form_run(form);
        if (code == AF_ACCEPT + 1 || !anything_typed(list, rows)) break;
        if (AskYesNo("Cancel Operation?") == 1) break;
    }
    int result = 0;
    if (code == AF_ACCEPT + 1) {
        result = 1;
        for (int i = 0; i < rows && i < list_row_count(list); ++i) {
            AddedStudent s;
            copy_cell(list, i, RF_NAME, s.name, sizeof s.name);
            copy_cell(list, i, RF_ID, s.id, sizeof s.id);
            copy_cell(list, i, RF_SECTION, s.section, sizeof s.section);
            // A row holding just a section is dropped here, although anything_typed counts it.
            // *filled never exceeds i, so out needs no more than rows entries.
            if (TextIsBlank(s.name) && TextIsBlank(s.id)) continue;
            out[(*filled)++] = s;
        }
    }
    window_close(form);
    return result;
}
