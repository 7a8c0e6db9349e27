// The commands of the later menus (Stats, Roster, Print, Edit, score entry,
// the data box), looked up by code.
#pragma once

// Runs the command; 0 when no command has that code.
int RunTableCommand(int code);
