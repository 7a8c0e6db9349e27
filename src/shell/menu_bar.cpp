#include "shell/menu_bar.h"

#include "screen/field_type.h"
#include "screen/menu.h"
#include "screen/screen_table.h"
#include "ui/app_state.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"

#include <string>
#include <vector>

namespace {

// One line of a menu: a template, and the command it runs (0: none, or the
// pull-down / submenu it opens, by index into the menus below).
struct MenuLine {
    const char* tmpl;
    int code;       // command code of an item
    int opens = -1; // the menu an item opens
};

struct MenuDef {
    int row, col, height, width;
    std::vector<MenuLine> lines;
};

enum { M_FILE, M_LAYOUT, M_ROSTER, M_STATS, M_PRINT, M_EDIT, M_ENTER_SCORES, M_DROP, M_COUNT };

// Row 2 relative to the bar; submenus relative to the Stats pull-down's inside.
const int kStatsRow = 2, kStatsCol = 27;

const MenuDef kMenus[M_COUNT] = {
    {2,
     0,
     8,
     25,
     {{"@p[0,1]@fh2b[  Save file    (alt-s) ]", 101},
      {"@p[1,1]@fh2b[  Load file            ]", 102},
      {"@p[2,1]@fh2b[  New file             ]", 103},
      {"@p[3,1]@[23,─]", 0},
      {"@p[4,1]@fh9b[  Save & Quit  (alt-q) ]", 104},
      {"@p[5,1]@fh3b[  Exit                 ]", 105},
      {"@p[6,1]@[23,─]", 0},
      {"@p[7,1]@fh2b[  Key reference  (F1)  ]", 107}}},
    {2,
     9,
     6,
     27,
     {{"@p[0,1]@fh2b[  Change layout  (F3,F4) ]", 310},
      {"@p[1,1]@fh10b[  Save as Default layout ]", 311},
      {"@p[2,1]@[25,─]", 0},
      {"@p[3,1]@fh2b[  Student data      (F2) ]", 800},
      {"@p[4,1]@[25,─]", 0},
      {"@p[5,1]@fh2b[  Lock fields    (F5,F6) ]", 312}}},
    {2,
     18,
     9,
     29,
     {{"@p[0,1]@fh6b[  Add New students         ]", 307},
      {"@p[1,1]@fh2b[  Insert one student       ]", 308},
      {"@p[2,1]@fh2b[  Delete student           ]", 309},
      {"@p[3,1]@[27,─]", 0},
      {"@p[4,1]@fh2b[  Alphabetize      (alt-a) ]", 302},
      {"@p[5,1]@fh2b[  Rank by average  (alt-r) ]", 303},
      {"@p[6,1]@fh2b[  Sort by score            ]", 304},
      {"@p[7,1]@fh2b[  Group by section (alt-g) ]", 305},
      {"@p[8,1]@fh3b[  Exchange name    (alt-x) ]", 306}}},
    {kStatsRow,
     kStatsCol,
     11,
     29,
     {{"@p[0,1]@fh2b[  Enter scores             ]", 0, M_ENTER_SCORES},
      {"@p[1,1]@[27,─]", 0},
      {"@p[2,1]@fh12b[  Averaging Method (alt-m) ]", 201},
      {"@p[3,1]@fh2b[  Letter grades            ]", 211},
      {"@p[4,1]@[27,─]", 0},
      {"@p[5,1]@fh2b[  Compute average  (alt-c) ]", 202},
      {"@p[6,1]@fh2b[  Average of...            ]", 203},
      {"@p[7,1]@fh2b[  Distributions    (alt-d) ]", 204},
      {"@p[8,1]@fh2b[  Z scores                 ]", 205},
      {"@p[9,1]@[27,─]", 0},
      {"@p[10,1]@fh3b[  Drop scores              ]", 0, M_DROP}}},
    {2,
     36,
     8,
     22,
     {{"@p[0,1]@fh8b[  Print Tallyslate  ]", 401},
      {"@p[1,1]@fh8b[  Print Student     ]", 405},
      {"@p[2,1]@fh8b[  Print Roster grid ]", 402},
      {"@p[3,1]@fh8b[  Print Notes       ]", 404},
      {"@p[4,1]@[20,─]", 0},
      {"@p[5,1]@fh2b[  Custom print      ]", 403},
      {"@p[6,1]@[20,─]", 0},
      {"@p[7,1]@fh10b[  Printer Options   ]", 410}}},
    {2,
     45,
     5,
     30,
     {{"@p[0,1]@fh10b[  Student Note      (alt-n) ]", 501},
      {"@p[1, 1]@fh2b[  Class note  (shift-alt-n) ]", 503},
      {"@p[2,1]@[28,─]", 0},
      {"@p[3,1]@fh2b[  View student      (alt-v) ]", 502},
      {"@p[4,1]@fh5b[  View class  (shift-alt-v) ]", 504}}},
    {kStatsRow + 1 - 1,
     kStatsCol + 1 + 26,
     2,
     13,
     {{"@p[0,1]@fh1b[ Numerical ]", 601}, {"@p[1,1]@fh1b[ Letter    ]", 602}}},
    {kStatsRow + 1 + 7,
     kStatsCol + 1 + 26,
     4,
     21,
     {{"@p[0,1]@fh2b[  Drop low scores    ]", 206},
      {"@p[1,1]@fh7b[  Drop next lowest   ]", 207},
      {"@p[2,1]@fh7b[  Drop high and low  ]", 208},
      {"@p[3,1]@fh2b[  Un-Drop all        ]", 209}}},
};

struct BarItem {
    const char* tmpl;
    int opens; // a pull-down, or -1
    int code;  // a scroll button's command
};

const BarItem kBar[] = {
    {"@p[0,0]@fh2b[  File  ]", M_FILE, 0},    {"@p[0,9]@fh1b[ Layout ]", M_LAYOUT, 0},
    {"@p[0,18]@fh2b[ Roster ]", M_ROSTER, 0}, {"@p[0,27]@fh2b[ Stats  ]", M_STATS, 0},
    {"@p[0,36]@fh1b[ Print  ]", M_PRINT, 0},  {"@p[0,45]@fh2b[  Edit  ]", M_EDIT, 0},
    {"@p[0,56]@fb[  <<  ]", -1, 701},         {"@p[0,62]@fb[   <  ]", -1, 702},
    {"@p[0,68]@fb[  >   ]", -1, 703},         {"@p[0,74]@fb[  >>  ]", -1, 704},
};

struct MenuBarState {
    Window* bar = nullptr;
    Window* menus[M_COUNT] = {};
    std::vector<ActionObject*> actions;
};

MenuBarState& state() {
    static MenuBarState s;
    return s;
}

void store_command(int code) {
    PendingCommand = static_cast<short>(code);
}

ActionObject* new_action(int code) {
    ActionObject* a = action_object_open(store_command, code);
    if (a) state().actions.push_back(a);
    return a;
}

void idle_colours(Window* bar) {
    form_set_colours(bar, ColourTable[CR_IDLE_FIELD], ColourTable[CR_IDLE_FIELD],
                     ColourTable[CR_IDLE_CURRENT]);
    form_set_hot_colours(bar, ColourTable[CR_IDLE_HOT], ColourTable[CR_IDLE_HOT_CURRENT]);
}

void active_colours(Window* bar) {
    form_set_colours(bar, ColourTable[CR_MENU_FIELD], ColourTable[CR_IDLE_FIELD],
                     ColourTable[CR_MENU_CURRENT]);
    form_set_hot_colours(bar, ColourTable[CR_MENU_HOT], ColourTable[CR_MENU_HOT_CURRENT]);
}

Window* build_menu(int index) {
    MenuBarState& s = state();
    if (s.menus[index]) return s.menus[index];
    const MenuDef& def = kMenus[index];
    Layout* l = layout_new();
    if (!l) return nullptr;
    for (const MenuLine& line : def.lines) {
        int ok;
        if (line.opens >= 0) {
            Window* sub = build_menu(line.opens);
            if (!sub) {
                layout_free(l);
                return nullptr;
            }
            ok = layout_add(l, line.tmpl, nullptr, &ftype_menu_item, window_bound(sub));
        } else if (line.code) {
            ActionObject* a = new_action(line.code);
            if (!a) {
                layout_free(l);
                return nullptr;
            }
            ok = layout_add(l, line.tmpl, nullptr, &ftype_menu_item, static_cast<Bound*>(a));
        } else {
            ok = layout_add(l, line.tmpl);
        }
        if (!ok) {
            layout_free(l);
            return nullptr;
        }
    }
    Window* m = menu_from_layout(l, 0, MenuLook(def.row, def.col, def.height, def.width));
    if (!m) return nullptr;
    s.menus[index] = m;
    return m;
}

} // namespace

