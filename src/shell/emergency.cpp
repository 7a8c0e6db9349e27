#include "shell/emergency.h"

#include "core/file_names.h"
#include "core/gradebook_file.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/window.h"
#include "files/gradebook_on_screen.h"
#include "ui/messages.h"
#include "ui/report_view.h"
#include "sheet/grid_view.h"
#include "system/fatal_error.h"
#include "system/file_system.h"
#include "system/signal_handling.h"
#include "system/tagged_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The Session whose class the handlers save: they are called by the fatal
// error hook, the keyboard and a signal, with nothing of their own.
Session* g_session = nullptr;

// The gradebook's name may be relative to the directory the program started
// in, and the file list walks into other directories while it runs.
void back_to_start_directory(const Session& s) {
    if (s.startup_directory[0]) sys_chdir(s.startup_directory);
}

// Nothing is shown while the program leaves on a signal: no one is there
// to answer a box, and the terminal may not take output.
int silent_message(const char*) {
    return 1;
}
int silent_question(const char*) {
    return 0;
}
void silent_warning() {}
int silent_status(const char*, int) {
    return 1;
}
void silent_flag(int, char) {}
void silent_name(const char*) {}
void silent_beep(int, int) {}
const MessageOutput kSilent = {silent_message, silent_question, silent_warning, silent_status,
                               silent_flag,    silent_name,     silent_beep};

// SaveGradebookCopy, its messages shown (or kept silent) as every message is.
int SaveCopyShown(const ClassData& cls, const GradebookFile& f, const char* path) {
    ScreenReport report;
    const int r = SaveGradebookCopy(cls, &f, path, &report);
    ShowReport(&report);
    return r;
}

// Writes the emergency copy beside the gradebook or, when its directory
// takes no new file, in the home directory. The path written, or "".
std::string save_emergency_copy(Session& s) {
    GradebookFile& f = s.gradebook;
    if (!f.gradebook_name[0]) return "";
    back_to_start_directory(s);
    std::vector<char> name(kGradebookNameSize);
    EmergencyCopyName(f.gradebook_name, name.data(), static_cast<int>(name.size()));
    if (SaveCopyShown(s.cls, f, name.data()) == 1) return name.data();
    std::string home;
    if (sys_home_directory(&home) != 1) return "";
    char bare[kGradebookNameSize];
    BareFileName(name.data(), bare, sizeof bare);
    const std::string in_home = home + "/" + bare;
    if (SaveCopyShown(s.cls, f, in_home.c_str()) == 1) return in_home;
    return "";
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
            if (!g_session) break;
            Session& s = *g_session;
            back_to_start_directory(s);
            // No one can be asked now: a file that another program wrote
            // since it was loaded, or one holding more students than the
            // class, is kept, and the class goes to a copy.
            if (GradebookChangedOnDisk(&s.gradebook) || StudentsLeftOnFile(&s.gradebook) > 0 ||
                s.gradebook.read_only) {
                const std::string where = save_emergency_copy(s);
                if (!where.empty()) std::printf("\nSaved to %s", where.c_str());
            } else {
                SaveGradebookOnScreen(s.cls, &s.gradebook);
            }
            break;
        }
        if (c == 'n' || c == 'N') break;
        if (c != '\n' && c != '\r') beep_sound(1500, 1);
    }
    std::printf("\n");
    std::exit(5);
}

void on_hangup() {
    // Called again from inside the copy (its file operations look for a
    // pending signal): the copy goes on.
    static bool leaving = false;
    if (leaving) return;
    leaving = true;
    // The copy comes first, before anything touches the terminal, which may
    // have stalled. Typing in the spreadsheet view reaches the student table
    // only when the editing ends; the copy should hold it too.
    SetMessageOutput(&kSilent);
    sys_set_disk_error_handler(nullptr); // no window to ask in
    std::string where;
    if (g_session) {
        GridView& view = g_session->view.view;
        if (view.window && form_is_running(view.window)) StoreGrid(*g_session);
        where = save_emergency_copy(*g_session);
    }
    display_abandon();
    if (!where.empty()) {
        const std::string line = "\nThe class was saved to " + where + "\n";
        console_print_now(line.c_str());
    }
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

void InstallErrorHandlers(Session& session) {
    g_session = &session;
    fatal_hook_install(on_fatal);
    key_set_hangup_handler(on_hangup);
    sys_set_termination_action(on_hangup);
    sys_ignore_interrupt_keys();
    sys_on_hangup_signals(key_note_hangup);
}

void DetachErrorHandlers() {
    g_session = nullptr;
}

int CheckMemory() {
    if (memory_free_bytes() >= 120u * 1024u) return 1;
    std::printf("\nNot enough memory to run program.");
    std::printf("\nTry TLYLITE.\n");
    std::fflush(stdout);
    return 0;
}
