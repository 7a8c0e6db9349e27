// A small program built on the screen toolkit alone, for the end-to-end tests
// and the terminal byte benchmark. argv[1] chooses what it shows:
//
//   form [out]   a bordered, titled dialog with a shadow over a background of
//                light shade: a text field, an integer field, a radio group of
//                two, an Accept and a Cancel button. The exit status is the
//                form's exit code (Accept 101, Cancel 6, Esc 0). With out, the
//                stored variables are written there as name=value lines.
//   menu         a one-row menu bar with three pull-downs, one holding a
//                submenu; items are bound to action objects. The exit status
//                is the chosen code. Leaving the bar without a choice shows a
//                note; Enter then runs the bar again, any other key ends with 0.
//   list out     a form holding a bound list of 40 rows of three cells, six
//                rows visible, and a Done button; on exit every cell is
//                written to out, one row a line, cells separated by '|'.
//   editor out width limit
//                a dialog holding a text area (a form of one text editor
//                field bound into the dialog) wrapped at width and holding at
//                most limit characters, and the buttons Accept, Cancel and
//                Again. Esc in the text area moves to Accept, Ctrl-J accepts
//                at once; a click outside the text area leaves it and acts
//                in the dialog. Again opens the dialog anew on the same text, with
//                a new clipboard. On Accept the text is written to out, and
//                the rows as the editor wrapped them after it, each after a
//                line "--". The exit status: 2 Accept, 3 Cancel.
//
// Where things stand on the 80x25 screen is given with each screen below;
// the tests rely on it.
#include "screen/display.h"
#include "screen/field_type.h"
#include "screen/inspection.h"
#include "screen/keyboard.h"
#include "screen/list.h"
#include "screen/menu.h"
#include "screen/screen_table.h"
#include "screen/text_editor_field.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum : int {
    STATUS_USAGE = 64,
    STATUS_NO_DISPLAY = 65,
    STATUS_NO_MEMORY = 66,
    STATUS_ACTION_MISMATCH = 67, // the bar's code is not the one the action saw
    STATUS_OUT_FILE = 68,
};

// ------------------------------------------------------------- background

// Light shade over the whole screen in white on blue, so that a shadow has
// characters to darken.
Window* open_background() {
    Layout* l = layout_new();
    if (!l) return nullptr;
    for (int r = 0; r < 25; ++r)
        layout_add(l, "@p[%d,0]@[80,░]", r);
    layout_finish(l);
    Window* w = form_open(l);
    if (!w) {
        layout_free(l);
        return nullptr;
    }
    WindowLook look;
    look.border = false;
    look.shadow = false;
    look.field = look.window = look.current = 0x17;
    window_apply_look(w, look);
    window_paint(w);
    return w;
}

// ------------------------------------------------------------------- form

// Frame at row 4, column 14; inside 8 rows by 46 columns from (5,15).
// Fields (number: screen row and column of the picture's first cell, picture):
//   0 name   (6,25)  " ########## "  text of 10 characters, typed from column 26
//   1 count  (7,25)  " ##### "       integer, typed from column 26
//   2 small  (9,25)  " (#) Small "   radio (mark at column 27), hot S at 30
//   3 large  (9,41)  " (#) Large "   radio (mark at column 43), hot L at 46
//   4 accept (11,21) "  Accept  "    button, hot A at 23, code "101"
//   5 cancel (11,41) "  Cancel  "    button, hot C at 43, code 6
// Literal box and block characters at (5,17) and (8,17).
char g_name[11] = "Ada";
int g_count = 42;
int g_small = 1;
int g_large = 0;

const ScreenLine kDriverForm[] = {
    {"@p[0,2]┌──┐ █▄▀░"},
    {"@p[1,2]Name"},
    {"@p[1,10]@f{name}[ ########## ]", g_name, &ftype_string},
    {"@p[2,2]Count"},
    {"@p[2,10]@f{count}[ ##### ]", &g_count, &ftype_int},
    {"@p[3,2]└──┘"},
    {"@p[4,2]Size"},
    {"@p[4,10]@f{size}h5[ (#) Small ]", &g_small, &ftype_radio},
    {"@p[4,26]@f{size}h5[ (#) Large ]", &g_large, &ftype_radio},
    {"@p[6,6]@f{accept}h2d2[  Accept  ]", nullptr, &ftype_button, nullptr, "101"},
    {"@p[6,26]@f{cancel}h2[  Cancel  ]", nullptr, &ftype_button},
};

