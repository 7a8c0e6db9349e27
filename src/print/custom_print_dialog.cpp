/*
 * Lets the user put together a custom print layout by choosing elements on a form. Each element is
 * a field showing a four-place label, and choosing one changes the caller's selection at once
 * through SelectColumn. CustomPrintDialog owns the label buffer and runs the form through RunOnce,
 * again after each Clear, until Accept or Exit. The order of elements is the common key: the same
 * number picks the template, the label, the form's field and the column chosen.
 */
#include "print/custom_print_dialog.h"

#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "screen/window.h"
#include "system/tagged_memory.h"
#include "ui/dialog_keys.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"
#include "ui/report_view.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The buttons' field numbers, directly after the elements. A button ends the form with its field
// number + 1, which is why the results are compared with CP_ACCEPT + 1 and so on.
enum { CP_ACCEPT = kElementCount, CP_CLEAR = kElementCount + 1, CP_EXIT = kElementCount + 2 };

// A selection field shows its element's label in its four positions.
void selection_load(Window*, Field* f) {
    if (field_variable(f)) field_set_text(f, static_cast<const char*>(field_variable(f)));
}

// The field of the form under the last mouse click; -1 when none.
int clicked_field(Window* w) {
    int row, col;
    mouse_last_event(&row, &col);
    // Turns the screen position into one inside the window, where the fields' rows and columns are
    // counted. A field at column 20 with a width of 15 takes columns 20 to 34.
    int r = row - window_inner_row(w), c = col - window_inner_col(w);
    for (int i = 0; i < kElementCount; ++i) {
        Field* f = form_get_field(w, i);
        if (f && r == field_row(f) && c >= field_col(f) && c < field_col(f) + field_width(f))
            return i;
    }
    return -1;
}

// The selection the dialog edits is its window's user data.
void choose(Window* w, int n) {
    Field* f = form_get_field(w, n);
    auto* label = static_cast<char*>(field_variable(f));
    auto* selection = static_cast<CustomSelection*>(window_user(w));
    ScreenReport report;
    // Gets the label as well as the selection, so the element's text can change along with the
    // choice. A window without a selection chooses nothing.
    const int chosen = selection ? SelectColumn(selection, n, label, &report) : 0;
    ShowReport(&report);
    // The field shows a copy of the label, so it is loaded again after a change.
    if (chosen == 1) form_reload_field(w, n);
}

int selection_key(Window* w, Field* f, KeyCode* key) {
    int n = form_current_field(w);
    (void)f;
    // Enter chooses and moves to the next field, Space chooses and stays. Other keys are reported
    // as handled, which keeps typed characters out of the label.
    switch (*key) {
    case KEY_ENTER:
        choose(w, n);
        form_next_field(w, 1);
        return 1;
    case KEY_SPACE:
        choose(w, n);
        return 1;
    default:
        return 1; // other keys are ignored
    }
}

// Has no store function: the labels are changed through the selection and never from what the
// field shows.
const FieldType selection_field = {
    "custom print selection", 0, nullptr, nullptr, selection_key, selection_load, nullptr};

int custom_keys(Window* w, KeyCode key) {
    switch (key) {
    case KEY_LEFT:
        form_move_dir(w, DIR_LEFT);
        return 1;
    case KEY_RIGHT:
        form_move_dir(w, DIR_RIGHT);
        return 1;
    case KEY_MOUSE_LEFT: {
        // A click on an element chooses it; on a button, the toolkit's own.
        int at = clicked_field(w);
        // A button is not an element, so a click on one gives -1 and lands here.
        if (at < 0) return DialogKeys(w, key);
        // Chooses only when the element is, or could be made, the current field.
        if (at == form_current_field(w) || form_goto_field(w, at)) choose(w, at);
        return 1;
    }
    default:
        return DialogKeys(w, key);
    }
}

