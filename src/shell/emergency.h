// The last resorts: the fatal-error prompt with its emergency save, the
// emergency copy written when the terminal is gone, and the start-up memory check.
#pragma once
#include <string>
#include <vector>

struct Session;

// Installs the fatal-error handler, the hang-up handling (SIGHUP, SIGTERM,
// end of input) and ignores Ctrl-C. The handlers save the session's class.
void InstallErrorHandlers(Session& session);
// The handlers have no class to save any more (the session ends).
void DetachErrorHandlers();
// 1 when at least 120 KB of the memory budget are free, else prints the two
// console lines and returns 0.
int CheckMemory();
// The name of an emergency copy of a gradebook, saved at when (seconds
// since the epoch, local time in the name): beside it, never the gradebook,
// its backup or its notes: "<gradebook>.emergency-YYYYMMDD-HHMMSS", with
// "-N" after it for the Nth copy of the same second (serial above 1), so
// that every copy keeps a name of its own; or, when that does not fit in
// size places, the gradebook's name with the extension ".tle".
void EmergencyCopyName(const char* gradebook, long long when, int serial, char* out, int size);

// The emergency copies of a gradebook written after the gradebook itself
// was last written, in its folder and in the home directory, the newest
// first; a copy that holds the gradebook's own bytes (nothing had changed)
// is left out.
std::vector<std::string> NewerEmergencyCopies(const char* gradebook);

// Says that an emergency copy newer than the session's class exists and
// offers to open it: the class then holds the copy's content under its own
// name, unsaved, so that a save keeps it and Exit leaves the class as it was.
void OfferEmergencyCopy(Session& session);
