// The command line: an optional gradebook name and the colour-scheme
// options (a minus sign or slash followed by B or L); --help and --version.
#pragma once

struct CommandLine {
    int scheme = 16;           // SCHEME_COLOUR, SCHEME_L or SCHEME_B
    char gradebook[4096] = {}; // empty when none was given; kept whole
    bool help = false;
    bool version = false;
};

// Reads up to two arguments after the program path; further ones are not
// examined (--help and --version are recognised anywhere).
void ParseCommandLine(int argc, const char* const* argv, CommandLine* out);

// The usage text of --help.
const char* UsageText();
extern const char* const kVersionText;
