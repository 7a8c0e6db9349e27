#include "shell/command_dispatcher.h"

#include "files/file_commands.h"
#include "screen/window.h"
#include "shell/app_state.h"
#include "shell/menu_bar.h"
#include "shell/messages.h"
#include "shell/text_popup.h"
#include "sheet/field_lock.h"
#include "sheet/grid_view.h"
#include "sheet/lock_fields_dialog.h"
#include "shell/command_table.h"

int CommandDispatcher() {
    if (TheGridView().window) form_finish_field(TheGridView().window);
    int code = PendingCommand;
    if (code == 99) code = RunMenuBar();
    switch (code) {
    case 0:
        return 1;
    case 101:
        SaveFileCommand();
        return 1;
    case 102:
        LoadFileCommand();
        return 1;
    case 103:
        NewFileCommand();
        return 1;
    case 104:
        if (SaveFileCommand() == 1) QuitFlag = 1;
        return 1;
    case 105:
        if (AskYesNo("Quit WITHOUT Saving?") == 1) QuitFlag = 1;
        return 1;
    case 107:
        ShowKeyReference();
        return 1;
    case 306:
        ExchangeNameId();
        return 1;
    case 310:
        ChangeLayout();
        return 1;
    case 311:
        TheGridState().default_layout = TheGridState().current_layout;
        return 1;
    case 312:
        LockFieldsDialog();
        return 1;
    case 313:
    case 314:
    case 315:
        RunLockCommand(code);
        return 1;
    case 701:
        ScrollScoreColumns(-6);
        return 0;
    case 702:
        ScrollScoreColumns(-1);
        return 0;
    case 703:
        ScrollScoreColumns(1);
        return 0;
    case 704:
        ScrollScoreColumns(6);
        return 0;
    default:
        break;
    }
    if (RunTableCommand(code)) return 1;
    ShowMessage("Internal Error");
    return 1;
}