int write_form_values(const char* path) {
    FILE* f = std::fopen(path, "w");
    if (!f) return -1;
    std::fprintf(f, "name=%s\ncount=%d\nsmall=%d\nlarge=%d\n", g_name, g_count, g_small, g_large);
    std::fclose(f);
    return 1;
}

int run_form(const char* out) {
    WindowLook look;
    look.row = 4;
    look.col = 14;
    look.height = 8;
    look.width = 46;
    look.title = "[ Driver Form ]";
    look.shadow = true;
    look.shadow_attr = 0x08;
    look.field = 0x3F;
    look.window = 0x30;
    look.current = 0x7E;
    look.hot = 0x31;
    look.hot_current = 0x71;
    look.border_colour = 0x30;
    Window* w = form_from_lines(kDriverForm, count_of(kDriverForm), look);
    if (!w) return STATUS_NO_MEMORY;
    window_paint(w);
    int code = form_run(w);
    window_close(w);
    if (out && write_form_values(out) != 1) return STATUS_OUT_FILE;
    return code;
}

// ------------------------------------------------------------------- menu

// Bar on row 0: File (cols 0-7, hot F at 2), Edit (9-16, hot E at 11), Help
// (18-25, hot H at 20).
// File pull-down, frame (1,0), items on rows 2-5 from column 1: Open 101,
// Save 102, Print (opens the submenu), Quit 104.
// Print submenu, frame (4,17), items on rows 5-6 from column 18: Draft 111,
// Final 112.
// Edit pull-down, frame (1,9), rows 2-3 from column 10: Copy 201, Paste 202.
// Help pull-down, frame (1,18), rows 2-3 from column 19: Keys 221, About 222.
int g_action_code = 0;
int g_action_calls = 0;

void note_action(int code) {
    g_action_code = code;
    ++g_action_calls;
}

struct MenuSet {
    std::vector<ActionObject*> actions;
    std::vector<Window*> windows; // closed in reverse order
    bool failed = false;

    ActionObject* action(int code) {
        ActionObject* a = action_object_open(note_action, code);
        if (a)
            actions.push_back(a);
        else
            failed = true;
        return a;
    }
    // A menu of item templates, each bound to its object.
    // The size is given: a bound pull-down would widen the layout's extent.
    Window* menu(const std::vector<const char*>& items, const std::vector<Bound*>& bound, int bar,
                 int row, int col, int width) {
        Layout* l = layout_new();
        if (!l) {
            failed = true;
            return nullptr;
        }
        for (std::size_t i = 0; i < items.size(); ++i)
            layout_add(l, items[i], nullptr, &ftype_menu_item, bound[i]);
        layout_finish(l);
        Window* m = menu_open(l, bar);
        if (!m) {
            layout_free(l);
            failed = true;
            return nullptr;
        }
        WindowLook look;
        look.row = row;
        look.col = col;
        look.border = bar == 0;
        look.shadow = bar == 0;
        look.field = 0x70;
        look.window = 0x70;
        look.current = 0x1F;
        look.hot = 0x74;
        look.hot_current = 0x1E;
        look.border_colour = 0x70;
        look.height = bar ? 1 : static_cast<int>(items.size());
        look.width = width;
        window_apply_look(m, look);
        windows.push_back(m);
        return m;
    }
    ~MenuSet() {
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            window_close(*it);
        for (ActionObject* a : actions)
            action_object_close(a);
    }
};

// A note below the bar after it was left without a choice; Enter answers 1.
int ask_again() {
    Layout* l = layout_new();
    if (!l) return 0;
    layout_add(l, "@p[0,1]No choice. Enter: menu again, other key: quit");
    layout_finish(l);
    Window* w = form_open(l);
    if (!w) {
        layout_free(l);
        return 0;
    }
    WindowLook look;
    look.row = 20;
    look.col = 10;
    look.field = look.window = look.current = 0x4F;
    look.border_colour = 0x4F;
    window_apply_look(w, look);
    window_paint(w);
    KeyCode k = key_read();
    window_close(w);
    return k == KEY_ENTER ? 1 : 0;
}

