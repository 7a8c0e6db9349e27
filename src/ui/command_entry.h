// A command as the dispatcher carries it out: its code and its function. The
// shell builds its table of these from the list of commands (ui/commands.def),
// whose functions live in the subsystems' folders; each gets the program's
// Session (ui/session.h).
#pragma once

struct Session;

struct CommandEntry {
    int code;
    int (*run)(Session& session); // its result is the command's own
    int dispatched = 1;           // what the dispatcher returns after running it
};
