// The disk error window: a device that does not respond is retried or
// given up at the user's word. Built at start-up so that it can be shown
// without taking memory while a file operation is failing.
#include "ui/critical_error_screen.h"

#include "screen/keyboard.h"
#include "ui/dialog_look.h"
#include "system/file_system.h"

namespace {

Window* g_disk_error = nullptr;

const ScreenLine kDiskError[] = {
    {"@p[1,4]  Drive not responding."},
    {"@p[3,4]    Press R to Retry.  "},
    {"@p[4,4]    Press C to Cancel. "},
};

// 1 retry, 0 cancel.
int ask_retry() {
    if (!g_disk_error) return 0;
    window_paint(g_disk_error);
    int answer = 0;
    for (;;) {
        unsigned ch = key_char(key_read());
        if (ch == 'r' || ch == 'R') {
            answer = 1;
            break;
        }
        if (ch == 'c' || ch == 'C') break;
    }
    window_hide(g_disk_error);
    return answer;
}

} // namespace

int BuildCriticalErrorScreens() {
    if (g_disk_error) return 1;
    WindowLook look = DialogLook(6, 23, 6, 32, "[ DISK ERROR ]");
    look.field = look.window = ColourTable[CR_DIALOG_FIELD];
    g_disk_error = form_from_lines(kDiskError, count_of(kDiskError), look);
    if (!g_disk_error) return -1;
    window_set_cursor_visible(g_disk_error, 0);
    sys_set_disk_error_handler(ask_retry);
    return 1;
}

void DestroyCriticalErrorScreens() {
    sys_set_disk_error_handler(nullptr);
    window_close(g_disk_error);
    g_disk_error = nullptr;
}
