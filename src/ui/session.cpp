/*
 * Ties the session's parts together by pointer and runs commands through the operations placed in
 * it. An argument is set just before its command runs and reset afterwards, so the next command
 * does not inherit it.
 */
#include "ui/session.h"

#include "screen/list.h"
#include "ui/messages.h"
#include "ui/undo_history.h"

#include <utility>

Session::Session() : history(new UndoHistory) {
    ClearSelection(&print_settings.selection);
    gradebook.journal = &journal;
    gradebook.replaced_backup = &replaced_backup;
    status_line.journal = &journal;
    RecordChanges(cls, &history->caught);
}

Session::~Session() {
    // The class records into history->caught, so it must be detached before the history is
    // deleted.
    RecordChanges(cls, nullptr);
    delete history;
}

int RunCommand(Session& s, int code) {
    if (s.run_command) return s.run_command(s, code);
    ShowMessage("Internal Error");
    return 1;
}

int RunCommandOnRow(Session& s, int code, int row) {
    s.argument.row = row;
    const int r = RunCommand(s, code);
    s.argument.row = -1;
    return r;
}

int RunCommandOnText(Session& s, int code, std::string text) {
    s.argument.text = std::move(text);
    const int r = RunCommand(s, code);
    s.argument.text.clear();
    return r;
}

int RefillView(Session& s) {
    // Without a fill operation this returns 0, the same as with no view open.
    return s.fill_view ? s.fill_view(s) : 0;
}

int CurrentStudentRow(const Session& s, int* row) {
    Window* w = s.view.view.window;
    *row = w ? list_current_row(w) : 0;
    return w ? 1 : -1;
}
