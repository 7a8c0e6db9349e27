#include "notes/text_editor_menus.h"

#include "screen/field_type.h"
#include "screen/menu.h"
#include "screen/screen_table.h"
#include "ui/dialog_look.h"

#include <vector>

namespace {

int g_chosen = 0;

void choose(int code) {
    g_chosen = code;
}

struct Item {
    const char* tmpl;
    int code; // 0: a line of text only
};

struct PullDown {
    int row, col, height, width;
    std::vector<Item> items;
};

const PullDown kPullDowns[4] = {
    {2,
     0,
     6,
     21,
     {{"@p[ 0,0]@fbh1[ Save file   (alt-s) ]", 103},
      {"@p[ 1,0]@[21,─]", 0},
      {"@p[ 2,0]@fbh1[ Print       (alt-p) ]", 105},
      {"@p[ 3,0]@[21,─]", 0},
      {"@p[ 4,0]@fbh8[ Save & quit (alt-q) ]", 107},
      {"@p[ 5,0]@fbh2[ Exit                ]", 106}}},
    {2,
     10,
     7,
     18,
     {{"@p[0,0]@fbh1[ Mark   (shft ↕↔) ]", 201},
      {"@p[1,0]@fbh1[ Column  (ctrl-b) ]", 202},
      {"@p[2,0]@fbh1[ Unmark  (ctrl-u) ]", 203},
      {"@p[3,0]@[18,─]", 0},
      {"@p[4,0]@fbh15[ Cut     (ctrl-x) ]", 204},
      {"@p[5,0]@fbh15[ Copy    (ctrl-c) ]", 205},
      {"@p[6,0]@fbh15[ Paste   (ctrl-v) ]", 206}}},
    {2,
     20,
     3,
     20,
     {{"@p[0,0]@fbh1[ Search for    (F4) ]", 301},
      {"@p[1,0]@fbh8[ Search again  (F3) ]", 302},
      {"@p[2,0]@fbh1[ Replace  (ctrl-F4) ]", 303}}},
    {2,
     30,
     5,
     27,
     {{"@p[0,0]@fbh8[ Insert date      (ctrl-d) ]", 401},
      {"@p[1,0]@fbh1[ Page break       (ctrl-p) ]", 402},
      {"@p[2,0]@[27,─]", 0},
      {"@p[3,0]@fbh8[ Toggle insert    (ctrl-I) ]", 403},
      {"@p[4,0]@fbh8[ Toggle wrap      (ctrl-W) ]", 404}}},
};

const char* const kTitles[4] = {"@p[0,1]@fh2b[  File  ]", "@p[0,10]@fh2b[  Block  ]",
                                "@p[0,20]@fh2b[ Search ]", "@p[0,30]@fh2b[  Util  ]"};

// The pop-ups' items end the menu with their field number + 1.
const Item kMouseItems[] = {
    {"@p[ 0,0]@f[ Paste        ]", 206},
    {"@p[ 1,0]@[14,─]", 0},
    {"@p[ 2,0]@f[ Column Block ]", 202},
    {"@p[ 3,0]@[14,─]", 0},
    {"@p[ 4,0]@f[ Save         ]", 103},
    {"@p[ 5,0]@f[ Save & Exit  ]", 107},
    {"@p[ 6,0]@[14,─]", 0},
    {"@p[ 7,0]@f[ Search again ]", 302},
    {"@p[ 8,0]@[14,─]", 0},
    {"@p[ 9,0]@f[ Date         ]", 401},
    {"@p[10,0]@f[ Page break   ]", 402},
};
const Item kBlockItems[] = {
    {"@p[0,0]@f[ Cut  (ctrl-X) ]", 204},
    {"@p[1,0]@f[ Copy (ctrl-C) ]", 205},
};

std::vector<ActionObject*>& actions() {
    static std::vector<ActionObject*> a;
    return a;
}

Window* build_pulldown(const PullDown& def) {
    Layout* l = layout_new();
    if (!l) return nullptr;
    for (const Item& item : def.items) {
        int ok = 1;
        if (item.code) {
            ActionObject* a = action_object_open(choose, item.code);
            if (a) actions().push_back(a);
            ok = a && layout_add(l, item.tmpl, nullptr, &ftype_menu_item, static_cast<Bound*>(a));
        } else {
            ok = layout_add(l, item.tmpl);
        }
        if (!ok) {
            layout_free(l);
            return nullptr;
        }
    }
    return menu_from_layout(l, 0, MenuLook(def.row, def.col, def.height, def.width));
}

template <int N> Window* build_popup(const Item (&items)[N], int row, int col, int h, int w) {
    Layout* l = layout_new();
    if (!l) return nullptr;
    for (const Item& item : items) {
        if (!(item.code ? layout_add(l, item.tmpl, nullptr, &ftype_menu_item)
                        : layout_add(l, item.tmpl))) {
            layout_free(l);
            return nullptr;
        }
    }
    return menu_from_layout(l, 0, MenuLook(row, col, h, w));
}

// The code of the popup item a run ended on (its field number + 1).
template <int N> int popup_code(const Item (&items)[N], int exit_code) {
    int field = 0;
    for (const Item& item : items) {
        if (!item.code) continue;
        if (++field == exit_code) return item.code;
    }
    return 0;
}

void bar_colours(Window* bar, bool active) {
    if (active) {
        form_set_colours(bar, ColourTable[CR_MENU_FIELD], ColourTable[CR_IDLE_FIELD],
                         ColourTable[CR_MENU_CURRENT]);
        form_set_hot_colours(bar, ColourTable[CR_MENU_HOT], ColourTable[CR_MENU_HOT_CURRENT]);
    } else {
        form_set_colours(bar, ColourTable[CR_IDLE_FIELD], ColourTable[CR_IDLE_FIELD],
                         ColourTable[CR_IDLE_CURRENT]);
        form_set_hot_colours(bar, ColourTable[CR_IDLE_HOT], ColourTable[CR_IDLE_HOT_CURRENT]);
    }
}

} // namespace

