/*
 * Builds the print layer's windows from tables of screen lines. A dialog runs until the user
 * leaves it, closes its own window and gives back a code; the wait and progress windows are
 * returned open, for the caller to close. When no window can be made, a dialog shows the memory
 * warning and gives its cancel result, while the other two give null without a message.
 */
#include "print/print_windows.h"

#include "core/cp437.h"
#include "screen/display.h"
#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "ui/dialog_keys.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"

#include <cstdio>

namespace {

// Esc leaves these dialogs with 0; the other keys as in every dialog.
int EscLeaves(Window* w, KeyCode key) {
    if (key == KEY_ESC) {
        form_abandon(w);
        return 1;
    }
    return DialogKeys(w, key);
}

// Both from and to are field indexes, and both ends are included.
void ButtonColours(Window* w, int from, int to) {
    for (int i = from; i <= to; ++i)
        field_set_colours(w, i, ColourTable[CR_BUTTON], ColourTable[CR_BUTTON_CURRENT]);
}

// The window is gone on return, so a caller may use only the code.
int RunDialog(Window* w) {
    window_set_special(w, EscLeaves);
    window_paint(w);
    int code = form_run(w);
    window_close(w);
    return code;
}

} // namespace

int DestinationDialog() {
    static const ScreenLine kLines[] = {
        {"\n  Send print output to:"},
        {"@p[3,2]@fd2[ Printer ]", nullptr, &ftype_button, nullptr, "101"},
        {"@p[3,14]@fd2[  File  ]", nullptr, &ftype_button, nullptr, "102"},
        {"@p[3,25]@fd2[ Editor ]", nullptr, &ftype_button, nullptr, "103"},
        {"@p[3,36]@fd2[ Cancel ]", nullptr, &ftype_button, nullptr, "104"},
    };
    Window* w = form_from_lines(kLines, count_of(kLines), DialogLook(6, 15, 5, 46));
    if (!w) {
        ShowMemoryWarning();
        return 0;
    }
    ButtonColours(w, 0, 3);
    return RunDialog(w);
}

int FileExistsDialog(const char* path) {
    // Room for 12 characters and the terminator: "/tmp/report.txt" is shown as "/tmp/report.".
    char shown[13];
    std::snprintf(shown, sizeof shown, "%s", path ? path : "");
    const ScreenLine lines[] = {
        {"\n  The file@[14, ]already exists."},
        {"@p[1,11]@fp[@[12,#]]", shown, &ftype_string},
        {"@p[3,2]@f[  Append  ]", nullptr, &ftype_button},
        {"@p[3,15]@f[ Overwrite ]", nullptr, &ftype_button},
        {"@p[3,29]@f[  Cancel  ]", nullptr, &ftype_button},
    };
    Window* w = form_from_lines(lines, count_of(lines), DialogLook(6, 19, 5, 42));
    if (!w) {
        ShowMemoryWarning();
        return EXISTS_CANCEL;
    }
    // Field 0 is the path, so the buttons are fields 1 to 3.
    ButtonColours(w, 1, 3);
    int code = RunDialog(w);
    // A button's code is its field index plus one: Append is field 1 and gives 2. Cancel and Esc
    // both fall through to the last return.
    if (code == 2) return EXISTS_APPEND;
    if (code == 3) return EXISTS_OVERWRITE;
    return EXISTS_CANCEL;
}

int PrinterNotReadyDialog(const char* reason) {
    // The reason, as far as the screen's width allows.
    char shown[75];
    // Converted before it is cut, so that each character is one byte and the cut after 74 can't
    // split one.
    std::snprintf(shown, sizeof shown, "%s", cp437_from_utf8(reason ? reason : "").c_str());
    const ScreenLine reason_lines[] = {
        {"@p[0,1]@fp[@[74,#]]", shown, &ftype_string},
    };
    Window* beside = nullptr;
    // The reason is an extra: without a text, or when its window can't be made, the dialog is
    // still shown alone.
    if (shown[0]) {
        beside = form_from_lines(reason_lines, count_of(reason_lines), DialogLook(15, 1, 1, 76));
        if (beside) window_paint(beside);
    }
    static const ScreenLine kLines[] = {
        {"\n     Printer Not Ready!   "},
        {"@p[3,3]@f[  Retry  ]", nullptr, &ftype_button},
        {"@p[3,15]@f[  Cancel  ]", nullptr, &ftype_button},
    };
    Window* w = form_from_lines(kLines, count_of(kLines), DialogLook(7, 24, 5, 27));
    if (!w) {
        if (beside) window_close(beside);
        ShowMemoryWarning();
        return 0;
    }
    ButtonColours(w, 0, 1);
    // Drops the keys typed while the printer was being waited for, which could otherwise answer
    // the dialog at once.
    key_flush();
    int code = RunDialog(w);
    if (beside) window_close(beside);
    display_update(); // the dialog is gone while the printer is tried again
    return code == 1 ? 1 : 0;
}

Window* OpenWaitWindow() {
    static const ScreenLine kLines[] = {
        {"\n    Looking for printer   "},
        {"\n    Please wait...   "},
    };
    Window* w = form_from_lines(kLines, count_of(kLines), DialogLook(7, 24, 5, 27));
    if (!w) return nullptr;
    window_paint(w);
    // No form runs in this window, so the screen is updated here, before the caller starts its
    // wait.
    display_update();
    return w;
}

// The number field works on the caller's own counter through lines_sent, so the counter must
// outlive the window.
Window* OpenProgressWindow(int* lines_sent, int sending) {
    const ScreenLine lines[] = {
        {sending == 1 ? " Still sending" : " Printing....."},
        {"@p[0,16]@fp[#####]", lines_sent, &ftype_int},
    };
    Window* w = form_from_lines(lines, count_of(lines), DialogLook(9, 28, 1, 21));
    if (!w) return nullptr;
    window_set_special(w, DialogKeys);
    window_paint(w);
    display_update();
    return w;
}

void RepaintProgressWindow(Window* w) {
    // The job has no window when opening it failed or it was closed between pages; printing goes
    // on without one.
    if (!w) return;
    // Field 0 is the count, as the text before it is no field; it is loaded again from the counter
    // before painting.
    form_reload_field(w, 0);
    window_paint(w);
    display_update();
}