// The field templates in element order.
std::vector<std::string> FieldTemplates() {
    // Entry i belongs to element i and its label. The 14 here and the 24 scores below make 38
    // entries, and RunOnce reads kElementCount of them.
    std::vector<std::string> t = {
        "@p[1,2]@f[#### Line Number ]", "@p[2,2]@f[#### Average     ]",
        "@p[3,2]@f[#### Grade@[7, ]]",  "@p[4,2]@f[#### Note Flag   ]",
        "@p[5,2]@f[#### Name@[8, ]]",   "@p[6,2]@f[#### Id Number   ]",
        "@p[7,2]@f[#### Sec Number  ]", "@p[1,20]@f[#### Tab      ]",
        "@p[2,20]@f[#### Tab      ]",   "@p[3,20]@f[#### Tab      ]",
        "@p[4,20]@f[#### New Line ]",   "@p[5,20]@f[#### New Line ]",
        "@p[6,20]@f[#### New Line ]",   "@p[7,20]@f[#### Page Brk ]",
    };
    for (int n = 1; n <= 24; ++n) {
        char line[40];
        // Fills four columns of six rows, downwards first: 1 stands at row 1, column 35, 6 at row
        // 6, 7 at row 1, column 43, and 24 at row 6, column 59.
        std::snprintf(line, sizeof line, "@p[%d,%d]@f[####%2d ]", (n - 1) % 6 + 1,
                      35 + 8 * ((n - 1) / 6), n);
        t.push_back(line);
    }
    return t;
}

int RunOnce(CustomSelection* selection, char (*labels)[8]) {
    // Built once and kept, so the text pointers handed to the form's lines stay valid.
    static const std::vector<std::string> templates = FieldTemplates();
    std::vector<ScreenLine> lines;
    // A heading only. It takes no field number, so the elements still start at field 0.
    lines.push_back({"                                        scores:"});
    for (int i = 0; i < kElementCount; ++i)
        lines.push_back(
            {templates[static_cast<std::size_t>(i)].c_str(), labels[i], &selection_field});
    lines.push_back({"@p[10,9]@f{doit_butt}[  Accept  ]", nullptr, &ftype_button});
    lines.push_back({"@p[10,29]@f{can_butt}[  Clear   ]", nullptr, &ftype_button});
    lines.push_back({"@p[10,49]@f{can_butt}[   Exit   ]", nullptr, &ftype_button});
    Window* w = form_from_lines(lines.data(), static_cast<int>(lines.size()),
                                DialogLook(4, 5, 12, 68, "[ Custom Print ]"));
    if (!w) return -1;
    for (int i = CP_ACCEPT; i <= CP_EXIT; ++i)
        field_set_colours(w, i, ColourTable[CR_BUTTON], ColourTable[CR_BUTTON_CURRENT]);
    window_set_special(w, custom_keys);
    window_set_user(w, selection);
    window_paint(w);
    int code = form_run(w);
    window_close(w);
    return code;
}

} // namespace

int CustomPrintDialog(CustomSelection* selection) {
    // One block of 8 bytes for each element, freed at the single way out below the loop.
    auto* labels = static_cast<char(*)[8]>(tagged_alloc(TAG_CUSTOM_PRINT_2, kElementCount * 8));
    if (!labels) {
        ShowMemoryWarning();
        return -1;
    }
    int result = 0;
    for (;;) {
        // Made anew from the selection on each pass, so the form opened after Clear shows the
        // emptied choice.
        LabelSelection(*selection, labels);
        int code = RunOnce(selection, labels);
        if (code < 0) {
            ShowMemoryWarning();
            result = -1;
            break;
        }
        if (code == CP_ACCEPT + 1) {
            result = 1;
            break;
        }
        if (code == CP_CLEAR + 1) {
            ClearSelection(selection);
            continue;
        }
        // Exit and other ways of leaving give 0. Choices already made stay in the caller's
        // selection, as no earlier copy is kept here.
        result = 0;
        break;
    }
    tagged_free(TAG_CUSTOM_PRINT_2, labels);
    return result;
}
