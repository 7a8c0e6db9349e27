// Carries out the command waiting in PendingCommand: the code is looked up in
// the command tables that each subsystem contributes.
#pragma once
#include "ui/command_entry.h"

#include <span>

// 0 for the scroll commands 701 to 704, else 1. A code no table holds
// answers "Internal Error".
int CommandDispatcher();

// Runs the command of a code (not the menu bar's 99) and gives its own
// result; a code no table holds answers "Internal Error" and 1. The
// subsystems below the shell reach it through ui/command_link.h.
int RunCommandOfCode(int code);

// Every subsystem's table, in the order they are searched.
std::span<const CommandSet> CommandSets();
// The entry of a code; null when no table holds it.
const CommandEntry* FindCommand(int code);
