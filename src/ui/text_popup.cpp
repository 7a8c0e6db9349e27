/*
 * Shows text in windows built from field templates and derives the key help from the command list.
 * A popup splits its text into lines, hangs the scroll state on the window and runs the form; its
 * key handler moves the offsets in that state and refills the row fields. The help screen instead
 * composes its lines once, joins them into one template and waits for a key. Where no window can
 * be made, both end in the memory warning.
 */
#include "ui/text_popup.h"

#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "ui/command_list.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Scroll state of one popup: top and left are the line and character at the window's upper left
// corner, widest is the longest line's length.
struct PopupState {
    std::vector<std::string> lines;
    int top = 0;
    int left = 0;
    int rows = 0;
    int cols = 0;
    int widest = 0;
};

// Sets every row, with an empty string where no text is left, so that nothing stays from before a
// scroll. The test on left also keeps substr from throwing on a start past the line's end.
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
    // The largest top that still fills the window: 20 lines in 8 rows give 12; a text shorter than
    // the window gives 0 and does not scroll.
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
        // Keeps the last character of the widest line reachable: with widest 72, left stops at 71.
        p.left = std::min(std::max(0, p.widest - 1), p.left + 5);
        break;
    case KEY_CTRL_LEFT:
        p.left = 0;
        break;
    case KEY_CTRL_RIGHT:
        // Puts the end of the widest line at the right edge: 72 characters in 60 columns give left
        // 12.
        p.left = std::max(0, p.widest - p.cols);
        break;
    case KEY_ESC:
        form_abandon(w);
        return 1;
    case KEY_MOUSE_LEFT:
    case KEY_MOUSE_RIGHT: {
        int r, c;
        mouse_last_event(&r, &c);
        // A click outside closes the popup as Esc does; one inside changes nothing.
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
    // Text after the last LF is a line too, but an LF at the very end adds no empty one.
    if (!cur.empty()) p.lines.push_back(cur);
    for (const auto& l : p.lines)
        p.widest = std::max(p.widest, static_cast<int>(l.size()));
    // One protected line field per row of the window.
    std::vector<std::string> templates;
    std::vector<ScreenLine> lines;
    for (int r = 0; r < rows; ++r)
        templates.push_back("@p[" + std::to_string(r) + ",0]@fp[@[" + std::to_string(columns) +
                            ",#]]");
    // A loop of its own, because the entries point into the template strings: growing templates
    // after taking a pointer could leave it dangling.
    for (const std::string& t : templates)
        lines.push_back({t.c_str(), nullptr, &ftype_string});
    Window* w = form_from_lines(
        lines.data(), rows, DialogLook(11 - rows / 2, 40 - columns / 2, rows, columns, nullptr));
    if (!w) {
        ShowMemoryWarning();
        return;
    }
    if (title) border_message_cp437(w, BORDER_TITLE, title);
    // The window borrows a local, which holds because it is closed before this function returns.
    // Set this before the form runs: popup_keys uses the pointer unchecked.
    window_set_user(w, &p);
    window_set_special(w, popup_keys);
    window_set_cursor_visible(w, 0);
    show_lines(w, p);
    window_paint(w);
    form_run(w);
    window_close(w);
}

