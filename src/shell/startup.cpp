#include "shell/startup.h"

#include "core/student_table.h"
#include "core/gradebook_file.h"
#include "core/gradebook_name.h"
#include "files/gradebook_on_screen.h"
#include "notes/note_dialogs.h"
#include "print/preferences_file.h"
#include "print/print_commands.h"
#include "print/text_print.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/screen_table.h"
#include "ui/colour_table.h"
#include "ui/session.h"
#include "shell/batch_commands.h"
#include "shell/command_dispatcher.h"
#include "shell/command_line.h"
#include "ui/critical_error_screen.h"
#include "shell/emergency.h"
#include "ui/memory_warning.h"
#include "ui/report_view.h"
#include "shell/menu_bar.h"
#include "ui/status_line.h"
#include "ui/undo_history.h"
#include "ui/messages.h"
#include "shell/title_screen.h"
#include "sheet/grid_view.h"
#include "system/file_system.h"
#include "system/tagged_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {


// The background: a box-drawing grid over the whole screen.
int build_background(Session& s) {
    Layout* l = layout_new();
    if (!l) return -1;
    layout_add(l, "@p[0,0]┌@[78,┬]┐");
    for (int r = 1; r <= 23; ++r)
        layout_add(l, "@p[%d,0]├@[78,┼]┤", r);
    layout_add(l, "@p[24,0]└@[78,┴]┘");
    layout_finish(l);
    s.background = form_open(l);
    if (!s.background) {
        layout_free(l);
        return -1;
    }
    WindowLook look;
    look.row = 0;
    look.col = 0;
    look.height = 25;
    look.width = 80;
    look.border = false;
    look.shadow = false;
    look.field = look.window = look.current = ColourTable[CR_BACKGROUND];
    window_apply_look(s.background, look);
    window_paint(s.background);
    return 1;
}

// Colour scheme and display. 0 when the terminal cannot be used at all (its
// type is unknown): the program then says so on the console and ends.
int start_display(Session& s, int scheme) {
    // NO_COLOR (set and not empty) asks for no colours: the black-and-white
    // scheme, unless the light one was asked for.
    const char* no_colour = std::getenv("NO_COLOR");
    if (no_colour && *no_colour && scheme == SCHEME_COLOUR) scheme = SCHEME_B;
    ApplyColourScheme(scheme);
    // The scheme only chooses colours: the display is in colour whenever the
    // terminal can show colours.
    const int opened = display_open(0);
    if (opened != DISPLAY_OPEN) {
        const char* term = std::getenv("TERM");
        if (opened == DISPLAY_NO_CURSOR)
            std::fprintf(stderr,
                         "TALLYSLATE cannot use this terminal (TERM=%s): it cannot move the "
                         "cursor.\n",
                         term ? term : "");
        else
            std::fprintf(stderr, "TALLYSLATE cannot use this terminal (TERM=%s).\n",
                         term ? term : "");
        return 0;
    }
    mouse_open();
    // A terminal of fewer than 8 colours shows the black-and-white scheme.
    if (scheme != SCHEME_B && display_is_monochrome()) ApplyColourScheme(SCHEME_B);
    build_background(s);
    BuildMemoryWarning();
    return 1;
}

void shutdown(Session& s) {
    // Only preferences that were read are written back; a failure to write
    // them is silent.
    if (s.preferences_read) WritePreferences(s);
    CloseGridView(s);
    ReleaseTable(s.cls);
    DestroyMenuBar(s);
    DestroyStatusLine();
    window_close(s.background);
    s.background = nullptr;
    DestroyMemoryWarning();
    DestroyCriticalErrorScreens();
    display_close();
    // The Session ends with RunProgram.
    DetachErrorHandlers();
    AttachStatusLine(nullptr);
}

// A key travels from the view's run (EditGrid, which leaves its command in
// the Session) to the dispatcher, which stores the view, runs the command
// and refills the view.
void main_loop(Session& s) {
    if (s.quit || FillGrid(s) != 1) return;
    // The idle text is brought up to the view just filled, so that the first
    // screen goes out whole, not followed at once by a status line that had
    // changed.
    RefreshStatusLine(REFRESH_NOW);
    while (!s.quit) {
        s.pending_command = 0;
        EditGrid(s);
        if (CommandDispatcher(s) < 0) break;
    }
}

} // namespace

int RunProgram(int argc, const char* const* argv) {
    if (memory_budget_from_environment() != 1)
        std::fprintf(stdout,
                     "TALLYSLATE_MEMORY_KB must be a whole number of KB from 1 to %llu;\n"
                     "the default of %zu KB is used.\n",
                     kMaxBudgetKb, memory_budget_bytes() / 1024);
    // The owner of the program's state, for the whole run.
    Session session;
    Session& s = session;
    ConnectSession(s);
    CommandLine cl;
    ParseCommandLine(argc, argv, &cl);
    if (cl.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (cl.unknown) {
        // The usage lines, up to the description that --help goes on with.
        const char* usage = UsageText();
        const char* end = std::strstr(usage, "\nA ");
        std::fprintf(
            stderr, "tallyslate: unknown option %s\n%.*s\n(tallyslate --help tells more)\n",
            cl.unknown, end ? static_cast<int>(end - usage) : static_cast<int>(std::strlen(usage)),
            usage);
        return 2;
    }
    if (cl.version) {
        std::printf("%s\n", kVersionText);
        return 0;
    }
    // The batch commands work on files only: the display is never opened.
    if (cl.batch.command != BATCH_NONE || cl.batch.error[0]) return RunBatchCommand(cl.batch);
    if (!CheckMemory()) return 0;
    std::snprintf(s.program_path, sizeof s.program_path, "%s", argc > 0 ? argv[0] : "");
    sys_get_cwd(s.startup_directory, sizeof s.startup_directory);
    AttachStatusLine(&s.status_line);
    if (!start_display(s, cl.scheme)) {
        AttachStatusLine(nullptr);
        return 1;
    }
    InstallErrorHandlers(s);
    BuildCriticalErrorScreens();
    idle_hook_set(IdleHandler);
    ScreenReport report;
    const int allocated = AllocateTable(s.cls, &report);
    ShowReport(&report);
    if (allocated != 1) {
        shutdown(s);
        return 0;
    }
    bool have_class = false;
    if (cl.gradebook[0]) {
        // The whole path: one too long for a gradebook name is refused by
        // the name check, never cut into the name of another file.
        std::string name = cl.gradebook;
        name.resize(name.size() + kGradebookNameSize, '\0');
        std::vector<Change> recovered;
        have_class = OpenGradebookOnScreen(s.cls, &s.gradebook, name.data(),
                                           static_cast<int>(name.size()), &recovered) == 1;
        // The changes taken back from the journal are the first steps of undo.
        if (have_class) AdoptRecoveredSteps(s, std::move(recovered));
    }
    if (!have_class && RunTitleScreen(s) != 1) {
        shutdown(s);
        return 0;
    }
    OfferEmergencyCopy(s);
    ReadPreferences(s);
    s.preferences_read = true;
    if (BuildMenuBar(s) != 1 || BuildStatusLine() != 1) {
        shutdown(s);
        return 0;
    }
    PaintMenuBar(s);
    // Said once the status line is up: a class opened at the start while
    // another program held it keeps no journal here.
    if (s.journal.held_elsewhere) StatusMessage(kNoJournalWhileHeld, STATUS_ALERT);
    if (OpenGridView(s) != 1) {
        shutdown(s);
        return 0;
    }
    main_loop(s);
    shutdown(s);
    return 0;
}