int run_menu() {
    MenuSet set;
    Window* print = set.menu({"@p[0,0]@fh2b[  Draft  ]", "@p[1,0]@fh2b[  Final  ]"},
                             {set.action(111), set.action(112)}, 0, 4, 17, 9);
    Window* file = set.menu(
        {"@p[0,0]@fh2b[  Open        ]", "@p[1,0]@fh2b[  Save        ]",
         "@p[2,0]@fh2b[  Print     > ]", "@p[3,0]@fh2b[  Quit        ]"},
        {set.action(101), set.action(102), window_bound(print), set.action(104)}, 0, 1, 0, 14);
    Window* edit = set.menu({"@p[0,0]@fh2b[  Copy   ]", "@p[1,0]@fh2b[  Paste  ]"},
                            {set.action(201), set.action(202)}, 0, 1, 9, 9);
    Window* help = set.menu({"@p[0,0]@fh2b[  Keys   ]", "@p[1,0]@fh2b[  About  ]"},
                            {set.action(221), set.action(222)}, 0, 1, 18, 9);
    Window* bar =
        set.menu({"@p[0,0]@fh2b[  File  ]", "@p[0,9]@fh2b[  Edit  ]", "@p[0,18]@fh2b[  Help  ]"},
                 {window_bound(file), window_bound(edit), window_bound(help)}, 1, 0, 0, 80);
    if (set.failed) return STATUS_NO_MEMORY;
    window_paint(bar);
    for (;;) {
        int code = menu_bar_run(bar);
        if (code != 0) {
            if (g_action_calls != 1 || g_action_code != code) return STATUS_ACTION_MISMATCH;
            return code;
        }
        if (g_action_calls != 0) return STATUS_ACTION_MISMATCH;
        if (!ask_again()) return 0;
    }
}

// ------------------------------------------------------------------- list

// Frame at row 2, column 10; inside from (3,11). A header on row 3, the list
// on rows 4-9 (pictures " ######## ", " ##### ", " ###### " at columns 11, 21
// and 28, typed from 12, 22 and 29), the Done button at (11,13): field 1,
// code 2. Cells start as "Row nn", nn * 5 and "Nnn".
constexpr int kListRows = 40;
constexpr int kListVisible = 6;

int write_list_cells(Window* list, const char* path) {
    FILE* f = std::fopen(path, "w");
    if (!f) return -1;
    char cell[32];
    for (int r = 0; r < list_row_count(list); ++r) {
        for (int c = 0; c < list_field_count(list); ++c) {
            list_get_cell(list, r, c, cell, sizeof cell);
            std::fprintf(f, c ? "|%s" : "%s", cell);
        }
        std::fputc('\n', f);
    }
    std::fclose(f);
    return 1;
}

int run_list(const char* out) {
    if (!out) return STATUS_USAGE;
    Layout* rl = layout_new();
    if (!rl) return STATUS_NO_MEMORY;
    layout_add(rl, "@f[ ######## ]@f[ ##### ]@f[ ###### ]", nullptr, &ftype_string, nullptr,
               &ftype_string, nullptr, &ftype_string);
    layout_finish(rl);
    Window* list = list_open(rl, kListVisible, nullptr);
    if (!list) {
        layout_free(rl);
        return STATUS_NO_MEMORY;
    }
    form_set_colours(list, 0x1F, 0x17, 0x70);
    char text[16];
    for (int r = 0; r < kListRows; ++r) {
        std::snprintf(text, sizeof text, "Row %02d", r);
        list_set_cell(list, r, 0, text);
        std::snprintf(text, sizeof text, "%d", r * 5);
        list_set_cell(list, r, 1, text);
        std::snprintf(text, sizeof text, "N%02d", r);
        list_set_cell(list, r, 2, text);
    }
    Layout* l = layout_new();
    if (!l) {
        window_close(list);
        return STATUS_NO_MEMORY;
    }
    layout_add(l, "@p[0,1]Name      Score  Note");
    layout_add(l, "@p[1,0]@f{rows}b[]", nullptr, &ftype_string, window_bound(list));
    layout_add(l, "@p[8,2]@f{done}[  Done  ]", nullptr, &ftype_button);
    layout_finish(l);
    Window* w = form_open(l);
    if (!w) {
        layout_free(l);
        window_close(list);
        return STATUS_NO_MEMORY;
    }
    WindowLook look;
    look.row = 2;
    look.col = 10;
    look.width = 40;
    look.height = 9;
    look.title = "[ Driver List ]";
    look.field = 0x1F;
    look.window = 0x17;
    look.current = 0x70;
    look.border_colour = 0x17;
    window_apply_look(w, look);
    window_paint(w);
    int code = form_run(w);
    window_close(w);
    int written = write_list_cells(list, out);
    window_close(list);
    return written == 1 ? code : STATUS_OUT_FILE;
}

