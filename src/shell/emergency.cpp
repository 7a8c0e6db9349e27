#include "shell/emergency.h"

#include "files/gradebook_file.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/window.h"
#include "ui/app_state.h"
#include "sheet/grid_view.h"
#include "system/fatal_error.h"
#include "system/file_system.h"
#include "system/signal_handling.h"
#include "system/tagged_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The gradebook's name may be relative to the directory the program started
// in, and the file list walks into other directories while it runs.
void back_to_start_directory() {
    if (StartupDirectory[0]) sys_chdir(StartupDirectory);
}

void save_emergency_copy() {
    GradebookFile& f = TheGradebookFile();
    if (!f.gradebook_name[0]) return;
    back_to_start_directory();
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
        const char echo[2] = {static_cast<char>(c), 0};
        console_print(echo);
        if (c == 'y' || c == 'Y') {
            back_to_start_directory();
            SaveGradebook(&TheGradebookFile());
            break;
        }
        if (c == 'n' || c == 'N') break;
        if (c != '\n' && c != '\r') beep_sound(1500, 1);
    }
    std::printf("\n");
    std::exit(5);
}

void on_hangup() {
    static bool leaving = false;
    if (leaving) std::_Exit(5);
    leaving = true;
    // Typing in the spreadsheet view reaches the student table only when the
    // editing ends; the copy should hold it too. With the display closed,
    // whatever the cells would say goes to the console.
    GridView& view = TheGridView();
    bool editing = view.window && form_is_running(view.window);
    display_close();
    if (editing) StoreGrid();
    save_emergency_copy();
    std::_Exit(5);
}

} // namespace

void EmergencyCopyName(const char* gradebook, char* out, int size) {
    int n = std::snprintf(out, static_cast<std::size_t>(size), "%s.emergency", gradebook);
    if (n >= 0 && n < size) return;
    // Too long: the extension becomes ".tle" (a name as long as the gradebook's).
    std::snprintf(out, static_cast<std::size_t>(size), "%s", gradebook);
    char* dot = std::strrchr(out, '.');
    char* slash = std::strrchr(out, '/');
    if (!dot || (slash && dot < slash)) dot = out + std::strlen(out);
    std::size_t room = static_cast<std::size_t>(size) - static_cast<std::size_t>(dot - out);
    if (room < 5) dot = out + size - 5;
    std::memcpy(dot, ".tle", 5);
}

void InstallErrorHandlers() {
    fatal_hook_install(on_fatal);
    key_set_hangup_handler(on_hangup);
    sys_ignore_interrupt_keys();
    sys_on_hangup_signals(key_note_hangup);
}

int CheckMemory() {
    if (memory_free_bytes() >= 120u * 1024u) return 1;
    std::printf("\nNot enough memory to run program.");
    std::printf("\nTry TLYLITE.\n");
    std::fflush(stdout);
    return 0;
}
