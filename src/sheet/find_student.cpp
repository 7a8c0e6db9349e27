/*
 * Runs a one-line prompt whose key function does all the work while the sheet's grid stays visible
 * behind it. The typed text lives in FindRun, not in the field: each change to it searches the
 * table, moves the grid's cursor and repaints both windows. FindRun also keeps the starting cell,
 * so that the search can be undone.
 */
#include "sheet/find_student.h"

#include "core/search_fold.h"
#include "core/student_table.h"
#include "screen/field_type.h"
#include "screen/list.h"
#include "screen/screen_table.h"
#include "screen/window.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"

#include <string>

namespace {

constexpr std::size_t kLongest = 25; // a name or an ID

const ScreenLine kPrompt[] = {
    {" Find student:"},
    {"@p[0,15]@f[@[25,#]]", nullptr, &ftype_string},
};

struct FindRun {
    Session* session = nullptr;
    Window* grid = nullptr;
    std::string text;      // typed, PC character set
    int start_row = 0;     // where the cursor was
    int start_field = 0;
};

// folded must already have been through FoldForSearch; only the name and ID are folded here, and a
// match anywhere inside either counts.
bool Holds(const ClassData& cls, int row, const std::string& folded) {
    char name[26], id[26];
    GetNameText(cls, row, name, sizeof name);
    GetIdText(cls, row, id, sizeof id);
    return FoldForSearch(name).find(folded) != std::string::npos ||
           FoldForSearch(id).find(folded) != std::string::npos;
}

void Show(Window* prompt, const FindRun& run) {
    field_set_text(prompt, 0, run.text.c_str());
    // The cursor after the text, where the next character goes.
    if (Field* f = form_get_field(prompt, 0)) {
        field_set_cursor(f, static_cast<int>(run.text.size()));
        field_fix_scroll(f);
    }
    // The grid goes first, since the prompt lies over its top and would be painted over.
    window_paint(run.grid);
    window_paint(prompt);
}

void GoTo(FindRun& run, int row) {
    list_goto(run.grid, row, run.start_field);
}

// Typing: the first student from the top; F3: the next after the cursor.
void Search(Window* prompt, FindRun& run, bool next) {
    // Backspace has emptied the text: the cursor returns to where it was before the prompt, not to
    // the first student.
    if (run.text.empty()) {
        GoTo(run, run.start_row);
        Show(prompt, run);
        return;
    }
    const int from = next ? list_current_row(run.grid) + 1 : 0;
    bool wrapped = false;
    const int row = FindStudentRow(run.session->cls, run.text, from, &wrapped);
    if (row < 0) {
        StatusMessage("No student matches", STATUS_ALERT_NOW);
    } else {
        GoTo(run, row);
        if (next && wrapped) StatusMessage("Round to the first student again", STATUS_NORMAL_NOW);
    }
    Show(prompt, run);
}

// Returns 1 for every key, so none gets past this function to edit the field behind run.text's
// back.
int prompt_keys(Window* w, KeyCode key) {
    FindRun& run = *static_cast<FindRun*>(window_user(w));
    switch (key) {
    case KEY_ENTER:
        form_exit(w, 1);
        return 1;
    case KEY_ESC:
        form_abandon(w);
        return 1;
    case KEY_F3:
    case KEY_CTRL_F:
        Search(w, run, true);
        return 1;
    case KEY_BACKSPACE:
        if (!run.text.empty()) {
            run.text.pop_back();
            Search(w, run, false);
        }
        return 1;
    default:
        break;
    }
    const unsigned char c = static_cast<unsigned char>(key & 0xFF);
    // Control characters and DEL are refused, and at 25 characters further typing is dropped
    // without a new search.
    if (c >= 0x20 && c != 0x7F && run.text.size() < kLongest) {
        run.text += static_cast<char>(c);
        Search(w, run, false);
    }
    return 1; // every other key does nothing here
}

} // namespace

int FindStudentRow(const ClassData& cls, const std::string& text, int from, bool* wrapped) {
    *wrapped = false;
    const int count = StudentCount(cls);
    if (count < 1 || text.empty()) return -1;
    if (from < 0 || from >= count) from = 0;
    const std::string folded = FoldForSearch(text);
    for (int i = 0; i < count; ++i) {
        // With 5 students and from 3 the rows tried are 3, 4, 0, 1, 2; a match in row 1 sets
        // wrapped. When F3 starts after the cursor's row 2, that row comes last, so a sole match
        // is found again.
        const int row = (from + i) % count;
        if (Holds(cls, row, folded)) {
            *wrapped = row < from;
            return row;
        }
    }
    return -1;
}

int FindStudent(Session& session) {
    Window* grid = session.view.view.window;
    if (!grid) return 0;
    FindRun run;
    run.session = &session;
    run.grid = grid;
    run.start_row = list_current_row(grid);
    run.start_field = list_current_field(grid);
    WindowLook look = DialogLook(1, 2, 1, 41);
    look.border = false;
    look.shadow = false;
    Window* w = form_from_lines(kPrompt, count_of(kPrompt), look);
    if (!w) {
        ShowMemoryWarning();
        return 0;
    }
    // The key function uses this pointer unchecked, so it is set before the form runs. run is a
    // local, which outlives the window closed below.
    window_set_user(w, &run);
    window_set_special(w, prompt_keys);
    Show(w, run);
    const int code = form_run(w);
    window_close(w);
    // Code 0 means the prompt was abandoned; Enter leaves with 1 and keeps the row found.
    if (code == 0) GoTo(run, run.start_row);
    window_paint(grid);
    return 1;
}
