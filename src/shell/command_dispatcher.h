// Carries out the command waiting in PendingCommand: the code is looked up in
// the dispatcher's table, built from the list of commands (ui/commands.def).
#pragma once
#include "ui/command_entry.h"

#include <span>

// 0 for the scroll commands 701 to 704, else 1. A code no entry holds
// answers "Internal Error".
int CommandDispatcher();

// Runs the command of a code (not the menu bar's 99) and gives its own
// result; a code no entry holds answers "Internal Error" and 1. The
// subsystems below the shell reach it through ui/command_link.h.
int RunCommandOfCode(int code);

// Every command the dispatcher carries out, in the order of the list.
std::span<const CommandEntry> CommandTable();
// The entry of a code; null when the dispatcher carries out no command of it.
const CommandEntry* FindCommand(int code);
