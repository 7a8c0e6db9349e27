// The batch commands: a class exported as CSV, a roster brought in from CSV,
// every average recomputed and saved. They work on files only, through the
// program's own load, save and averaging, and never open the display or
// touch the terminal: what the program would show in a message box or on
// the status line goes to standard error, one line each.
#pragma once
#include "shell/command_line.h"

enum : int {
    BATCH_OK = 0,       // done
    BATCH_REFUSED = 1,  // a roster row was refused, or a file could not be read or written
    BATCH_BAD_LINE = 2, // a bad command line: nothing was read or written
};

// Runs request (command not BATCH_NONE) on a class and gradebook state of
// its own, made for the run and given up after it; the exit status above.
int RunBatchCommand(const BatchRequest& request);
