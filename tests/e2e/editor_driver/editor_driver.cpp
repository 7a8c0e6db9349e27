// The text file editor by itself, for the end-to-end tests: the display, the
// colours, the out-of-memory warning and the status line as the program
// builds them, and the editor's printer as the program registers it, then
// the editor on the file named by argv[1]. After the file name,
// "--compressed" sets the program's print job to compressed print and
// "--no-printer" leaves the editor's printer unregistered. The exit status
// is 0 when the editor returned.
#include "notes/text_file_editor.h"
#include "print/print_job.h"
#include "print/text_print.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "ui/colour_table.h"
#include "ui/memory_warning.h"
#include "ui/status_line.h"

#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    bool printer = true;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--compressed") == 0)
            SetCompressedFont(&ThePrintJob(), 1);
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
    BuildStatusLine();
    RefreshStatusLine(0);
    if (printer) InstallTextPrinter();
    EditTextFile(argv[1]);
    DestroyStatusLine();
    DestroyMemoryWarning();
    display_close();
    return 0;
}
