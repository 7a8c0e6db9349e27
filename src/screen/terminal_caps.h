// The terminal's capabilities, read from its terminfo entry.
#pragma once
#include "screen/terminal_output.h"

#include <string>

// The capabilities of the terminal whose entry is loaded (setupterm or
// newterm); utf8 tells whether the locale takes UTF-8.
TerminalCaps terminal_caps_from_terminfo(bool utf8);

// A string capability of the loaded entry by its terminfo name, "" when the
// entry has none.
std::string terminfo_string(const char* name);
// The length of terminal_cap(cap, n) for each n from 0 to count - 1; an
// entry that only writes the number (after any %i) is counted from its
// digits, without expanding it at each one.
void terminal_cap_lengths(const std::string& cap, int count, int* lengths);
// A boolean capability of the loaded entry (extended names too: "XT").
bool terminfo_flag(const char* name);
