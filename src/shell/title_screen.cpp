/*
 * Shows the first menu and loops: the form's answer picks loading or starting a class, the window
 * is hidden while that runs, and a result other than 1 without the quit flag paints the menu
 * again.
 */
#include "shell/title_screen.h"

#include "files/file_commands.h"
#include "screen/field_type.h"
#include "ui/session.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"
#include "ui/dialog_keys.h"

namespace {

enum { F_LOAD = 0, F_NEW = 1 };

const ScreenLine kTitle[] = {
    {"@p[1,4]┌──┬──┬──┬──┐"},
    {"@p[2,4]├──┼──┼──┼──┤      TALLYSLATE version 2.23b"},
    {"@p[3,4]├──┼──┼──┼──┤      a gradebook for one class"},
    {"@p[4,4]└──┴──┴──┴──┘"},
    {"@p[8,3]@f[ Load File ]", nullptr, &ftype_button},
    {"@p[8,22]@f[  New File  ]", nullptr, &ftype_button},
};

} // namespace

int RunTitleScreen(Session& s) {
    Window* w = form_from_lines(kTitle, count_of(kTitle), FurnitureDialogLook(5, 11, 10, 57));
    if (!w) {
        ShowMemoryWarning();
        // With no window, quit is set, so the 1 returned here does not mean a class is in memory.
        s.quit = true;
        return 1;
    }
    window_set_special(w, MinimalDialogKeys);
    window_set_cursor_visible(w, 0);
    for (;;) {
        window_paint(w);
        int code = form_run(w);
        if (code == 0) {
            window_close(w);
            return 0;
        }
        window_hide(w);
        // Load File answers 1, its field number plus one; any other code but 0 goes to New File.
        int r = code == F_LOAD + 1 ? TitleLoadFile(s) : TitleNewFile(s);
        if (r == 1 || s.quit) {
            window_close(w);
            return 1;
        }
    }
}
