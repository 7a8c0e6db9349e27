// The text file editor by itself, for the end-to-end tests: the display, the
// colours, the out-of-memory warning and the status line as the program
// builds them, and the editor's printer as the program's dispatcher runs it
// (the print layer's command 406), then the editor on the file named by
// argv[1], all on a Session of its own. After the file name, "--compressed"
// sets the session's print job to compressed print and "--no-printer" leaves
// the session without a command runner. The exit status is 0 when the
// editor returned.
#include "notes/text_file_editor.h"
#include "print/print_job.h"
#include "print/text_print.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "ui/colour_table.h"
#include "ui/memory_warning.h"
#include "ui/command_list.h"
#include "ui/messages.h"
#include "ui/session.h"
#include "ui/status_line.h"

#include <cstring>

namespace {

// The one command the editor runs, as the dispatcher carries it out.
int run_printer_command(Session& s, int code) {
    if (code == CodeOf(Command::PrintEditorText)) return PrintEditorTextCommand(s);
    ShowMessage("Internal Error");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    Session session;
    bool printer = true;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--compressed") == 0)
            SetCompressedFont(&session.print_job, 1);
        else if (std::strcmp(argv[i], "--no-printer") == 0)
            printer = false;
        else
            return 64;
    }
    ApplyColourScheme(SCHEME_COLOUR);
    if (!display_open(0)) return 65;
    mouse_open();
    BuildMemoryWarning();
    idle_hook_set(IdleHandler);
    AttachStatusLine(&session.status_line);
    BuildStatusLine();
    RefreshStatusLine(0);
    if (printer) session.run_command = run_printer_command;
    EditTextFile(session, argv[1]);
    DestroyStatusLine();
    AttachStatusLine(nullptr);
    DestroyMemoryWarning();
    display_close();
    return 0;
}
