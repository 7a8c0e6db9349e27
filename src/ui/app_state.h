// Program-wide values of the shell.
#pragma once

// Set by Save & Quit (after a successful save), Exit (confirmed) and a
// failure to build the title window; the main loop and the title screen test it.
extern short QuitFlag;
// The command code waiting to be carried out (0: none).
extern short PendingCommand;
// The program's own path and the directory it was started in.
extern char ProgramPath[4096];
extern char StartupDirectory[4096];
