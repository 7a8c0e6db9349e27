/*
 * Builds, paints, runs and tears down the top menu bar from two constant tables, one of menus and
 * one of bar items. BuildMenuBar turns each table line into a template, bound to a submenu's
 * window or to an action object that holds a command code, and RunMenuBar hands back the code that
 * the run ends with. Windows and action objects are kept in the session's MenuBarState, so
 * painting or running before a build does nothing, and DestroyMenuBar releases them. MenuItems
 * reads the same tables without building a window.
 */
#include "shell/menu_bar.h"

#include "screen/field_type.h"
#include "screen/menu.h"
#include "screen/screen_table.h"
#include "ui/command_list.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"

#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

// One line of a menu: a command's item, a submenu's item, or a line of text
// only. A command's item shows the command's menu text and hint from the
// list of commands (ui/commands.def).
struct MenuLine {
    // Null in the unused tail of a menu's array, which is how lines_of finds the end.
    const char* place;                  // the template up to the item's text
    Command command = Command::Nothing; // Nothing: a submenu's item or text only
    // An index into kMenus; -1 stands for none because 0 is a real menu, M_FILE.
    int opens = -1;                     // the menu an item opens
    int hint_gap = 1;                   // blanks after the hint
};

// Room for the longest menus, which use 11 lines; a longer list than this in kMenus does not
// compile.
constexpr int kMostMenuLines = 16;

struct MenuDef {
    int row, col, height, width;
    int item_width; // the items' width, from their first blank to the last
    int indent;     // blanks before an item's text
    MenuLine lines[kMostMenuLines]; // those in use come first, each with its template
};

// The order must match the entries of kMenus, which is indexed by these values; M_COUNT also sizes
// the list of built windows.
enum { M_FILE, M_LAYOUT, M_ROSTER, M_STATS, M_PRINT, M_EDIT, M_ENTER_SCORES, M_DROP, M_COUNT };

// Row 2 relative to the bar; submenus relative to the Stats pull-down's inside.
const int kStatsRow = 2, kStatsCol = 27;

using C = Command;

// Each height equals the number of lines in its menu, so adding a line means raising the height
// and renumbering the rows in the templates after it. The last two entries are the submenus,
// placed from the Stats position: the drop menu stands at row 2 + 1 + 7 = 10, column 27 + 1 + 26 =
// 54.
constexpr MenuDef kMenus[M_COUNT] = {
    {2,
     0,
     9,
     25,
     23,
     2,
     {{"@p[0,1]@fh2b", C::SaveFile},
      {"@p[1,1]@fh2b", C::LoadFile},
      {"@p[2,1]@fh2b", C::NewFile},
      {"@p[3,1]@fh2b", C::ImportScores},
      {"@p[4,1]@[23,─]"},
      {"@p[5,1]@fh9b", C::SaveAndQuit},
      {"@p[6,1]@fh3b", C::Exit},
      {"@p[7,1]@[23,─]"},
      {"@p[8,1]@fh2b", C::KeyReference, -1, 2}}},
    {2,
     9,
     6,
     27,
     25,
     2,
     {{"@p[0,1]@fh2b", C::ChangeLayout},
      {"@p[1,1]@fh10b", C::SaveDefaultLayout},
      {"@p[2,1]@[25,─]"},
      {"@p[3,1]@fh2b", C::StudentData},
      {"@p[4,1]@[25,─]"},
      {"@p[5,1]@fh2b", C::LockFieldsDialog}}},
    {2,
     18,
     11,
     29,
     27,
     2,
     {{"@p[0,1]@fh6b", C::AddStudents},
      {"@p[1,1]@fh2b", C::InsertStudent},
      {"@p[2,1]@fh2b", C::DeleteStudent},
      {"@p[3,1]@[27,─]"},
      {"@p[4,1]@fh2b", C::Alphabetize},
      {"@p[5,1]@fh2b", C::RankByAverage},
      {"@p[6,1]@fh2b", C::SortByScore},
      {"@p[7,1]@fh2b", C::GroupBySection},
      {"@p[8,1]@fh3b", C::ExchangeNameId},
      {"@p[9,1]@[27,─]"},
      {"@p[10,1]@fh2b", C::FindStudent}}},
    {kStatsRow,
     kStatsCol,
     11,
     29,
     27,
     2,
     {{"@p[0,1]@fh2b[  Enter scores             ]", C::Nothing, M_ENTER_SCORES},
      {"@p[1,1]@[27,─]"},
      {"@p[2,1]@fh12b", C::AveragingMethod},
      {"@p[3,1]@fh2b", C::LetterGrades},
      {"@p[4,1]@[27,─]"},
      {"@p[5,1]@fh2b", C::ComputeAverage},
      {"@p[6,1]@fh2b", C::AverageOf},
      {"@p[7,1]@fh2b", C::Distributions},
      {"@p[8,1]@fh2b", C::ZScores},
      {"@p[9,1]@[27,─]"},
      {"@p[10,1]@fh3b[  Drop scores              ]", C::Nothing, M_DROP}}},
    {2,
     36,
     8,
     22,
     20,
     2,
     {{"@p[0,1]@fh8b", C::PrintSheet},
      {"@p[1,1]@fh8b", C::PrintStudent},
      {"@p[2,1]@fh8b", C::PrintRosterGrid},
      {"@p[3,1]@fh8b", C::PrintNotes},
      {"@p[4,1]@[20,─]"},
      {"@p[5,1]@fh2b", C::CustomPrint},
      {"@p[6,1]@[20,─]"},
      {"@p[7,1]@fh10b", C::PrinterOptions}}},
    {2,
     45,
     8,
     30,
     28,
     2,
     {{"@p[0,1]@fh10b", C::EditStudentNote},
      {"@p[1, 1]@fh2b", C::EditClassNote},
      {"@p[2,1]@[28,─]"},
      {"@p[3,1]@fh2b", C::ViewStudentNote},
      {"@p[4,1]@fh5b", C::ViewClassNote},
      {"@p[5,1]@[28,─]"},
      {"@p[6,1]@fh2b", C::Undo},
      {"@p[7,1]@fh2b", C::Redo}}},
    {kStatsRow + 1 - 1,
     kStatsCol + 1 + 26,
     2,
     13,
     11,
     1,
     {{"@p[0,1]@fh1b", C::EnterNumericalScores}, {"@p[1,1]@fh1b", C::EnterLetterScores}}},
    {kStatsRow + 1 + 7,
     kStatsCol + 1 + 26,
     4,
     21,
     21,
     2,
     {{"@p[0,1]@fh2b", C::DropLow},
      {"@p[1,1]@fh7b", C::DropNextLowest},
      {"@p[2,1]@fh7b", C::DropHighAndLow},
      {"@p[3,1]@fh2b", C::UndropAll}}},
};

