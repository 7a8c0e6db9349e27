/*
 * Keeps one warning window that is painted, run and hidden at each use, never rebuilt. A message
 * output that is set takes the warning first; the console gets it when the window or the display
 * is not there.
 */
#include "ui/memory_warning.h"

#include "screen/display.h"
#include "screen/field_type.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"

namespace {

Window* g_warning = nullptr;

const ScreenLine kWarning[] = {
    {"@p[1,3]Out of memory. A smaller "},
    {"@p[2,3]version of this software "},
    {"@p[3,3]is available. "},
    {"@p[5,10]@f[    OK    ]", nullptr, &ftype_button},
};

} // namespace

int BuildMemoryWarning() {
    if (g_warning) return 1;
    g_warning =
        form_from_lines(kWarning, count_of(kWarning), DialogLook(6, 25, 6, 30, " WARNING "));
    return g_warning ? 1 : -1;
}

void DestroyMemoryWarning() {
    window_close(g_warning);
    // Cleared so that a later warning goes to the console and a later build starts afresh.
    g_warning = nullptr;
}

void ShowMemoryWarning() {
    if (const MessageOutput* out = CurrentMessageOutput()) return out->memory_warning();
    if (!g_warning || !display_is_open()) {
        console_print("Out of memory.\n");
        return;
    }
    window_paint(g_warning);
    form_run(g_warning);
    window_hide(g_warning);
}
