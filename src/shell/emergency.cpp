#include "shell/emergency.h"

#include "files/gradebook_file.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "system/fatal_error.h"
#include "system/tagged_memory.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

void save_emergency_copy() {
    GradebookFile& f = TheGradebookFile();
    if (!f.gradebook_name[0]) return;
    GradebookFile copy = f;
    EmergencyCopyName(f.gradebook_name, copy.gradebook_name, sizeof copy.gradebook_name);
    SaveGradebook(&copy);
}

void on_fatal(int pr, int err, int mp) {
    display_close();
    std::printf("\nAn unrecoverable error has occurred.        pr:%d  err:%d  mp:%d", pr, err, mp);
    std::printf("\nAttempt to save your data? [y/n]");
    std::fflush(stdout);
    for (;;) {
        int c = std::getchar();
        if (c == EOF) break;
        std::putchar(c);
        std::fflush(stdout);
        if (c == 'y' || c == 'Y') {
            SaveGradebook(&TheGradebookFile());
            break;
        }
        if (c == 'n' || c == 'N') break;
        if (c != '\n' && c != '\r') {
            std::putchar('\a');
            std::fflush(stdout);
        }
    }
    std::printf("\n");
    std::exit(5);
}

void on_hangup() {
    display_close();
    save_emergency_copy();
    std::_Exit(5);
}

void on_signal(int) { key_note_hangup(); }

} // namespace

void EmergencyCopyName(const char* gradebook, char* out, int size) {
    std::snprintf(out, static_cast<std::size_t>(size), "%s.emergency", gradebook);
}

void InstallErrorHandlers() {
    fatal_hook_install(on_fatal);
    key_set_hangup_handler(on_hangup);
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

int CheckMemory() {
    if (memory_free_bytes() >= 120u * 1024u) return 1;
    std::printf("\nNot enough memory to run program.");
    std::printf("\nTry TLYLITE.\n");
    std::fflush(stdout);
    return 0;
}