int BuildMenuBar() {
    MenuBarState& s = state();
    if (s.bar) return 1;
    Layout* l = layout_new();
    bool ok = l != nullptr;
    for (const BarItem& item : kBar) {
        if (!ok) break;
        Bound* b = nullptr;
        if (item.opens >= 0) {
            b = window_bound(build_menu(item.opens));
        } else {
            b = new_action(item.code);
        }
        ok = b && layout_add(l, item.tmpl, nullptr, &ftype_menu_item, b);
    }
    if (ok) {
        layout_finish(l);
        s.bar = menu_open(l, 1);
        ok = s.bar != nullptr;
    }
    if (!ok) {
        if (l && !s.bar) layout_free(l);
        ShowMemoryWarning();
        DestroyMenuBar();
        return -1;
    }
    WindowLook look = MenuLook(0, 0, 1, 80);
    look.border = false;
    look.shadow = false;
    window_apply_look(s.bar, look);
    return 1;
}

void PaintMenuBar() {
    MenuBarState& s = state();
    if (!s.bar) return;
    idle_colours(s.bar);
    window_paint(s.bar);
}

void DestroyMenuBar() {
    MenuBarState& s = state();
    window_close(s.bar);
    s.bar = nullptr;
    for (Window*& m : s.menus) {
        window_close(m);
        m = nullptr;
    }
    for (ActionObject* a : s.actions)
        action_object_close(a);
    s.actions.clear();
}

int RunMenuBar() {
    MenuBarState& s = state();
    PendingCommand = 0;
    if (!s.bar) return 0;
    active_colours(s.bar);
    window_paint(s.bar);
    menu_set_current(s.bar, 0);
    menu_bar_run(s.bar);
    idle_colours(s.bar);
    window_paint(s.bar);
    return PendingCommand;
}