int BuildEditorMenus(EditorMenus* m) {
    *m = EditorMenus{};
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i)
        ok = (m->pulldowns[i] = build_pulldown(kPullDowns[i])) != nullptr;
    Layout* l = ok ? layout_new() : nullptr;
    ok = ok && l;
    for (int i = 0; i < 4 && ok; ++i)
        ok = layout_add(l, kTitles[i], nullptr, &ftype_menu_item, window_bound(m->pulldowns[i]));
    if (ok) {
        layout_finish(l);
        m->bar = menu_open(l, 1);
        ok = m->bar != nullptr;
    }
    if (!ok && l && !m->bar) layout_free(l);
    if (ok) {
        m->mouse_menu = build_popup(kMouseItems, 8, 60, 11, 14);
        m->block_menu = build_popup(kBlockItems, 16, 60, 2, 15);
        ok = m->mouse_menu && m->block_menu;
    }
    if (!ok) {
        DestroyEditorMenus(m);
        return -1;
    }
    WindowLook look = MenuLook(0, 0, 1, 80);
    look.border = false;
    look.shadow = false;
    window_apply_look(m->bar, look);
    bar_colours(m->bar, false);
    return 1;
}

void DestroyEditorMenus(EditorMenus* m) {
    window_close(m->bar);
    for (Window*& p : m->pulldowns) {
        window_close(p);
        p = nullptr;
    }
    window_close(m->mouse_menu);
    window_close(m->block_menu);
    for (ActionObject* a : actions())
        action_object_close(a);
    actions().clear();
    *m = EditorMenus{};
}

void PaintEditorBar(EditorMenus* m) {
    if (!m->bar) return;
    bar_colours(m->bar, false);
    window_paint(m->bar);
}

int RunEditorBar(EditorMenus* m) {
    if (!m->bar) return 0;
    g_chosen = 0;
    bar_colours(m->bar, true);
    window_paint(m->bar);
    menu_set_current(m->bar, 0);
    int code = menu_bar_run(m->bar);
    bar_colours(m->bar, false);
    window_paint(m->bar);
    return g_chosen ? g_chosen : code;
}

int RunEditorMouseMenu(EditorMenus* m) {
    if (!m->mouse_menu) return 0;
    menu_set_current(m->mouse_menu, -1);
    int code = popup_code(kMouseItems, menu_run(m->mouse_menu));
    window_hide(m->mouse_menu);
    return code;
}

int RunEditorBlockMenu(EditorMenus* m) {
    if (!m->block_menu) return 0;
    menu_set_current(m->block_menu, -1);
    int code = popup_code(kBlockItems, menu_run(m->block_menu));
    window_hide(m->block_menu);
    return code;
}
