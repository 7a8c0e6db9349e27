// The owner of the program's state: one Session, made by RunProgram
// (shell/startup.cpp) and passed down to every command (int run(Session&),
// ui/command_entry.h) and to what a command calls. It sits below every
// feature, so that each of them can take it; its parts are plain state, the
// windows in them opaque handles.
//
// The features above the toolkit meet only through the list of commands
// (ui/commands.def) and the Session: a feature that needs another one runs
// that one's command through run_command, with its argument in `argument`;
// the view is stored and refilled through the operations the shell puts in.
// The class (core/class_data.h) is held here, the full-screen program's only
// one: a command passes it to the core's operations that read and change it,
// and a dialog is given the class it edits.
#pragma once
#include "core/class_data.h"
#include "core/change_journal.h"
#include "core/gradebook_file.h"
#include "core/print_settings.h"
#include "ui/print_job_state.h"
#include "ui/status_line.h"
#include "ui/view_state.h"

#include <string>
#include <vector>

struct ActionObject;
struct UndoHistory; // ui/undo_history.h
struct Window;

// What the text file editor remembers from one run to the next.
struct EditorMemory {
    char search[51] = {};  // the text searched for
    char replace[51] = {}; // its replacement
};

// What a command run by another feature acts on: the student table row of
// the note commands (-1: the row under the view's cursor), the text the
// editor's Print sends, the page the distribution screen prints.
struct CommandArgument {
    int row = -1;
    std::string text;
    const char (*page)[80] = nullptr; // 14 lines of 80 places
};

// The menu bar's windows (shell/menu_bar.cpp builds them): the bar, each
// pull-down once it is built, and the action objects of the items.
struct MenuBarState {
    Window* bar = nullptr;
    std::vector<Window*> menus;
    std::vector<ActionObject*> actions;
};

struct Session {
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ClassData cls;             // the class: its record, its student table, its level and mark
    // Undo and redo (ui/undo_history.h), owned: the class records every
    // step taken on it into its caught change from the Session's start.
    UndoHistory* history;
    GradebookFile gradebook{}; // the class's files
    // The old backup the last load replaced, held until the first save, the
    // next load or the class is given up (gradebook.replaced_backup points
    // here).
    SysHeldFile replaced_backup;
    // The class's change journal beside it (core/change_journal.h): every
    // step of the history is appended as it is made; a save that replaced
    // the gradebook takes it away; the idle hook syncs it.
    Journal journal;
    ViewState view;            // the spreadsheet view, its settings and the data box
    PrintJob print_job;        // the program's one print job
    PrintSettings print_settings;
    bool preferences_read = false; // only preferences that were read are written back
    StatusLineState status_line;
    Window* background = nullptr; // the box-drawing grid behind every window
    MenuBarState menu_bar;

    // Set by Save & Quit (after a successful save), Exit (confirmed) and a
    // failure to build the title window; the main loop and the title screen
    // test it.
    bool quit = false;
    // The command code waiting to be carried out (0: none).
    int pending_command = 0;

    // The program's own path and the directory it was started in.
    char program_path[4096] = {};
    char startup_directory[4096] = {};

    EditorMemory editor;

    // Put in by the shell (shell/command_dispatcher.h, ConnectSession):
    // runs a command by its code as the dispatcher does, without storing or
    // refilling the view (a code no table holds answers "Internal Error");
    // the view into the student table and the table into the view.
    int (*run_command)(Session& session, int code) = nullptr;
    int (*store_view)(Session& session) = nullptr;
    int (*fill_view)(Session& session) = nullptr;
    CommandArgument argument;
};

// The command of a code through run_command: its own result; without the
// shell's operation "Internal Error" is shown and 1 returned.
int RunCommand(Session& session, int code);
// Runs the command with argument as its argument, which is cleared after.
int RunCommandOnRow(Session& session, int code, int row);
int RunCommandOnText(Session& session, int code, std::string text);
// The view refilled from the student table where a command must show it
// before it goes on (the dispatcher refills it after every command). 0 when
// no view is open.
int RefillView(Session& session);
// The student table row under the view's cursor: 1, or -1 (row 0) when no
// view is open.
int CurrentStudentRow(const Session& session, int* row);