// A menu's lines: those before the first without a template.
std::span<const MenuLine> lines_of(const MenuDef& def) {
    // The bound is tested first, so a menu that fills its array ends there without a null entry.
    std::size_t n = 0;
    while (n < std::size(def.lines) && def.lines[n].place) ++n;
    return {def.lines, n};
}

// The places a text takes on the screen (its UTF-8 characters).
int text_width(const std::string& s) {
    int n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: the three bytes of "─"
    // give a width of 1.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The template of a line: a command's item gets its text and hint.
std::string line_template(const MenuDef& def, const MenuLine& line) {
    // Separators and submenu items carry their whole text in the table already.
    if (line.command == C::Nothing) return line.place;
    const CommandInfo& info = InfoOf(line.command);
    std::string text = std::string(static_cast<std::size_t>(def.indent), ' ') + info.menu;
    std::string tail;
    if (info.hint[0])
        tail = "(" + std::string(info.hint) + ")" +
               std::string(static_cast<std::size_t>(line.hint_gap), ' ');
    // Blanks between text and hint push the hint to the right edge. With item_width 23 and indent
    // 2, a 9-letter text takes 11 places and a hint "F2" with its brackets and one blank takes 5,
    // which leaves 7.
    const int pad = def.item_width - text_width(text) - text_width(tail);
    // A negative pad must not reach the cast, where it would become a huge length; a text that is
    // too long simply runs past item_width.
    text += std::string(static_cast<std::size_t>(pad > 0 ? pad : 0), ' ') + tail;
    return std::string(line.place) + "[" + text + "]";
}

// An entry sets either opens or command, and BuildMenuBar tests opens first to tell the two kinds
// apart.
struct BarItem {
    const char* tmpl;
    int opens;       // a pull-down, or -1
    Command command; // a scroll button's command
};

const BarItem kBar[] = {
    {"@p[0,0]@fh2b[  File  ]", M_FILE, C::Nothing},
    {"@p[0,9]@fh1b[ Layout ]", M_LAYOUT, C::Nothing},
    {"@p[0,18]@fh2b[ Roster ]", M_ROSTER, C::Nothing},
    {"@p[0,27]@fh2b[ Stats  ]", M_STATS, C::Nothing},
    {"@p[0,36]@fh1b[ Print  ]", M_PRINT, C::Nothing},
    {"@p[0,45]@fh2b[  Edit  ]", M_EDIT, C::Nothing},
    {"@p[0,56]@fb[  <<  ]", -1, C::ScrollPageLeft},
    {"@p[0,62]@fb[   <  ]", -1, C::ScrollLeft},
    {"@p[0,68]@fb[  >   ]", -1, C::ScrollRight},
    {"@p[0,74]@fb[  >>  ]", -1, C::ScrollPageRight},
};

// An item's action object carries its command's code; the bar's run ends
// with the chosen one's.
ActionObject* new_action(MenuBarState& s, int code) {
    ActionObject* a = action_object_open(nullptr, code);
    // Recorded at once, so that DestroyMenuBar can close it even when the build fails at a later
    // item.
    if (a) s.actions.push_back(a);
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

// Works depth first, because an item can be bound to its submenu only once that window exists. On
// failure it returns null and leaves the windows and action objects already recorded in the state
// for DestroyMenuBar.
Window* build_menu(MenuBarState& s, int index) {
    // Sized in full before any recursion, so the slots stay put while submenus fill theirs.
    if (s.menus.size() < M_COUNT) s.menus.resize(M_COUNT, nullptr);
    if (s.menus[index]) return s.menus[index];
    const MenuDef& def = kMenus[index];
    Layout* l = layout_new();
    if (!l) return nullptr;
    for (const MenuLine& line : lines_of(def)) {
        const std::string tmpl = line_template(def, line);
        int ok;
        // Submenu items and plain text both have Command::Nothing; only opens tells them apart.
        if (line.opens >= 0) {
            Window* sub = build_menu(s, line.opens);
            if (!sub) {
                layout_free(l);
                return nullptr;
            }
            ok = layout_add(l, tmpl.c_str(), nullptr, &ftype_menu_item, window_bound(sub));
        } else if (line.command != C::Nothing) {
            ActionObject* a = new_action(s, CodeOf(line.command));
            if (!a) {
                layout_free(l);
                return nullptr;
            }
            ok = layout_add(l, tmpl.c_str(), nullptr, &ftype_menu_item, static_cast<Bound*>(a));
        } else {
            ok = layout_add(l, tmpl.c_str());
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

// The pull-downs' items come first, in table order, then the scroll buttons; separators and items
// that open a menu are left out.
std::vector<MenuItem> MenuItems() {
    std::vector<MenuItem> items;
    for (const MenuDef& def : kMenus)
        for (const MenuLine& line : lines_of(def))
            if (line.command != C::Nothing) items.push_back({line.command, line_template(def, line)});
    for (const BarItem& item : kBar)
        if (item.command != C::Nothing) items.push_back({item.command, item.tmpl});
    return items;
}

int BuildMenuBar(Session& session) {
    MenuBarState& s = session.menu_bar;
    // A second call keeps the bar that is already there.
    if (s.bar) return 1;
    Layout* l = layout_new();
    bool ok = l != nullptr;
    for (const BarItem& item : kBar) {
        if (!ok) break;
        Bound* b = nullptr;
        if (item.opens >= 0) {
            b = window_bound(build_menu(s, item.opens));
        } else {
            b = new_action(s, CodeOf(item.command));
        }
        // The first item that cannot be bound or added clears ok, and the loop stops at the next
        // one.
        ok = b && layout_add(l, item.tmpl, nullptr, &ftype_menu_item, b);
    }
    if (ok) {
        layout_finish(l);
        s.bar = menu_open(l, 1);
        ok = s.bar != nullptr;
    }
    if (!ok) {
        // Without a bar window the layout still has to be freed here.
        if (l && !s.bar) layout_free(l);
        ShowMemoryWarning();
        // Clears the half-built state, so a later call starts afresh instead of reusing some of
        // the menus.
        DestroyMenuBar(session);
        return -1;
    }
    // The pull-downs use MenuLook as it comes; the bar, a single row of 80 columns, turns border
    // and shadow off.
    WindowLook look = MenuLook(0, 0, 1, 80);
    look.border = false;
    look.shadow = false;
    window_apply_look(s.bar, look);
    return 1;
}

void PaintMenuBar(Session& session) {
    MenuBarState& s = session.menu_bar;
    if (!s.bar) return;
    idle_colours(s.bar);
    window_paint(s.bar);
}

void DestroyMenuBar(Session& session) {
    MenuBarState& s = session.menu_bar;
    // Windows are closed before the action objects that their items are bound to. After a failed
    // build, or when shutdown calls this a second time, the pointers passed here can be null.
    window_close(s.bar);
    s.bar = nullptr;
    for (Window*& m : s.menus) {
        window_close(m);
        // The list keeps its size; a null slot makes build_menu build that menu again.
        m = nullptr;
    }
    for (ActionObject* a : s.actions)
        action_object_close(a);
    s.actions.clear();
}

int RunMenuBar(Session& session) {
    MenuBarState& s = session.menu_bar;
    if (!s.bar) return 0;
    active_colours(s.bar);
    window_paint(s.bar);
    // Each run starts at item 0, wherever the last one ended.
    menu_set_current(s.bar, 0);
    const int code = menu_bar_run(s.bar);
    // The idle colours return before the code is handed back, so the bar no longer looks active
    // when the caller acts on the command.
    idle_colours(s.bar);
    window_paint(s.bar);
    return code;
}
