/*
 * Builds, paints and runs the menus of the text editor from constant tables of commands and screen
 * templates. BuildEditorMenus makes the four pull-downs first, binds each to a title of the bar,
 * then makes the two pop-ups; DestroyEditorMenus takes it all down again. The Run functions all
 * give back a command's code or 0, but reach it in two ways: a pull-down's item carries the code
 * in its action object, while a pop-up's item is found again by its field number. The windows stay
 * open between runs and are shared through the EditorMenus struct.
 */
#include "notes/text_editor_menus.h"

#include "notes/editor_commands.h"

#include "screen/field_type.h"
#include "screen/menu.h"
#include "screen/screen_table.h"
#include "ui/dialog_look.h"

#include <string>
#include <vector>

namespace {

using E = EditorCommand;

// A pull-down's line: a command's item, with the command's text and hint
// from the editor's list of commands (notes/editor_commands.def), or a line
// of text only.
struct Item {
    const char* place;             // the template up to the item's text
    E command = E::Nothing;        // Nothing: a line of text only
};

// The place and inner size of a pull-down. The width is also what item_template pads each command
// to, so it has to agree with the number in the item list's separator lines, such as @[21,─] for
// width 21.
struct PullDown {
    int row, col, height, width;
    std::vector<Item> items;
};

// Every pull-down's items are as wide as the pull-down, one blank before the
// text and one after the hint.
const PullDown kPullDowns[4] = {
    {2,
     0,
     6,
     21,
     {{"@p[ 0,0]@fbh1", E::SaveFile},
      {"@p[ 1,0]@[21,─]"},
      {"@p[ 2,0]@fbh1", E::Print},
      {"@p[ 3,0]@[21,─]"},
      {"@p[ 4,0]@fbh8", E::SaveAndQuit},
      {"@p[ 5,0]@fbh2", E::Exit}}},
    {2,
     10,
     7,
     18,
     {{"@p[0,0]@fbh1", E::Mark},
      {"@p[1,0]@fbh1", E::MarkColumn},
      {"@p[2,0]@fbh1", E::Unmark},
      {"@p[3,0]@[18,─]"},
      {"@p[4,0]@fbh15", E::Cut},
      {"@p[5,0]@fbh15", E::Copy},
      {"@p[6,0]@fbh15", E::Paste}}},
    {2,
     20,
     3,
     20,
     {{"@p[0,0]@fbh1", E::Search},
      {"@p[1,0]@fbh8", E::SearchAgain},
      {"@p[2,0]@fbh1", E::Replace}}},
    {2,
     30,
     5,
     27,
     {{"@p[0,0]@fbh8", E::InsertDate},
      {"@p[1,0]@fbh1", E::PageBreak},
      {"@p[2,0]@[27,─]"},
      {"@p[3,0]@fbh8", E::ToggleInsert},
      {"@p[4,0]@fbh8", E::ToggleWrap}}},
};

// In the order of kPullDowns: BuildEditorMenus binds title i to pull-down i, so the two tables
// must be reordered together.
const char* const kTitles[4] = {"@p[0,1]@fh2b[  File  ]", "@p[0,10]@fh2b[  Block  ]",
                                "@p[0,20]@fh2b[ Search ]", "@p[0,30]@fh2b[  Util  ]"};

// The places a text takes on the screen (its UTF-8 characters).
int text_width(const std::string& s) {
    int n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: the three bytes of ─
    // make one place.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Joins the item's place, a bracketed text and the hint pushed to the right edge. With width 21, a
// menu text of 7 places and a hint of 6, the text takes 8 with its blank, the hint 9 with its
// parentheses and blank, and 4 blanks go between them.
std::string item_template(const PullDown& def, const Item& item) {
    if (item.command == E::Nothing) return item.place;
    const EditorCommandInfo& info = InfoOf(item.command);
    std::string text = std::string(" ") + info.menu;
    const std::string tail = info.hint[0] ? "(" + std::string(info.hint) + ") " : "";
    // A text and hint wider than the pull-down make this negative; the padding is then left out
    // and nothing is cut off.
    const int pad = def.width - text_width(text) - text_width(tail);
    text += std::string(static_cast<std::size_t>(pad > 0 ? pad : 0), ' ') + tail;
    return std::string(item.place) + "[" + text + "]";
}

// A pop-up's item: its whole template (the pop-ups' texts are their own),
// and its command. The pop-ups' items end the menu with their field number + 1.
struct PopupItem {
    const char* tmpl;
    E command = E::Nothing; // Nothing: a line of text only
};

// The separator lines are not fields, so Paste is field 1, Column Block 2 and Save 3. popup_code
// counts the same way, so items can be moved or added here without touching it.
const PopupItem kMouseItems[] = {
    {"@p[ 0,0]@f[ Paste        ]", E::Paste},
    {"@p[ 1,0]@[14,─]"},
    {"@p[ 2,0]@f[ Column Block ]", E::MarkColumn},
    {"@p[ 3,0]@[14,─]"},
    {"@p[ 4,0]@f[ Save         ]", E::SaveFile},
    {"@p[ 5,0]@f[ Save & Exit  ]", E::SaveAndQuit},
    {"@p[ 6,0]@[14,─]"},
    {"@p[ 7,0]@f[ Search again ]", E::SearchAgain},
    {"@p[ 8,0]@[14,─]"},
    {"@p[ 9,0]@f[ Date         ]", E::InsertDate},
    {"@p[10,0]@f[ Page break   ]", E::PageBreak},
};
const PopupItem kBlockItems[] = {
    {"@p[0,0]@f[ Cut  (ctrl-X) ]", E::Cut},
    {"@p[1,0]@f[ Copy (ctrl-C) ]", E::Copy},
};

// A pull-down's items are action objects without a function: the bar's run
// ends with the chosen one's code.
Window* build_pulldown(EditorMenus* m, const PullDown& def) {
    Layout* l = layout_new();
    if (!l) return nullptr;
    for (const Item& item : def.items) {
        const std::string tmpl = item_template(def, item);
        int ok = 1;
        if (item.command != E::Nothing) {
            ActionObject* a = action_object_open(nullptr, CodeOf(item.command));
            // Kept in the list before the item is added to the layout, so that DestroyEditorMenus
            // closes the object even when a later step fails.
            if (a) m->actions.push_back(a);
            // A missing action object counts as a failure too: an item without one would have no
            // code to end the run with.
            ok = a && layout_add(l, tmpl.c_str(), nullptr, &ftype_menu_item, static_cast<Bound*>(a));
        } else {
            ok = layout_add(l, tmpl.c_str());
        }
        if (!ok) {
            layout_free(l);
            return nullptr;
        }
    }
    return menu_from_layout(l, 0, MenuLook(def.row, def.col, def.height, def.width));
}

// The array's length is taken from the table itself, but the height and width are the caller's and
// must be changed along with the table's lines.
template <int N> Window* build_popup(const PopupItem (&items)[N], int row, int col, int h, int w) {
    Layout* l = layout_new();
    if (!l) return nullptr;
    for (const PopupItem& item : items) {
        if (!(item.command != E::Nothing ? layout_add(l, item.tmpl, nullptr, &ftype_menu_item)
                                         : layout_add(l, item.tmpl))) {
            layout_free(l);
            return nullptr;
        }
    }
    return menu_from_layout(l, 0, MenuLook(row, col, h, w));
}

// The code of the popup item a run ended on (its field number + 1).
template <int N> int popup_code(const PopupItem (&items)[N], int exit_code) {
    int field = 0;
    for (const PopupItem& item : items) {
        // Skips text lines without counting them. An exit code of 3 from kMouseItems passes Paste
        // (1) and Column Block (2) and stops at Save.
        if (item.command == E::Nothing) continue;
        if (++field == exit_code) return CodeOf(item.command);
    }
    // Reached for 0 and for a number past the last item, as the count starts at 1.
    return 0;
}

// The idle bar gets one colour for both of its first two settings, while the active bar tells them
// apart.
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

// Lists the pull-downs first, then the mouse pop-up, then the block pop-up. A command found in
// several menus appears once for each: Paste comes from the Block pull-down and again from the
// mouse pop-up.
std::vector<EditorMenuItem> EditorMenuItems() {
    std::vector<EditorMenuItem> items;
    for (const PullDown& def : kPullDowns)
        for (const Item& item : def.items)
            if (item.command != E::Nothing) items.push_back({item.command, item_template(def, item)});
    for (const PopupItem& item : kMouseItems)
        if (item.command != E::Nothing) items.push_back({item.command, item.tmpl});
    for (const PopupItem& item : kBlockItems)
        if (item.command != E::Nothing) items.push_back({item.command, item.tmpl});
    return items;
}

// Clears the struct first, so that after a failure part of the way the windows not yet built are
// null. A set already built must be destroyed before this is called again, since its pointers are
// overwritten here.
int BuildEditorMenus(EditorMenus* m) {
    *m = EditorMenus{};
    bool ok = true;
    // The pull-downs have to exist before the bar's layout, which binds its titles to their
    // windows.
    for (int i = 0; i < 4 && ok; ++i)
        ok = (m->pulldowns[i] = build_pulldown(m, kPullDowns[i])) != nullptr;
    Layout* l = ok ? layout_new() : nullptr;
    ok = ok && l;
    for (int i = 0; i < 4 && ok; ++i)
        ok = layout_add(l, kTitles[i], nullptr, &ftype_menu_item, window_bound(m->pulldowns[i]));
    if (ok) {
        layout_finish(l);
        m->bar = menu_open(l, 1);
        ok = m->bar != nullptr;
    }
    // The layout is freed here only while no bar was opened from it; an open bar is closed by
    // DestroyEditorMenus instead.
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

// The bar goes before the pull-downs its titles are bound to, and the action objects go last,
// after the items that refer to them. The struct is left empty, so no pointer to a closed window
// remains.
void DestroyEditorMenus(EditorMenus* m) {
    window_close(m->bar);
    for (Window*& p : m->pulldowns) {
        window_close(p);
        p = nullptr;
    }
    window_close(m->mouse_menu);
    window_close(m->block_menu);
    for (ActionObject* a : m->actions)
        action_object_close(a);
    *m = EditorMenus{};
}

void PaintEditorBar(EditorMenus* m) {
    if (!m->bar) return;
    bar_colours(m->bar, false);
    window_paint(m->bar);
}

int RunEditorBar(EditorMenus* m) {
    if (!m->bar) return 0;
    // The active colours are on only for the length of the run. They are painted before it starts,
    // and the idle ones are set and painted again however it ended.
    bar_colours(m->bar, true);
    window_paint(m->bar);
    menu_set_current(m->bar, 0);
    int code = menu_bar_run(m->bar);
    bar_colours(m->bar, false);
    window_paint(m->bar);
    return code;
}

int RunEditorMouseMenu(EditorMenus* m) {
    if (!m->mouse_menu) return 0;
    menu_set_current(m->mouse_menu, -1);
    // The run's field number is turned into a command's code here, so callers handle the pop-up
    // and the bar alike.
    int code = popup_code(kMouseItems, menu_run(m->mouse_menu));
    // Hidden and not closed: the same window serves the next click.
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