namespace {

// The key reference has two columns: a key's line in the left one is
// "  label:" and its keys ending at place 24; in the right one, from place
// 30, "label:" and its keys ending at place 53. The keys' names come from the
// list of commands (ui/commands.def).
constexpr int kLeftEnd = 24, kRightStart = 30, kRightWidth = 23;

// Rows start at 5, below the headings KeyReferenceLines writes itself, and must stay under 16, the
// size of the vectors they index.
const ReferenceKey kReferenceKeys[] = {
    {5, false, "Student data box", Command::StudentData},
    {6, false, "find student", Command::FindStudent},
    {7, false, "spreadsheet layout", Command::ChangeLayout, KeyWhen::Spreadsheet},
    {8, false, "roster layout", Command::ChangeLayout, KeyWhen::Roster},
    {10, false, "lock fields", Command::LockFields},
    {11, false, "unlock fields", Command::UnlockFields},
    {12, false, "undo", Command::Undo},
    {13, false, "menu", Command::MenuBar, KeyWhen::Always, 2},
    {14, false, "redo", Command::Redo},
    {15, false, "quick adder", Command::QuickAdder},
    {5, true, "save data", Command::SaveFile},
    {6, true, "save & quit", Command::SaveAndQuit},
    {7, true, "aver method", Command::AveragingMethod},
    {8, true, "compute aver", Command::ComputeAverage},
    {9, true, "distributions", Command::Distributions},
    {10, true, "alphabetize", Command::Alphabetize},
    {11, true, "rank by aver", Command::RankByAverage},
    {12, true, "switch name/id", Command::ExchangeNameId},
    {13, true, "edit note", Command::EditStudentNote},
    {14, true, "view note", Command::ViewStudentNote},
    {15, true, "class note", Command::EditClassNote, KeyWhen::Shifted},
};

std::string padded(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// A label and its keys, the keys ending at the column's last place.
std::string key_cell(const std::string& label, const std::string& keys, std::size_t width) {
    // For "  undo" with a two-character key name and width 24, the 7 characters with the colon are
    // padded to 22. A cell too long for its width is not cut.
    std::string cell = label + ":";
    return padded(cell, width > keys.size() ? width - keys.size() : 0) + keys;
}

} // namespace

std::span<const ReferenceKey> KeyReferenceKeys() {
    return kReferenceKeys;
}

std::string ReferenceKeys(Command command, KeyWhen when, int count) {
    std::string text;
    int shown = 0;
    // Bindings are filtered before they are counted, so a skipped one uses up none of count;
    // without a match the text stays empty.
    for (const KeyBinding& b : InfoOf(command).keys.all()) {
        if (b.context != KeyContext::Sheet || b.opens) continue;
        if (when != KeyWhen::Always && b.when != when) continue;
        if (shown == count) break;
        if (shown++) text += " or  ";
        text += ReferenceKeyName(b);
    }
    return text;
}

std::vector<std::string> KeyReferenceLines() {
    std::vector<std::string> left(16), right(16);
    auto first_key = [](Command c) { return ReferenceKeys(c, KeyWhen::Always, 1); };
    // The movement keys are the view's own; the scroll keys are commands.
    left[1] = "  Movement keys:";
    right[1] = "Scroll Score Columns:";
    left[2] = "         CTRL-ARROWS,";
    right[2] = "   " + first_key(Command::ScrollRight) + ", " + first_key(Command::ScrollLeft) + ",";
    left[3] = "         TAB, SHIFT-TAB";
    right[3] =
        "   " + first_key(Command::ScrollPageLeft) + ", " + first_key(Command::ScrollPageRight);
    for (const ReferenceKey& k : kReferenceKeys) {
        const std::string keys = ReferenceKeys(k.command, k.when, k.keys);
        const auto row = static_cast<std::size_t>(k.row);
        if (k.right)
            right[row] = key_cell(k.label, keys, kRightWidth);
        else
            left[row] = key_cell("  " + std::string(k.label), keys, kLeftEnd);
    }
    std::vector<std::string> rows(16);
    // The left part is padded to place 30 even when empty, as in row 9, so the right column stays
    // aligned.
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r] = right[r].empty() ? left[r] : padded(left[r], kRightStart) + right[r];
    return rows;
}

void ShowKeyReference() {
    WindowLook look = DialogLook(3, 11, 17, 55, "[ Key Reference ]");
    look.prompt = "Press any key to continue...";
    // One template: the lines one below the other from the window's top.
    const std::vector<std::string> rows = KeyReferenceLines();
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r)
        text += (r ? "\n" : "") + rows[r];
    const ScreenLine lines[] = {{text.c_str()}};
    Window* w = form_from_lines(lines, 1, look);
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
