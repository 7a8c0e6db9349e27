/*
 * Runs two forms that each hold a list: one edits the settings of the score columns and the
 * averaging method, the other lets columns be unticked. Both take the same path: build the list,
 * fill its rows from the class, open the form around it, run it, and read the rows back unless it
 * was cancelled. The list must exist before the form lines, which bind to it, and must be read
 * before the form is closed, which closes it too. The key handlers return 1 for a key they have
 * dealt with and 0 to leave it to the list.
 */
#include "compute/list_dialog.h"
#include "compute/averaging_dialog.h"

#include "core/averaging.h"
#include "compute/prompt_cells.h"
#include "core/settings_texts.h"
#include "core/class_record.h"
#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "screen/list.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"
#include "ui/dialog_keys.h"

#include <cstdio>
#include <string>

namespace {

const char kListPrompt[] = " Press ESC when done.";
const char kMethodPrompt[] = "Space Bar for options";

// ---- Averaging Method

enum { MF_LIST = 0, MF_METHOD = 1, MF_ACCEPT = 2, MF_CANCEL = 3 };
// Cells are addressed by these numbers, so they must follow the order of the entries in
// kColumnRow.
enum { CF_NUMBER = 0, CF_TITLE, CF_DATE, CF_TYPE, CF_DROP, CF_POINTS, CF_WEIGHT };

const ScreenLine kColumnRow[] = {
    {"@p[0,0]@fp[###]", nullptr, &ftype_string},
    {"@p[0,4]@f[ @[12,#] ]", nullptr, &list_title_cell},
    {"@p[0,19]@f[@[8,#]]", nullptr, &list_text_cell},
    {"@p[0,28]@fd2[ ### ]", nullptr, &list_choice_cell, kTypeChoices, nullptr},
    {"@p[0,34]@fd2[ ### ]", nullptr, &list_choice_cell, kDropChoices, nullptr},
    {"@p[0,40]@f[ ##### ]", nullptr, &list_text_cell},
    {"@p[0,48]@f[ ##### ]", nullptr, &list_text_cell},
};

// Hands the list's keys on to the form: leave it with a move request and,
// for Ctrl-Enter, have the form see the key again so that it accepts.
int LeaveForForm(Window* list, KeyCode key) {
    list_request(list, KEY_MOVE_NEXT);
    if (key == KEY_CTRL_ENTER) key_push(KEY_CTRL_ENTER);
    return 1;
}

// form_move_dir gives 0 when the row has no further field in that direction, which is how the two
// ends of a row are noticed.
int ColumnListKeys(Window* list, KeyCode key) {
    int row = list_current_row(list);
    int last = list_row_count(list) - 1;
    switch (key) {
    case KEY_TAB:
    case KEY_CTRL_RIGHT:
        form_move_dir(list, DIR_RIGHT);
        return 1;
    case KEY_SHIFT_TAB:
    case KEY_CTRL_LEFT:
        // Shift-Tab in the leftmost field leaves the list backwards, while Ctrl-Left stays where
        // it is.
        if (!form_move_dir(list, DIR_LEFT) && key == KEY_SHIFT_TAB)
            list_request(list, KEY_MOVE_PREV);
        return 1;
    case KEY_ENTER:
        // Enter walks along the row and then to the title of the next one. In a list of 24 rows,
        // row 22 leads on to row 23, and row 23 leaves the list for the next form field.
        if (form_move_dir(list, DIR_RIGHT)) return 1;
        if (row < last)
            list_goto(list, row + 1, CF_TITLE);
        else
            list_request(list, KEY_MOVE_NEXT);
        return 1;
    case KEY_ESC:
    case KEY_CTRL_ENTER:
        return LeaveForForm(list, key);
    default:
        return 0; // arrows and pages: the list's own moves
    }
}

// List row i stands for score column i; StoreColumnRows relies on this when it writes the rows
// back.
void FillColumnRows(const ClassData& cls, Window* list) {
    for (int i = 0; i < kColumnCount; ++i) {
        ColumnRowTexts r;
        GetColumnRow(cls, i, &r);
        list_set_cell(list, i, CF_NUMBER, r.number);
        list_set_cell(list, i, CF_TITLE, r.title);
        list_set_cell(list, i, CF_DATE, r.date);
        list_set_cell(list, i, CF_TYPE, r.type);
        list_set_cell(list, i, CF_DROP, r.drop);
        list_set_cell(list, i, CF_POINTS, r.points);
        list_set_cell(list, i, CF_WEIGHT, r.weight);
    }
}

// The text is cut to size - 1 characters and terminated, so a long cell cannot run past the fixed
// arrays of the row.
void CellInto(Window* list, int row, int field, char* dest, int size) {
    std::string t = list_cell(list, row, field);
    std::snprintf(dest, static_cast<std::size_t>(size), "%s", t.c_str());
}

// Each row starts from the column's present texts, so the number, which is not read back from the
// list, reaches PutColumnRow as it was. Columns for which the list has no row are left alone.
void StoreColumnRows(ClassData& cls, Window* list) {
    for (int i = 0; i < kColumnCount && i < list_row_count(list); ++i) {
        ColumnRowTexts r;
        GetColumnRow(cls, i, &r);
        CellInto(list, i, CF_TITLE, r.title, sizeof r.title);
        CellInto(list, i, CF_DATE, r.date, sizeof r.date);
        CellInto(list, i, CF_TYPE, r.type, sizeof r.type);
        CellInto(list, i, CF_DROP, r.drop, sizeof r.drop);
        CellInto(list, i, CF_POINTS, r.points, sizeof r.points);
        CellInto(list, i, CF_WEIGHT, r.weight, sizeof r.weight);
        PutColumnRow(cls, i, r);
    }
}

// A list window for a dialog, or null after the out-of-memory warning.
Window* OpenList(const ScreenLine* row, int fields, int visible, SpecialKeyFn keys) {
    Window* list = list_from_lines(row, fields, visible, keys);
    if (!list) ShowMemoryWarning();
    return list;
}

// ---- Select Score Columns

enum { SF_LIST = 0, SF_ACCEPT = 1, SF_CANCEL = 2 };
enum { TF_MARK = 0, TF_NUMBER, TF_TITLE, TF_DATE };

const ScreenLine kSelectRow[] = {
    {"@p[0,1]@f[ # ]", nullptr, &list_text_cell},
    {"@p[0,5]@fp[###]", nullptr, &ftype_string},
    {"@p[0,9]@fp[ @[12,#] ]", nullptr, &ftype_string},
    {"@p[0,24]@fp[ @[8,#] ]", nullptr, &ftype_string},
};

int SelectListKeys(Window* list, KeyCode key) {
    int row = list_current_row(list);
    switch (key) {
    case KEY_ENTER:
    case KEY_SPACE: {
        const char tick[2] = {kTickMark, '\0'};
        int marked = TickCellIsMarked(list_cell(list, row, TF_MARK).c_str());
        list_set_cell(list, row, TF_MARK, marked ? " " : tick);
        // The cursor goes down after each change, so repeated Enter runs through the rows,
        // flipping every mark it passes; on the last row it leaves the list.
        if (row < list_row_count(list) - 1)
            list_move(list, 1);
        else
            list_request(list, KEY_MOVE_NEXT);
        return 1;
    }
    case KEY_UP:
    case KEY_DOWN:
    case KEY_CTRL_UP:
    case KEY_CTRL_DOWN:
    case KEY_PGUP:
    case KEY_PGDN:
        return 0;
    case KEY_ESC:
    case KEY_CTRL_ENTER:
        return LeaveForForm(list, key);
    default:
        // The mark changes only by Enter and the space bar; Tab and the
        // rest do nothing. Mouse clicks still pick a row.
        return key_is_mouse(key) ? 0 : 1;
    }
}

} // namespace

