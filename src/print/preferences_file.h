// The preferences file "TLY.PDF": the printer options and the report
// settings as blank-separated decimal numbers (each followed by one blank,
// no line break): port, compressed font, graphics characters, cover page,
// headers, then the custom print elements in the order chosen, ended by the
// first negative number (no end marker when all 38 are chosen).
//
// It is looked for in three places, in order: the directory of the program's
// file, the directory the program was started in, the current directory; in
// each, a file whose name matches "TLY.PDF" without regard to case is used.
#pragma once
#include "print/print_job.h"
#include "core/print_settings.h"

#include <string>
#include <vector>

// The preferences file's path in each of the three places (an existing file
// spelled in another case is named as it is spelled); the program's path and
// start-up directory are the Session's.
std::vector<std::string> PreferencesPlaces(const Session& session);

// Reads the first file of the places that can be read into the Session's
// print job and settings. 1 when one was read; 0 when none (nothing changed).
int ReadPreferences(Session& session);
// Writes the Session's print job and settings at the first place that takes
// the file (a new file beside the old one, renamed over it). 1, or 0 when no
// place took it. Never shows anything.
int WritePreferences(const Session& session);

// The file's text for a job and settings, and the reading of a text into
// them (what ReadPreferences does with a file's bytes; an element named
// twice beeps, into report).
std::string PreferencesText(const PrintJob& job, const PrintSettings& settings);
void ApplyPreferencesText(const std::string& text, PrintJob* job, PrintSettings* settings,
                          Report* report);
