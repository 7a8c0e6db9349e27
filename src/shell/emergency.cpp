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
#include "system/small_files.h"
#include "system/tagged_memory.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <new>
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

// The copy's name in the folder dir ("" for the gradebook's own): one that
// nothing stands at yet, so that an earlier copy is never replaced.
std::string unused_copy_name(const char* gradebook, const std::string& dir) {
    std::string base = gradebook;
    if (!dir.empty()) {
        char bare[kGradebookNameSize];
        BareFileName(gradebook, bare, sizeof bare);
        base = dir + "/" + bare;
    }
    const long long now = static_cast<long long>(std::time(nullptr));
    std::vector<char> name(base.size() + 64);
    for (int serial = 1; serial < 1000; ++serial) {
        EmergencyCopyName(base.c_str(), now, serial, name.data(), static_cast<int>(name.size()));
        if (!sys_exists(name.data())) return name.data();
    }
    return "";
}

// Writes a new emergency copy beside the gradebook or, when its directory
// takes no new file, in the home directory. The path written, or "" with
// *tried naming the places that did not take it.
std::string save_emergency_copy(Session& s, std::string* tried = nullptr) {
    GradebookFile& f = s.gradebook;
    if (!f.gradebook_name[0]) return "";
    back_to_start_directory(s);
    const std::string beside = unused_copy_name(f.gradebook_name, "");
    if (!beside.empty() && SaveCopyShown(s.cls, f, beside.c_str()) == 1) return beside;
    std::string folder = f.gradebook_name;
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash + (slash == 0 ? 1 : 0));
    if (tried) *tried = folder;
    std::string home;
    if (sys_home_directory(&home) != 1) return "";
    if (tried) *tried += " nor " + home;
    const std::string in_home = unused_copy_name(f.gradebook_name, home);
    if (!in_home.empty() && SaveCopyShown(s.cls, f, in_home.c_str()) == 1) return in_home;
    return "";
}

// The console line that says where the copy went, or that none could be made.
std::string copy_told(const std::string& where, const std::string& tried) {
    if (!where.empty()) return "\nThe class was saved to " + where + "\n";
    if (tried.empty()) return "\nThe class could not be saved.\n";
    return "\nThe class could not be saved: neither " + tried + " takes a new file.\n";
}

// Out of memory or an abort: the class goes to an emergency copy (never over
// the gradebook: what went wrong may have been in the middle of a change),
// the terminal is given back, and the program ends with status 5.
void leave_on_error(const char* what) {
    static bool leaving = false;
    if (leaving) std::_Exit(5);
    leaving = true;
    SetMessageOutput(&kSilent);
    sys_set_disk_error_handler(nullptr);
    std::string where, tried;
    if (g_session) {
        // What was typed in the view reaches the table when the editing
        // ends; the copy should hold it too.
        GridView& view = g_session->view.view;
        if (view.window && form_is_running(view.window)) StoreGrid(*g_session);
        where = save_emergency_copy(*g_session, &tried);
    }
    display_abandon();
    // Without a class (before one is opened, after the session ends) there
    // was nothing to save, and nothing is said about it.
    const bool had_class = g_session && g_session->gradebook.gradebook_name[0];
    const std::string line =
        std::string("\n") + what + (had_class ? copy_told(where, tried) : "\n");
    console_print_now(line.c_str());
    std::_Exit(5);
}

void on_terminate() {
    const char* what = "An unrecoverable error has occurred.";
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            what = "Out of memory: the program cannot go on.";
        } catch (...) {
        }
    }
    leave_on_error(what);
}

void on_abort() {
    leave_on_error("An unrecoverable error has occurred.");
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
                std::string tried;
                const std::string where = save_emergency_copy(s, &tried);
                std::printf("%s", copy_told(where, tried).c_str());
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
    std::string where, tried;
    if (g_session) {
        GridView& view = g_session->view.view;
        if (view.window && form_is_running(view.window)) StoreGrid(*g_session);
        where = save_emergency_copy(*g_session, &tried);
    }
    display_abandon();
    if (g_session && g_session->gradebook.gradebook_name[0])
        console_print_now(copy_told(where, tried).c_str());
    std::_Exit(5);
}

} // namespace

