// The text file editor by itself, for the end-to-end tests: the display, the
// colours, the out-of-memory warning and the status line as the program
// builds them, then the editor on the file named by argv[1]. The exit status
// is 0 when the editor returned.
#include "notes/text_file_editor.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "ui/colour_table.h"
#include "ui/memory_warning.h"
#include "ui/status_line.h"

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    ApplyColourScheme(SCHEME_COLOUR);
    if (!display_open(0)) return 65;
    mouse_open();
    BuildMemoryWarning();
    idle_hook_set(IdleHandler);
    BuildStatusLine();
    RefreshStatusLine(0);
    EditTextFile(argv[1]);
    DestroyStatusLine();
    DestroyMemoryWarning();
    display_close();
    return 0;
}
