/*
 * Lets the user pick one of three lock levels for the class through a small form. The radio field
 * matching the current access level is preset, the form runs, and an accepted choice becomes a
 * lock command on the class.
 */
#include "sheet/lock_fields_dialog.h"

#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"
#include "ui/dialog_keys.h"
#include "sheet/field_lock.h"
#include "ui/session.h"

namespace {

// Field indexes follow the order of the lines in kLockDialog, so both must change together. The
// range test in lock_keys also needs the radio fields to stay consecutive.
enum { F_LOCK_ALL = 0, F_LOCK_SCORES = 1, F_UNLOCK = 2, F_OK_BUTTON = 3 };

const ScreenLine kLockDialog[] = {
    {"@p[1,2]@f{radio_lock}[ # Lock all fields        (F6) ]", nullptr, &ftype_radio},
    {"@p[2,2]@f{radio_lock}[ # Lock score colums (Ctrl-F6) ]", nullptr, &ftype_radio},
    {"@p[3,2]@f{radio_lock}[ # Unlock all fields      (F5) ]", nullptr, &ftype_radio},
    {"@p[5,13]@f{doit_butt}[    OK    ]", nullptr, &ftype_button},
};

// Enter on a radio field selects it; the rest as in every dialog.
int lock_keys(Window* w, KeyCode key) {
    int cur = form_current_field(w);
    if (key == KEY_ENTER && cur >= F_LOCK_ALL && cur <= F_UNLOCK) {
        key_push(KEY_SPACE);
        return 1;
    }
    return DialogKeys(w, key);
}

} // namespace

int LockFieldsDialog(Session& s) {
    Window* w = form_from_lines(kLockDialog, count_of(kLockDialog),
                                DialogLook(5, 23, 7, 36, "[ Lock Fields ]"));
    if (!w) {
        ShowMemoryWarning();
        return -1;
    }
    field_set_colours(w, F_OK_BUTTON, ColourTable[CR_BUTTON], ColourTable[CR_BUTTON_CURRENT]);
    int level = GetAccessLevel(s.cls);
    field_select(w, level == 0 ? F_LOCK_ALL : level == 1 ? F_LOCK_SCORES : F_UNLOCK);
    window_set_special(w, lock_keys);
    window_paint(w);
    int code = form_run(w);
    int result = 0;
    // form_run reports a field as its index plus one, so OK, index 3, arrives as 4.
    if (code == F_OK_BUTTON + 1) {
        result = 1;
        if (field_is_selected(w, F_UNLOCK))
            RunLockCommand(s.cls, 313);
        else if (field_is_selected(w, F_LOCK_SCORES))
            RunLockCommand(s.cls, 315);
        else if (field_is_selected(w, F_LOCK_ALL))
            RunLockCommand(s.cls, 314);
        else
            ShowMessage("Internal Error.");
    }
    // The selection is read from the window, so closing has to wait until the command is chosen.
    window_close(w);
    SetAccessLevel(s.cls, GetAccessLevel(s.cls));
    return result;
}
