#include "shell/command_dispatcher.h"

#include "compute/grade_commands.h"
#include "files/file_commands.h"
#include "notes/note_dialogs.h"
#include "print/print_commands.h"
#include "screen/window.h"
#include "sheet/grid_view.h"
#include "sheet/adder.h"
#include "sheet/lock_fields_dialog.h"
#include "sheet/roster_commands.h"
#include "sheet/roster_sort.h"
#include "sheet/score_entry.h"
#include "sheet/sheet_commands.h"
#include "sheet/student_data_box.h"
#include "shell/menu_bar.h"
#include "ui/app_state.h"
#include "ui/command_entry.h"
#include "ui/command_list.h"
#include "ui/messages.h"
#include "ui/text_popup.h"

#include <array>
#include <cstddef>

namespace {

int NothingCommand() {
    return 1;
}

int SaveAndQuitCommand() {
    if (SaveFileCommand() == 1) QuitFlag = 1;
    return 1;
}

int ExitCommand() {
    if (AskYesNo("Quit WITHOUT Saving?") == 1) QuitFlag = 1;
    return 1;
}

int KeyReferenceCommand() {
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

int RunCommandOfCode(int code) {
    if (const CommandEntry* e = FindCommand(code)) return e->run();
    ShowMessage("Internal Error");
    return 1;
}

int CommandDispatcher() {
    if (TheGridView().window) form_finish_field(TheGridView().window);
    int code = PendingCommand;
    if (code == CodeOf(Command::MenuBar)) code = RunMenuBar();
    if (const CommandEntry* e = FindCommand(code)) {
        e->run();
        return e->dispatched;
    }
    ShowMessage("Internal Error");
    return 1;
}
