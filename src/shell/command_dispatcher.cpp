#include "shell/command_dispatcher.h"

#include "compute/grade_commands.h"
#include "files/file_commands.h"
#include "notes/note_dialogs.h"
#include "print/print_commands.h"
#include "screen/window.h"
#include "sheet/grid_view.h"
#include "sheet/sheet_commands.h"
#include "shell/menu_bar.h"
#include "ui/app_state.h"
#include "ui/command_entry.h"
#include "ui/messages.h"
#include "ui/text_popup.h"

namespace {

int Nothing() {
    return 1;
}

int SaveAndQuit() {
    if (SaveFileCommand() == 1) QuitFlag = 1;
    return 1;
}

int ExitWithoutSaving() {
    if (AskYesNo("Quit WITHOUT Saving?") == 1) QuitFlag = 1;
    return 1;
}

int KeyReference() {
    ShowKeyReference();
    return 1;
}

CommandSet ShellCommands() {
    static const CommandEntry kCommands[] = {
        {0, Nothing},
        {104, SaveAndQuit},
        {105, ExitWithoutSaving},
        {107, KeyReference},
    };
    return MakeCommandSet(kCommands);
}

} // namespace

std::span<const CommandSet> CommandSets() {
    static const CommandSet kSets[] = {ShellCommands(), FileCommands(), GradeCommands(),
                                       SheetCommands(), NoteCommands(), PrintCommands()};
    return kSets;
}

const CommandEntry* FindCommand(int code) {
    for (const CommandSet& set : CommandSets())
        for (int i = 0; i < set.count; ++i)
            if (set.entries[i].code == code) return &set.entries[i];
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
    if (code == 99) code = RunMenuBar();
    if (const CommandEntry* e = FindCommand(code)) {
        e->run();
        return e->dispatched;
    }
    ShowMessage("Internal Error");
    return 1;
}
