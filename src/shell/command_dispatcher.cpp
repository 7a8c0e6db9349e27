#include "shell/command_dispatcher.h"

#include "compute/grade_commands.h"
#include "files/file_commands.h"
#include "files/score_import_dialog.h"
#include "notes/note_dialogs.h"
#include "notes/text_file_editor.h"
#include "print/print_commands.h"
#include "print/text_print.h"
#include "screen/window.h"
#include "sheet/grid_view.h"
#include "sheet/adder.h"
#include "sheet/find_student.h"
#include "sheet/lock_fields_dialog.h"
#include "sheet/roster_commands.h"
#include "sheet/roster_sort.h"
#include "sheet/score_entry.h"
#include "sheet/sheet_commands.h"
#include "sheet/student_data_box.h"
#include "shell/menu_bar.h"
#include "ui/command_entry.h"
#include "ui/command_list.h"
#include "ui/messages.h"
#include "ui/text_popup.h"
#include "ui/undo_history.h"

#include <array>
#include <cstddef>

namespace {

int NothingCommand(Session&) {
    return 1;
}

int SaveAndQuitCommand(Session& s) {
    if (SaveFileCommand(s) == 1) s.quit = true;
    return 1;
}

int ExitCommand(Session& s) {
    if (AskYesNo("Quit WITHOUT Saving?") == 1) s.quit = true;
    return 1;
}

int UndoCommand(Session& s) {
    return UndoLastStep(s);
}

int RedoCommand(Session& s) {
    return RedoLastStep(s);
}

int KeyReferenceCommand(Session&) {
    ShowKeyReference();
    return 1;
}

// Every command of the list with its function; nullptr for one the
// dispatcher does not carry out (the menu bar's 99 is opened first).
#define SCROLL(run) run, 0
#define COMMAND(name, code, keys, menu, hint, man, run) {code, run},
constexpr CommandEntry kListed[] = {
#include "ui/commands.def"
};
#undef COMMAND
#undef SCROLL

constexpr std::size_t count_carried_out() {
    std::size_t n = 0;
    for (const CommandEntry& e : kListed)
        if (e.run) ++n;
    return n;
}

constexpr std::array<CommandEntry, count_carried_out()> carried_out() {
    std::array<CommandEntry, count_carried_out()> table{};
    std::size_t n = 0;
    for (const CommandEntry& e : kListed)
        if (e.run) table[n++] = e;
    return table;
}

constexpr auto kTable = carried_out();

} // namespace

std::span<const CommandEntry> CommandTable() {
    return kTable;
}

const CommandEntry* FindCommand(int code) {
    for (const CommandEntry& e : kTable)
        if (e.code == code) return &e;
    return nullptr;
}

int RunCommandOfCode(Session& s, int code) {
    if (const CommandEntry* e = FindCommand(code)) return e->run(s);
    ShowMessage("Internal Error");
    return 1;
}

void ConnectSession(Session& s) {
    s.run_command = RunCommandOfCode;
    s.store_view = StoreGrid;
    s.fill_view = FillGrid;
}

int CommandDispatcher(Session& s) {
    // One store a command: the commands read the table, never the view.
    if (!s.store_view || s.store_view(s) != 1) return -1;
    // Each cell the store changed is a step of the history; the command
    // that follows is one more.
    CloseCellSteps(s);
    int code = s.pending_command;
    if (code == CodeOf(Command::MenuBar)) code = RunMenuBar(s);
    int dispatched = 1;
    if (const CommandEntry* e = FindCommand(code)) {
        e->run(s);
        CloseCommandStep(s, code);
        dispatched = e->dispatched;
    } else {
        ShowMessage("Internal Error");
    }
    // The next run of the view shows what the command did to the table.
    if (!s.quit && (!s.fill_view || s.fill_view(s) != 1)) return -1;
    return dispatched;
}
