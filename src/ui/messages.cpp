// The message box, the yes/no box and the out-of-memory warning.
#include "ui/messages.h"

#include "screen/display.h"
#include "screen/field_type.h"
#include "ui/dialog_look.h"
#include "ui/memory_warning.h"
#include "ui/message_text.h"
#include "ui/dialog_keys.h"

#include <string>

namespace {

const ScreenLine kMessageBox[] = {
    {"@p[1,2]@fp[@[36,#]]", nullptr, &ftype_string},
    {"@p[3,15]@f[    OK    ]", nullptr, &ftype_button},
};

const ScreenLine kYesNoBox[] = {
    {"@p[1,1]@fp[@[28,#]]", nullptr, &ftype_string},
    {"@p[3, 6]@f[  YES  ]", nullptr, &ftype_button},
    {"@p[3,19]@f[  NO  ]", nullptr, &ftype_button},
};

const MessageOutput* g_output = nullptr;

} // namespace

void SetMessageOutput(const MessageOutput* output) {
    g_output = output;
}

const MessageOutput* CurrentMessageOutput() {
    return g_output;
}

int ShowMessage(const char* text) {
    if (g_output) return g_output->show_message(text);
    if (!display_is_open()) {
        console_print(text ? text : "");
        console_print("\n");
        return 1;
    }
    Window* w = form_from_lines(kMessageBox, count_of(kMessageBox), DialogLook(6, 18, 4, 40));
    if (!w) {
        ShowMemoryWarning();
        return -1;
    }
    field_set_text(w, 0, CentredMessageText(text, 36).c_str());
    window_set_special(w, MinimalDialogKeys);
    window_paint(w);
    form_run(w);
    window_close(w);
    return 1;
}

int AskYesNo(const char* text) {
    if (g_output) return g_output->ask_yes_no(text);
    if (!display_is_open()) return 0;
    Window* w = form_from_lines(kYesNoBox, count_of(kYesNoBox), DialogLook(7, 22, 5, 32));
    if (!w) {
        ShowMemoryWarning();
        return -1;
    }
    field_set_text(w, 0, CentredMessageText(text, 28).c_str());
    for (int f = 1; f <= 2; ++f)
        field_set_colours(w, f, ColourTable[CR_BUTTON], ColourTable[CR_BUTTON_CURRENT]);
    window_set_special(w, MinimalDialogKeys);
    form_goto_field(w, 1);
    window_paint(w);
    int code = form_run(w);
    window_close(w);
    return code == 2 ? 1 : 0;
}

void SoundBeep(int tone, int duration) {
    if (g_output) return g_output->beep(tone, duration);
    beep_sound(tone, duration);
}
