/*
 * Turns keys into moves between a form's fields, with 1 returned for a key dealt with here and 0
 * for one left to the form. Both handlers finish with the same mouse test, so a click outside the
 * window is swallowed.
 */
#include "ui/dialog_keys.h"

#include "screen/keyboard.h"
#include "screen/window.h"

namespace {

bool mouse_outside(Window* w, KeyCode key) {
    if (!key_is_mouse(key)) return false;
    int r, c;
    mouse_last_event(&r, &c);
    return !window_contains(w, r, c);
}

} // namespace

int DialogKeys(Window* w, KeyCode key) {
    switch (key) {
    case KEY_UP:
    case KEY_CTRL_UP:
    case KEY_MOVE_UP:
        form_move_dir(w, DIR_UP);
        return 1;
    case KEY_DOWN:
    case KEY_CTRL_DOWN:
    case KEY_MOVE_DOWN:
        form_move_dir(w, DIR_DOWN);
        return 1;
    case KEY_TAB:
    case KEY_CTRL_RIGHT:
    case KEY_MOVE_NEXT:
        form_next_field(w, 1);
        return 1;
    case KEY_SHIFT_TAB:
    case KEY_CTRL_LEFT:
    case KEY_MOVE_PREV:
        form_next_field(w, -1);
        return 1;
    case KEY_ESC:
        form_goto_named(w, "doit_butt");
        return 1;
    // Enter is queued before the move, so that it is read once doit_butt is the current field.
    case KEY_CTRL_ENTER:
        key_push(KEY_ENTER);
        form_goto_named(w, "doit_butt");
        return 1;
    default:
        return mouse_outside(w, key) ? 1 : 0;
    }
}

int MinimalDialogKeys(Window* w, KeyCode key) {
    return mouse_outside(w, key) ? 1 : 0;
}
