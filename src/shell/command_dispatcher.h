// Carries out the command waiting in the Session's pending_command: the code
// is looked up in the dispatcher's table, built from the list of commands
// (ui/commands.def).
#pragma once
#include "ui/command_entry.h"
#include "ui/session.h"

#include <span>

// Stores the view into the student table (the cell being edited finished
// once), runs the command (the menu bar's 99 opens the bar first) and, unless
// it set the quit flag, refills the view from the table. 0 for the scroll
// commands 701 to 704, else 1; a code no entry holds answers "Internal
// Error". -1 when the view could not be stored or refilled (no student
// table, no view): the main loop ends.
int CommandDispatcher(Session& session);

// Runs the command of a code (not the menu bar's 99) and gives its own
// result, without storing or refilling the view; a code no entry holds
// answers "Internal Error" and 1. The features reach it through the
// Session's run_command (RunCommand, ui/session.h).
int RunCommandOfCode(Session& session, int code);

// Puts the shell's operations into a Session: run_command (RunCommandOfCode)
// and the view's store and fill (the sheet's StoreGrid and FillGrid).
void ConnectSession(Session& session);

// Every command the dispatcher carries out, in the order of the list.
std::span<const CommandEntry> CommandTable();
// The entry of a code; null when the dispatcher carries out no command of it.
const CommandEntry* FindCommand(int code);
