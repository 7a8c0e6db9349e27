#include "ui/text_popup.h"

#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct PopupState {
    std::vector<std::string> lines;
    int top = 0;
    int left = 0;
    int rows = 0;
    int cols = 0;
    int widest = 0;
};

void show_lines(Window* w, const PopupState& p) {
    for (int r = 0; r < p.rows; ++r) {
        std::string t;
        int i = p.top + r;
        if (i < static_cast<int>(p.lines.size()) && p.left < static_cast<int>(p.lines[i].size()))
            t = p.lines[i].substr(static_cast<std::size_t>(p.left));
        field_set_text(w, r, t.c_str());
    }
}

int popup_keys(Window* w, KeyCode key) {
    PopupState& p = *static_cast<PopupState*>(window_user(w));
    int last = std::max(0, static_cast<int>(p.lines.size()) - p.rows);
    switch (key) {
    case KEY_UP:
        p.top = std::max(0, p.top - 1);
        break;
    case KEY_DOWN:
        p.top = std::min(last, p.top + 1);
        break;
    case KEY_PGUP:
        p.top = std::max(0, p.top - p.rows);
        break;
    case KEY_PGDN:
        p.top = std::min(last, p.top + p.rows);
        break;
    case KEY_HOME:
        p.top = 0;
        break;
    case KEY_END:
        p.top = last;
        break;
    case KEY_LEFT:
        p.left = std::max(0, p.left - 5);
        break;
    case KEY_RIGHT:
        p.left = std::min(std::max(0, p.widest - 1), p.left + 5);
        break;
    case KEY_CTRL_LEFT:
        p.left = 0;
        break;
    case KEY_CTRL_RIGHT:
        p.left = std::max(0, p.widest - p.cols);
        break;
    case KEY_ESC:
        form_abandon(w);
        return 1;
    case KEY_MOUSE_LEFT:
    case KEY_MOUSE_RIGHT: {
        int r, c;
        mouse_last_event(&r, &c);
        if (!window_contains(w, r, c)) form_abandon(w);
        return 1;
    }
    default:
        return 1; // everything else is ignored
    }
    show_lines(w, p);
    return 1;
}

} // namespace

void ShowTextPopup(const char* text, int rows, int columns, const char* title) {
    PopupState p;
    p.rows = rows;
    p.cols = columns;
    std::string cur;
    for (const char* s = text ? text : ""; *s; ++s) {
        if (*s == '\n') {
            p.lines.push_back(cur);
            cur.clear();
        } else if (*s != '\r') {
            cur.push_back(*s);
        }
    }
    if (!cur.empty()) p.lines.push_back(cur);
    for (const auto& l : p.lines)
        p.widest = std::max(p.widest, static_cast<int>(l.size()));
    // One protected line field per row of the window.
    std::vector<std::string> templates;
    std::vector<ScreenLine> lines;
    for (int r = 0; r < rows; ++r)
        templates.push_back("@p[" + std::to_string(r) + ",0]@fp[@[" + std::to_string(columns) +
                            ",#]]");
    for (const std::string& t : templates)
        lines.push_back({t.c_str(), nullptr, &ftype_string});
    Window* w = form_from_lines(
        lines.data(), rows, DialogLook(11 - rows / 2, 40 - columns / 2, rows, columns, nullptr));
    if (!w) {
        ShowMemoryWarning();
        return;
    }
    if (title) border_message_cp437(w, BORDER_TITLE, title);
    window_set_user(w, &p);
    window_set_special(w, popup_keys);
    window_set_cursor_visible(w, 0);
    show_lines(w, p);
    window_paint(w);
    form_run(w);
    window_close(w);
}

namespace {

// One template in seven pieces, added in turn to the same layout.
const ScreenLine kKeyReference[] = {
    {"\n  Movement keys:@[14, ]Scroll Score Columns:\n@[9, ]CTRL-ARROWS,@[12, ]SHIFT->, "
     "SHIFT-<,\n@[9, ]TAB, SHIFT-TAB"},
    {"@[10, ]CTRL-PgUp, CTRL-PgDn\n\n  Student data box:   F2      save data:@[8, ]ALT-S\n@[30, "
     "]save & quit:      ALT-Q\n  spread"},
    {"sheet layout: F3      aver method:      ALT-M\n  roster layout:      F4      compute aver:  "
     "   ALT-"},
    {"C\n@[30, ]distributions:    ALT-D\n  lock fields:@[8, ]F6      alphabetiz"},
    {"e:      ALT-A\n  unlock fields:      F5      rank by aver:     ALT-R\n"},
    {"@[30, ]switch name/id:   ALT-X\n  menu:      ESC or  F10      edit note:@[8, ]ALT-N\n"},
    {"@[30, ]view note:@[8, ]ALT-V\n  quick adder:    Grey +      class note: SHIFT-ALT-N"},
};

} // namespace

void ShowKeyReference() {
    WindowLook look = DialogLook(3, 11, 17, 55, "[ Key Reference ]");
    look.prompt = "Press any key to continue...";
    Window* w = form_from_lines(kKeyReference, count_of(kKeyReference), look);
    if (!w) {
        ShowMemoryWarning();
        return;
    }
    window_set_cursor_visible(w, 0);
    window_paint(w);
    // Any key, or a click: the release and the drag of a mouse button (such
    // as the release of the click that chose the item) are not keys.
    KeyCode k;
    do {
        k = key_read();
    } while (k == KEY_MOUSE_RELEASE || k == KEY_MOUSE_DRAG);
    window_close(w);
}