// ----------------------------------------------------------------- editor

// Frame at row 4, column 14; inside 13 rows by 50 columns from (5,15). The
// text area's frame at (6,15), its text from (7,16), 9 rows by 48 columns.
// Buttons: Accept (17,20), Cancel (17,35), Again (17,50).
int area_keys(Window* w, KeyCode key) {
    if (key == KEY_ESC) {
        form_leave(w, KEY_MOVE_NEXT);
        return 1;
    }
    if (key == KEY_CTRL_ENTER) {
        key_push(KEY_ENTER);
        form_leave(w, KEY_MOVE_NEXT);
        return 1;
    }
    if (key_is_mouse(key)) {
        int r, c;
        mouse_last_event(&r, &c);
        if (!window_contains(w, r, c)) {
            if (key == KEY_MOUSE_LEFT) key_push(key);
            form_leave(w, KEY_MOVE_NEXT);
            return 1;
        }
    }
    return 0;
}

int dialog_keys(Window*, KeyCode key) {
    if (key != KEY_ESC) return 0;
    beep_sound(1500, 1); // the dialog ends only through its buttons
    return 1;
}

int run_editor(const char* out, int width, int limit) {
    std::string text;
    for (;;) {
        const ScreenLine area_lines[] = {{"@p[0,0]@fd2[]", nullptr, &ftype_text_editor}};
        WindowLook area_look;
        area_look.height = 9;
        area_look.width = 48;
        area_look.shadow = false;
        area_look.field = area_look.window = 0x1F;
        area_look.current = 0x71;
        Window* area = form_from_lines(area_lines, 1, area_look);
        TextClipboard* clipboard = clipboard_create();
        if (!area || !clipboard) return STATUS_NO_MEMORY;
        window_set_special(area, area_keys);
        Field* f = form_get_field(area, 0);
        text_set_limit(f, limit);
        text_set_line_width(f, width, 1);
        text_set_clipboard(f, clipboard);
        text_load(f, text.data(), static_cast<int>(text.size()));
        const ScreenLine lines[] = {
            {"@p[0,0] Text:"},
            {"@p[1,0]@fb[]", nullptr, nullptr, nullptr, nullptr, window_bound(area)},
            {"@p[12, 5]@f[  Accept  ]", nullptr, &ftype_button},
            {"@p[12,20]@f[  Cancel  ]", nullptr, &ftype_button},
            {"@p[12,35]@f[  Again   ]", nullptr, &ftype_button},
        };
        WindowLook look;
        look.row = 4;
        look.col = 14;
        look.height = 13;
        look.width = 50;
        look.title = "[ Driver Editor ]";
        look.field = 0x1F;
        look.window = 0x17;
        look.current = 0x70;
        Window* w = form_from_lines(lines, count_of(lines), look);
        if (!w) return STATUS_NO_MEMORY;
        window_set_special(w, dialog_keys);
        window_paint(w);
        int code = form_run(w);
        text = text_save(f);
        std::vector<std::string> rows;
        for (int r = 0; r < text_row_count(f); ++r)
            rows.push_back(text_row(f, r));
        window_close(w);
        window_close(area);
        clipboard_release(clipboard);
        if (code == 4) continue; // Again
        if (code != 2) return code;
        std::FILE* fp = out ? std::fopen(out, "wb") : nullptr;
        if (!fp) return STATUS_OUT_FILE;
        std::fwrite(text.data(), 1, text.size(), fp);
        for (const std::string& r : rows)
            std::fprintf(fp, "\n--\n%s", r.c_str());
        std::fclose(fp);
        return code;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return STATUS_USAGE;
    const std::string mode = argv[1];
    const char* out = argc > 2 ? argv[2] : nullptr;
    if (mode != "form" && mode != "menu" && mode != "list" && mode != "editor") return STATUS_USAGE;
    if (mode == "editor" && argc < 5) return STATUS_USAGE;
    if (display_open(0) != DISPLAY_OPEN) return STATUS_NO_DISPLAY;
    mouse_open();
    Window* background = open_background();
    int status = STATUS_NO_MEMORY;
    if (background) {
        if (mode == "form")
            status = run_form(out);
        else if (mode == "menu")
            status = run_menu();
        else if (mode == "editor")
            status = run_editor(out, std::atoi(argv[3]), std::atoi(argv[4]));
        else
            status = run_list(out);
    }
    window_close(background);
    display_close();
    return status;
}
