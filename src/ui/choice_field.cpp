#include "ui/choice_field.h"

#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "screen/list.h"
#include "screen/menu.h"
#include "screen/screen_image.h"
#include "screen/screen_table.h"
#include "screen/window.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"
#include "core/nth_choice.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Keys the toolkit's standard handling takes before the field: moves between
// fields and pages, help, mouse.
bool standard_first(KeyCode k) {
    return key_is_navigation(k) || k == KEY_F1;
}

void choice_load(Window*, Field* f) {
    if (!field_variable(f)) return;
    field_set_text(f, static_cast<const char*>(field_variable(f)));
}

void choice_enter(Window*, Field* f) {
    field_set_cursor(f, 0);
    field_set_scroll(f, 0);
}

// The pop-up of the choices, next to the field.
void choice_popup(Window* w, Field* f) {
    const char* list = static_cast<const char*>(field_data(f, 0));
    int n = ChoiceCount(list);
    if (n == 0) return;
    Layout* l = layout_new();
    if (!l) {
        ShowMemoryWarning();
        return;
    }
    int current = 0;
    char item[81];
    for (int i = 0; i < n; ++i) {
        NthChoice(list, i, item);
        int hot = 0;
        while (item[hot] == ' ')
            ++hot;
        // The choice text is data: its markup characters must be quoted.
        std::string quoted;
        for (const char* p = item; *p; ++p) {
            if (*p == '@' || *p == ']' || *p == '#' || *p == '[') quoted.push_back('@');
            quoted.push_back(*p);
        }
        // Arguments in the order the template reads them: the row, the
        // field's variable and type, then its hot letter and its text.
        layout_add_cp437(l, "@p[%d,0] @fh%d[%s] ", i, nullptr, &ftype_menu_item, hot,
                         quoted.c_str());
        std::string ft = field_text(f);
        while (!ft.empty() && ft.back() == ' ')
            ft.pop_back();
        std::string it = item;
        while (!it.empty() && it.back() == ' ')
            it.pop_back();
        if (ft == it) current = i;
    }
    layout_finish(l);
    Window* m = menu_open(l, 0);
    if (!m) {
        layout_free(l);
        ShowMemoryWarning();
        return;
    }
    int rows = std::min(n, kScreenRows - 3 - 2);
    int width = l->cols;
    int frow = window_inner_row(w) + field_row(f);
    // A cell of a list stands on the row of the list's current row.
    if (window_kind(w) == WINDOW_LIST)
        frow += (list_current_row(w) - list_top_row(w)) * list_row_step(w);
    int fcol = window_inner_col(w) + field_col(f) + field_width(f);
    int top = frow - (rows + 2) / 2;
    if (top + rows + 2 > kScreenRows - 1) top = kScreenRows - 1 - (rows + 2);
    if (top < 0) top = 0;
    if (fcol + width + 2 > kScreenCols) fcol = kScreenCols - width - 2;
    if (fcol < 0) fcol = 0;
    window_apply_look(m, DialogLook(top, fcol, rows, width));
    menu_set_current(m, current);
    int code = menu_run(m);
    window_close(m);
    if (code > 0 && NthChoice(list, code - 1, item)) {
        field_set_text(f, item);
    }
    screen_touch();
}

int choice_key(Window* w, Field* f, KeyCode* key) {
    KeyCode k = *key;
    if (standard_first(k) || key_is_mouse(k)) return 0;
    choice_popup(w, f);
    return 1;
}

} // namespace

void StoreFieldRecord(Window* w, Field* f) {
    if (form_was_abandoned(w) || !field_variable(f)) return;
    char* v = static_cast<char*>(field_variable(f));
    const std::string& t = field_text(f);
    std::memcpy(v, t.data(), t.size());
    v[t.size()] = '\0';
}

const FieldType choice_field = {"choice field", 0,           choice_enter,    nullptr,
                                choice_key,     choice_load, StoreFieldRecord};