void EmergencyCopyName(const char* gradebook, long long when, int serial, char* out, int size) {
    char stamp[32] = "";
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm tm{};
    if (localtime_r(&t, &tm)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    char tail[24] = "";
    if (serial > 1) std::snprintf(tail, sizeof tail, "-%d", serial);
    int n = std::snprintf(out, static_cast<std::size_t>(size), "%s.emergency-%s%s", gradebook,
                          stamp, tail);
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

std::vector<std::string> NewerEmergencyCopies(const char* gradebook) {
    std::vector<std::string> found;
    SysFileIdentity book;
    if (!gradebook || !*gradebook || sys_file_identity(gradebook, &book) != 1) return found;
    char bare[kGradebookNameSize];
    BareFileName(gradebook, bare, sizeof bare);
    const std::string prefix = std::string(bare) + ".emergency";
    std::string folder = gradebook;
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    std::vector<std::string> places = {folder};
    std::string home;
    if (sys_home_directory(&home) == 1) {
        std::string a, b;
        if (sys_resolve_path((home + "/.").c_str(), &a) != 1 ||
            sys_resolve_path((folder + "/.").c_str(), &b) != 1 || a != b)
            places.push_back(home);
    }
    // A copy made when nothing had changed holds the class's own bytes: it
    // is not offered. The class is read for that only once a copy newer than
    // it is found (never, at most starts).
    constexpr std::size_t kLargestCompared = 16u << 20;
    std::string book_bytes;
    int book_read = -1; // not yet
    auto same_as_book = [&](const std::string& path) {
        if (book_read < 0)
            book_read = sys_read_small_file(gradebook, &book_bytes, kLargestCompared) == 1;
        std::string bytes;
        return book_read == 1 &&
               sys_read_small_file(path.c_str(), &bytes, kLargestCompared) == 1 &&
               bytes == book_bytes;
    };
    std::vector<std::pair<long long, std::string>> copies;
    for (const std::string& place : places) {
        std::vector<SysDirEntry> entries;
        if (sys_list_directory(place.c_str(), &entries) != 1) continue;
        for (const SysDirEntry& e : entries) {
            if (e.is_directory || std::strncmp(e.name, prefix.c_str(), prefix.size()) != 0)
                continue;
            const std::string path = (place == "/" ? "" : place) + "/" + e.name;
            SysFileIdentity copy;
            if (sys_file_identity(path.c_str(), &copy) == 1 && copy.mtime_ns > book.mtime_ns &&
                !same_as_book(path))
                copies.emplace_back(copy.mtime_ns, path);
        }
    }
    std::sort(copies.begin(), copies.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& c : copies)
        found.push_back(std::move(c.second));
    return found;
}

void OfferEmergencyCopy(Session& s) {
    const std::vector<std::string> copies = NewerEmergencyCopies(s.gradebook.gradebook_name);
    if (copies.empty()) return;
    char bare[kGradebookNameSize];
    BareFileName(copies.front().c_str(), bare, sizeof bare);
    // The newest copy is named (on the second line of the box).
    ShowMessage((std::string("Emergency copy newer than the class: ") + bare).c_str());
    if (AskYesNo("Open the emergency copy?") != 1) return;
    GradebookFile copy = s.gradebook;
    std::snprintf(copy.gradebook_name, sizeof copy.gradebook_name, "%s", copies.front().c_str());
    copy.journal = nullptr;
    ScreenReport report;
    const int read = ReadGradebookOnly(s.cls, &copy, &report);
    ShowReport(&report);
    if (read != 1) return;
    DropBlankRecords(s.cls);
    SealReplacedClass(s.cls);
    ShowMessage("The copy is open under the class's name: Save file keeps it.");
}

void InstallErrorHandlers(Session& session) {
    g_session = &session;
    fatal_hook_install(on_fatal);
    key_set_hangup_handler(on_hangup);
    sys_set_termination_action(on_hangup);
    sys_ignore_interrupt_keys();
    sys_on_hangup_signals(key_note_hangup);
    // Out of memory (an exception no one catches ends in std::terminate) and
    // an abort leave through the emergency copy, with the terminal given back.
    std::set_terminate(on_terminate);
    sys_on_abort_signal(on_abort);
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
