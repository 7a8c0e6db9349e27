// The last resorts: the fatal-error prompt with its emergency save, the
// emergency copy written when the terminal is gone, and the start-up memory check.
#pragma once

// Installs the fatal-error handler, the hang-up handling (SIGHUP, SIGTERM,
// end of input) and ignores Ctrl-C.
void InstallErrorHandlers();
// 1 when at least 120 KB of the memory budget are free, else prints the two
// console lines and returns 0.
int CheckMemory();
// The name of the emergency copy of a gradebook: beside it, never the
// gradebook, its backup or its notes: "<gradebook>.emergency", or, when that
// does not fit in size places, the gradebook's name with the extension ".tle".
void EmergencyCopyName(const char* gradebook, char* out, int size);
