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

// A text longer than a line is broken at a blank over two lines.
const ScreenLine kTwoLineMessageBox[] = {
    {"@p[1,2]@fp[@[36,#]]", nullptr, &ftype_string},
    {"@p[2,2]@fp[@[36,#]]", nullptr, &ftype_string},
    {"@p[3,15]@f[    OK    ]", nullptr, &ftype_button},
};

// Must agree with the 36 places of the text fields in both message boxes above.
constexpr int kMessageWidth = 36;

// Where a text too long for one line is broken (the blank there is
// dropped), or -1 when it fits or has no blank to break at.
int BreakAt(const std::string& text) {
    if (static_cast<int>(text.size()) <= kMessageWidth) return -1;
    // The search runs backwards from index 36, so a blank right after a full line of 36 still
    // counts. For 40 characters with blanks at 10, 30 and 38 it finds 30, giving lines of 30 and 9
    // characters.
    const std::size_t blank = text.rfind(' ', kMessageWidth);
    // A blank at index 0 would leave the first line empty, so it counts as no blank; the text then
    // stays on one line and is cut.
    return blank == std::string::npos || blank == 0 ? -1 : static_cast<int>(blank);
}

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

// Lets the message functions defined elsewhere, such as ShowMemoryWarning and StatusMessage,
// follow the same output.
const MessageOutput* CurrentMessageOutput() {
    return g_output;
}

int ShowMessage(const char* text) {
    // Tested before the display, so a set output gets the message even when no screen is open.
    if (g_output) return g_output->show_message(text);
    if (!display_is_open()) {
        console_print(text ? text : "");
        console_print("\n");
        return 1;
    }
    const std::string all = text ? text : "";
    const int split = BreakAt(all);
    // Both boxes have the same size: the second line uses row 2, which the one-line box leaves
    // blank.
    Window* w = split < 0
                    ? form_from_lines(kMessageBox, count_of(kMessageBox), DialogLook(6, 18, 4, 40))
                    : form_from_lines(kTwoLineMessageBox, count_of(kTwoLineMessageBox),
                                      DialogLook(6, 18, 4, 40));
    if (!w) {
        // This window is built on demand and can fail for want of memory; the warning does not
        // need a new one.
        ShowMemoryWarning();
        return -1;
    }
    if (split < 0) {
        field_set_text(w, 0, CentredMessageText(all.c_str(), kMessageWidth).c_str());
    } else {
        const std::string first = all.substr(0, static_cast<std::size_t>(split));
        // Skips the blank itself. When that blank is the last character, substr starts at the end
        // and gives an empty second line.
        const std::string second = all.substr(static_cast<std::size_t>(split) + 1);
        field_set_text(w, 0, CentredMessageText(first.c_str(), kMessageWidth).c_str());
        field_set_text(w, 1, CentredMessageText(second.c_str(), kMessageWidth).c_str());
    }
    window_set_special(w, MinimalDialogKeys);
    window_paint(w);
    form_run(w);
    window_close(w);
    return 1;
}

int AskYesNo(const char* text) {
    if (g_output) return g_output->ask_yes_no(text);
    // With no display there is nobody to ask, and the answer is no.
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
    // Field 0 is the text, so the form is started on YES, field 1.
    form_goto_field(w, 1);
    window_paint(w);
    int code = form_run(w);
    window_close(w);
    // Code 2 is the YES button; NO and the 0 of Esc both come back as 0.
    return code == 2 ? 1 : 0;
}

void SoundBeep(int tone, int duration) {
    if (g_output) return g_output->beep(tone, duration);
    beep_sound(tone, duration);
}
