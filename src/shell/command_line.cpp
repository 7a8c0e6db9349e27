#include "shell/command_line.h"

#include "ui/colour_table.h"

#include <cstdio>
#include <cstring>

const char* const kVersionText = "TALLYSLATE version 2.23b";

void ParseCommandLine(int argc, const char* const* argv, CommandLine* out) {
    *out = CommandLine{};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) out->help = true;
        if (std::strcmp(argv[i], "--version") == 0) out->version = true;
    }
    bool b = false, l = false;
    for (int i = 1; i < argc && i <= 2; ++i) {
        const char* a = argv[i];
        if (a[0] == '-' || a[0] == '/') {
            char c = a[1];
            if (c == 'b' || c == 'B') b = true;
            if (c == 'l' || c == 'L') l = true;
        } else if (!out->gradebook[0]) {
            std::snprintf(out->gradebook, sizeof out->gradebook, "%s", a);
        }
    }
    out->scheme = l ? SCHEME_L : b ? SCHEME_B : SCHEME_COLOUR;
}

const char* UsageText() {
    return "Usage: tallyslate [-B | -L] [GRADEBOOK]\n"
           "\n"
           "A teacher's gradebook for one class at a time.\n"
           "\n"
           "Options (a minus sign or a slash, then the letter, in either case):\n"
           "  -B, /B      the black-and-white colour scheme\n"
           "  -L, /L      the light colour scheme (wins over -B)\n"
           "  --help      this text\n"
           "  --version   the version\n"
           "\n"
           "GRADEBOOK is a gradebook file (.tly is added when there is no extension).\n"
           "\n"
           "Keys that have terminal alternatives:\n"
           "  Ctrl-Enter  also Ctrl-J\n"
           "  Grey +      the keypad +, or Alt-=\n"
           "  Grey -      the keypad -, or Alt-minus\n"
           "  Alt-letter  Esc then the letter\n"
           "  Shift-Alt-N, Shift-Alt-V   Esc then capital N or V\n"
           "\n"
           "Environment:\n"
           "  TALLYSLATE_MEMORY_KB   the memory budget in KB (default 640)\n"
           "  TALLYSLATE_LPT1        printer LPT1: a device path or \"|command\" (default "
           "\"|lp\")\n"
           "  TALLYSLATE_LPT2        printer LPT2 (default /dev/lp1)\n";
}
