/*
 * Shows the grade values as an editable list inside a form, together with the choice of top grade.
 * The list is filled from the class, the form is run around it, and only an accepted form writes
 * the cells and the choice back. The cells must be read before the form is closed, because that
 * closes the list as well.
 */
#include "compute/list_dialog.h"
#include "compute/letter_grades_dialog.h"

#include "core/letter_grades.h"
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

namespace {

enum { LF_LIST = 0, LF_TOP = 1, LF_ACCEPT = 2, LF_CANCEL = 3 };
enum { GF_LETTER = 0, GF_VALUE = 1 };

const ScreenLine kGradeRow[] = {
    {"@p[0,1]@fp[##]", nullptr, &ftype_string},
    {"@p[0,4]@f[ ##### ]", nullptr, &list_text_cell},
};

int GradeListKeys(Window* list, KeyCode key) {
    switch (key) {
    case KEY_ENTER:
        // When there is no row below, Enter leaves the list for the next form field.
        if (!list_move(list, 1)) list_request(list, KEY_MOVE_NEXT);
        return 1;
    case KEY_ESC:
    case KEY_CTRL_ENTER:
        list_request(list, KEY_MOVE_NEXT);
        if (key == KEY_CTRL_ENTER) key_push(KEY_CTRL_ENTER);
        return 1;
    // Only the value can be edited in a row, so the sideways keys are swallowed here and do
    // nothing.
    case KEY_TAB:
    case KEY_SHIFT_TAB:
    case KEY_CTRL_LEFT:
    case KEY_CTRL_RIGHT:
        return 1;
    default:
        return 0; // Up, Down, PgUp, PgDn: the list's own moves
    }
}

} // namespace

int LetterGradesDialog(ClassData& cls) {
    // Bound to the choice field below, so after the form has run it holds the choice that
    // TopGradeFromChoice reads.
    char top_text[8];
    std::snprintf(top_text, sizeof top_text, "%s", TopGradeChoiceText(GetTopGrade(cls)));

    Window* list = list_from_lines(kGradeRow, count_of(kGradeRow), 6, GradeListKeys);
    if (!list) {
        ShowMemoryWarning();
        return -1;
    }
    // List row i is grade i, and the loop after Accept writes back by the same index.
    for (int i = 0; i < kGradeCount; ++i) {
        char value[16];
        GetGradeValueText(cls, i, value, sizeof value);
        list_set_cell(list, i, GF_LETTER, LetterGradeName(i));
        list_set_cell(list, i, GF_VALUE, value);
    }

    const ScreenLine form_lines[] = {
        {"@[9,\n]    Total points\n    based on:"},
        {"@p[0,3]@fb[]", nullptr, nullptr, nullptr, nullptr, window_bound(list)},
        {"@p[10,13]@fd2[ ## ]", top_text, &prompted_choice, kTopGradeChoices, nullptr},
        {"@p[12,5]@f{doit_butt}[  Accept  ]", nullptr, &ftype_button},
        {"@p[14,5]@f[  Cancel  ]", nullptr, &ftype_button},
    };
    Window* form = OpenListDialog(form_lines, count_of(form_lines),
                                  DialogLook(3, 25, 16, 20, "[ Letter Grades ]"), list);
    if (!form) return -1;
    int code = form_run(form);
    // Accept gives code 3 and Cancel 4, the field's number plus one.
    if (code != 0 && code != LF_CANCEL + 1) {
        for (int i = 0; i < kGradeCount && i < list_row_count(list); ++i)
            PutGradeValueText(cls, i, list_cell(list, i, GF_VALUE).c_str());
        SetTopGrade(cls, TopGradeFromChoice(top_text));
    }
    window_close(form);
    return 1;
}