int AveragingMethodDialog(ClassData& cls) {
    // The choice field is bound to this buffer, which therefore holds the chosen text once the
    // form has run. The field's 25 characters fit with their terminator.
    char method_text[32];
    std::snprintf(method_text, sizeof method_text, "%s",
                  AveragingMethodText(GetAveragingMethod(cls)));
    // Has to come before FillColumnRows, so that the rows show the new points of the letter
    // columns.
    SetLetterColumnPoints(cls);

    Window* list = OpenList(kColumnRow, count_of(kColumnRow), 6, ColumnListKeys);
    if (!list) return -1;
    FillColumnRows(cls, list);

    // The first two entries are plain text without a field, so the list is field 0, as the MF_
    // numbers expect.
    const ScreenLine form_lines[] = {
        {"\n      Title@[9, ]Date     Type  Drop  Points  Weight@[10,\n]"},
        {"@[19, ]┌@[25,─]┐\n  Averaging Method:│@[25, ]│\n@[19, ]└@[25,─]┘"},
        {"@p[2,0]@f{scorinfosled}db[]", nullptr, nullptr, kListPrompt, nullptr, window_bound(list)},
        {"@p[12,20]@fd2[@[25,#]]", method_text, &prompted_choice, kMethodChoices, kMethodPrompt},
        {"@p[16,14]@f{doit_butt}[  Accept  ]", nullptr, &ftype_button},
        {"@p[16,34]@f[  Cancel  ]", nullptr, &ftype_button},
    };
    Window* form = OpenListDialog(form_lines, count_of(form_lines),
                                  DialogLook(2, 8, 18, 59, "[ Averaging Method ]"), list);
    // OpenListDialog has already shown the warning and closed the list, so nothing is left to
    // release here.
    if (!form) return -1;
    int code = form_run(form);
    int result = 0;
    // The code is the number of the field that ended the form plus one: Accept gives 3 and Cancel
    // 4.
    if (code != 0 && code != MF_CANCEL + 1) {
        StoreColumnRows(cls, list);
        SetAveragingMethod(cls, AveragingMethodFromText(method_text));
        result = 1;
    }
    window_close(form);
    return result;
}

