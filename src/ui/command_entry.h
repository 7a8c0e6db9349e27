// Commands by code, as the dispatcher looks them up. Each subsystem keeps a
// table of its own commands; the shell's dispatcher searches the tables.
#pragma once

struct CommandEntry {
    int code;
    int (*run)();       // its result is the command's own
    int dispatched = 1; // what the dispatcher returns after running it
};

struct CommandSet {
    const CommandEntry* entries;
    int count;
};

template <int N> constexpr CommandSet MakeCommandSet(const CommandEntry (&entries)[N]) {
    return {entries, N};
}
