// The last resorts: the fatal-error prompt with its emergency save, the
// emergency copy written when the terminal is gone, and the start-up memory check.
#pragma once

struct Session;

// Installs the fatal-error handler, the hang-up handling (SIGHUP, SIGTERM,
// end of input) and ignores Ctrl-C. The handlers save the session's class.
void InstallErrorHandlers(Session& session);
// The handlers have no class to save any more (the session ends).
void DetachErrorHandlers();
// 1 when at least 120 KB of the memory budget are free, else prints the two
// console lines and returns 0.
int CheckMemory();
// The name of the emergency copy of a gradebook: beside it, never the
// gradebook, its backup or its notes: "<gradebook>.emergency", or, when that
// does not fit in size places, the gradebook's name with the extension ".tle".
void EmergencyCopyName(const char* gradebook, char* out, int size);
