/*
 * Runs one form in two variants over the caller's ColumnDialogValues. The text fields are bound
 * straight to its buffers, while Drop and the entry aid go through local texts that become flags
 * only after the run. The variants differ in their fields, so cancel_field carries the button
 * position that the shared steps after them rely on.
 */
#include "sheet/column_dialog.h"

#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "sheet/dialog_list.h"
#include "ui/choice_field.h"
#include "ui/dialog_keys.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"

#include <cstdio>
#include <cstring>

namespace {

const char kYesNo[] = "Yes,No";
const char kAdderModes[] = "Auto,Grey +";

} // namespace

int ColumnDialog(int type, ColumnDialogValues* v) {
    // One place more than the widest field bound to each: four for Drop in the numerical form, six
    // for "Grey +".
    char drop[5];
    char aid[7];
    std::snprintf(drop, sizeof drop, "No");
    std::snprintf(aid, sizeof aid, type == ENTRY_LETTER ? "Yes" : "Grey +");
    ScoreColumn& c = v->column;
    Window* w = nullptr;
    int cancel_field;
    if (type == ENTRY_LETTER) {
        const ScreenLine lines[] = {
            {"\n Title:\n Date:\n Drop:\n Weight:\n Column:\n Quick:"},
            {"@p[1,8]@f[ @[12,#] ]", c.title, &ftype_string},
            {"@p[2,8]@f[ @[8,#] ]", c.date, &ftype_string},
            {"@p[3,8]@fd2[ ### ]", drop, &choice_field, kYesNo},
            {"@p[4,8]@f[ #### ]", v->weight, &ftype_string},
            {"@p[5,8]@f[ ### ]", v->number, &ftype_string},
            {"@p[6,8]@fd2[ #### ]", aid, &choice_field, kYesNo},
            {"@p[ 8,6]@f{doit_butt}[    OK    ]", nullptr, &ftype_button},
            {"@p[10,6]@f[  Cancel  ]", nullptr, &ftype_button},
        };
        // Fields count from 0 and the label line holds none, so Title is 0, OK 6 and Cancel 7. A
        // field added above the buttons must move this number too.
        cancel_field = 7;
        w = form_from_lines(lines, count_of(lines), DialogLook(4, 26, 12, 23, "[ Enter Scores ]"));
    } else {
        const ScreenLine lines[] = {
            {"\n Title:\n Date:\n Drop:\n Points:\n Weight:\n Column:\n Adder:"},
            {"@p[1,8]@f[ @[12,#] ]", c.title, &ftype_string},
            {"@p[2,8]@f[ @[8,#] ]", c.date, &ftype_string},
            {"@p[3,8]@fd2[ #### ]", drop, &choice_field, kYesNo},
            {"@p[4,8]@f[ ##### ]", v->points, &ftype_string},
            {"@p[5,8]@f[ #### ]", v->weight, &ftype_string},
            {"@p[6,8]@f[ ### ]", v->number, &ftype_string},
            {"@p[7,8]@fd2[ ###### ]", aid, &choice_field, kAdderModes},
            {"@p[9,6]@f{doit_butt}[    OK    ]", nullptr, &ftype_button},
            {"@p[11,6]@f[  Cancel  ]", nullptr, &ftype_button},
        };
        cancel_field = 8;
        w = form_from_lines(lines, count_of(lines), DialogLook(4, 26, 13, 23, "[ Enter Scores ]"));
    }
    if (!w) {
        ShowMemoryWarning();
        return -1;
    }
    SetButtonColours(w, cancel_field - 1);
    SetButtonColours(w, cancel_field);
    window_set_special(w, DialogKeys);
    window_paint(w);
    int code = form_run(w);
    window_close(w);
    // The code is the field's number plus one: Cancel gives 8 in the letter form, 9 in the
    // numerical. Returning here leaves the caller's drop flag and aid as they were.
    if (code == cancel_field + 1) return 0;
    c.drop = drop[0] == 'Y' ? 1 : 0;
    // The first letter is enough: Y or N for letters, A or G for the adder mode.
    v->aid = (type == ENTRY_LETTER ? aid[0] == 'Y' : aid[0] == 'A') ? 1 : 0;
    if (type == ENTRY_LETTER && v->aid && !key_numlock_on())
        StatusMessage("NumLock is OFF! Set it ON!", STATUS_ALERT);
    return 1;
}