int SelectScoreColumnsDialog(const ClassData& cls, short selection[24]) {
    int columns[kColumnCount];
    // columns[i] is the score column that list row i stands for: when it holds 0 and 4, row 1
    // shows the number 5.
    int count = SelectedColumns(selection, columns);
    if (count == 0) {
        StatusMessage("No Scores!", STATUS_ALERT);
        return 0;
    }
    Window* list = OpenList(kSelectRow, count_of(kSelectRow), 8, SelectListKeys);
    if (!list) return -1;
    const char tick[2] = {kTickMark, '\0'};
    for (int i = 0; i < count; ++i) {
        ColumnRowTexts r;
        GetColumnRow(cls, columns[i], &r);
        char number[16];
        std::snprintf(number, sizeof number, "%3d", columns[i] + 1);
        list_set_cell(list, i, TF_MARK, tick);
        list_set_cell(list, i, TF_NUMBER, number);
        list_set_cell(list, i, TF_TITLE, r.title);
        list_set_cell(list, i, TF_DATE, r.date);
    }

    const ScreenLine form_lines[] = {
        {"\n      Col    Title@[9, ]Date"},
        {"@p[2,0]@f{scorinfosled}db[]", nullptr, nullptr, kListPrompt, nullptr, window_bound(list)},
        {"@p[13,4]@f[  Accept  ]", nullptr, &ftype_button},
        {"@p[13,24]@f[  Cancel  ]", nullptr, &ftype_button},
    };
    Window* form = OpenListDialog(form_lines, count_of(form_lines),
                                  DialogLook(3, 17, 15, 38, "[ Select Score Columns ]"), list);
    if (!form) return -1;
    int code = form_run(form);
    int result = 0;
    if (code != 0 && code != SF_CANCEL + 1) {
        // The ticks go by list row, not by score column, so ApplyColumnTicks needs columns to find
        // the flag each tick belongs to.
        int ticked[kColumnCount];
        for (int i = 0; i < count; ++i)
            ticked[i] = TickCellIsMarked(list_cell(list, i, TF_MARK).c_str());
        ApplyColumnTicks(selection, columns, ticked, count);
        result = 1;
    }
    window_close(form);
    return result;
}
