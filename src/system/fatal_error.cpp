/*
 * Holds one handler for the whole process; installing swaps it and hands back the old one to
 * restore later, and null brings back the message and exit.
 */
#include "system/fatal_error.h"

#include <cstdio>
#include <cstdlib>

namespace {
FatalHandler g_handler = nullptr;
}

FatalHandler fatal_hook_install(FatalHandler handler) {
    FatalHandler old = g_handler;
    g_handler = handler;
    return old;
}

void fatal_hook(int pr, int err, int mp) {
    if (g_handler) {
        g_handler(pr, err, mp);
        return;
    }
    std::fprintf(stderr, "\nAn unrecoverable error has occurred.        pr:%d  err:%d  mp:%d\n", pr,
                 err, mp);
    std::exit(5);
}
