// Saving on a shared Linux machine, seen from outside: the real program in a
// pseudo-terminal, each test in a fresh directory of its own. A class saved
// must load again; its files keep the gradebook's permissions; nothing planted
// beside it is written through; a symbolic link is saved through; a second
// copy of the program is told who holds the class; a directory that takes no
// new file still lets the class be saved and the program be left; files that
// are not files are refused; signals are acted on during long file work and
// while the terminal is stalled; a failed sync is never reported as a save.
#include "e2e/harness/gradebook_text.h"
#include "e2e/harness/terminal_session.h"
#include "support/closed_directory.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWait = 8000;
constexpr int kStatusRow = 24;
constexpr int kBoxTextRow = 8, kBoxTextCol = 21;

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

struct WorkDir {
    std::string path;
    explicit WorkDir(const char* base = "/tmp") {
        std::string tmpl = std::string(base) + "/tallyslate-safety-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path = fs::canonical(buf.data()).string();
    }
    ~WorkDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

std::string copy_fixture(const std::string& fixture, const std::string& to) {
    fs::copy_file(std::string(TALLY_FIXTURES) + "/" + fixture, to,
                  fs::copy_options::overwrite_existing);
    return to;
}

int start(TerminalSession& s, const std::string& dir, std::vector<std::string> args = {},
          std::vector<std::string> env = {}) {
    SessionOptions o;
    o.argv = {TALLY_BINARY};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.working_dir = dir;
    o.env = env;
    return start_session(s, o);
}

bool wait_status(TerminalSession& s, const std::string& text, int timeout_ms = kWait) {
    return wait_for_text(s, kStatusRow, -1, text, timeout_ms);
}

bool box_shown(const TerminalSession& s) {
    return text_at(s, 10, 34, 10) == "    OK    ";
}

std::string trimmed(std::string t) {
    t.erase(0, t.find_first_not_of(' '));
    const std::size_t end = t.find_last_not_of(' ');
    t.erase(end == std::string::npos ? 0 : end + 1);
    return t;
}

// Presses Enter on every message box until pred holds; the box texts seen
// (both text rows, joined by a blank when the second holds any).
std::vector<std::string> answer_boxes_until(TerminalSession& s, const std::function<bool()>& pred,
                                            int timeout_ms = kWait) {
    std::vector<std::string> seen;
    const long long end = now_ms() + timeout_ms;
    while (now_ms() < end && !pred()) {
        if (box_shown(s)) {
            wait_quiet(s, 50);
            std::string t = trimmed(text_at(s, kBoxTextRow, kBoxTextCol, 36));
            const std::string second = trimmed(text_at(s, kBoxTextRow + 1, kBoxTextCol, 36));
            if (!second.empty()) t += " " + second;
            seen.push_back(t);
            send_key(s, "Enter");
            wait_until(
                s, [](const TerminalSession& x) { return !box_shown(x); }, 3000);
        } else {
            pump(s, 50);
        }
    }
    return seen;
}

bool exits_with(TerminalSession& s, int want, int timeout_ms = 10000) {
    int status = -1;
    if (!wait_for_exit(s, timeout_ms, &status)) return false;
    return status == want;
}

// The yes/no box: its text, and the answer chosen by the buttons.
bool asks(TerminalSession& s, const std::string& text) {
    return wait_for_text(s, 9, -1, text, kWait) && wait_for_text(s, "  YES  ", kWait);
}
int answer(TerminalSession& s, bool yes) {
    wait_quiet(s, 100);
    return send_key(s, yes ? "Enter" : "Tab") == 1 && (yes || send_key(s, "Enter") == 1) ? 1 : -1;
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

gid_t group_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_gid;
}

std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The process state letter from /proc (Z once it has ended), read without
// touching the terminal.
char process_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t paren = all.rfind(')');
    if (paren == std::string::npos || paren + 2 >= all.size()) return '?';
    return all[paren + 2];
}

// Polls cond without reading the terminal.
bool poll_until(const std::function<bool()>& cond, int timeout_ms) {
    const long long end = now_ms() + timeout_ms;
    while (now_ms() < end) {
        if (cond()) return true;
        usleep(20000);
    }
    return cond();
}

// The emergency copy of gradebook in dir (each copy has a name of its own,
// "<gradebook>.emergency-<time>"): the newest, or a name where none is.
std::string emergency_copy(const std::string& dir, const std::string& gradebook) {
    std::string newest;
    for (const std::string& f : listing(dir))
        if (f.rfind(gradebook + ".emergency-", 0) == 0 && f > newest) newest = f;
    return dir + "/" + (newest.empty() ? "no emergency copy" : newest);
}

// Starts the program on class_v200 in dir (file name given) and waits for it.
::testing::AssertionResult open_class(TerminalSession& s, const std::string& dir,
                                      const std::string& name, std::vector<std::string> env = {}) {
    if (start(s, dir, {name}, env) != 1) return ::testing::AssertionFailure() << "cannot start";
    if (!wait_for_text(s, "Adams, Ann", kWait))
        return ::testing::AssertionFailure() << "no class\n" << dump_screen(s);
    return ::testing::AssertionSuccess();
}

// Types over the first name and saves with Alt-S.
::testing::AssertionResult edit_and_save(TerminalSession& s, const std::string& typed,
                                         const std::string& shown) {
    if (send_text(s, typed) != 1 || !wait_for_text(s, shown, kWait))
        return ::testing::AssertionFailure() << "typing not shown\n" << dump_screen(s);
    if (send_key(s, "Alt-s") != 1) return ::testing::AssertionFailure() << "cannot save";
    if (!wait_status(s, "File Saved."))
        return ::testing::AssertionFailure() << "not saved\n" << dump_screen(s);
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------

TEST(SavedClassLoadsAgain, AFullTitleMayNotBeginWithAHash) {
    WorkDir dir;
    copy_fixture("grades_numeric.tly", dir.file("grades.tly"));
    TerminalSession s;
    ASSERT_TRUE(open_class(s, dir.path, "grades"));
    ASSERT_EQ(send_key(s, "Alt-m"), 1);
    ASSERT_TRUE(wait_for_text(s, "[ Averaging Method ]", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 100));
    // The title of column 1, emptied and typed afresh: the twelfth place
    // would make the line a comment, and is refused with the beep.
    ASSERT_EQ(send_key(s, "Ctrl-Backspace"), 1);
    ASSERT_EQ(send_text(s, "#ABCDEFGHIJ"), 1);
    ASSERT_TRUE(wait_for_text(s, "#ABCDEFGHIJ", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 100));
    const int bells = bell_count(s);
    ASSERT_EQ(send_text(s, "K"), 1);
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession& x) { return bell_count(x) > bells; }, kWait));
    ASSERT_TRUE(wait_quiet(s, 100));
    EXPECT_EQ(screen_text(s).find("#ABCDEFGHIJK"), std::string::npos) << dump_screen(s);
    // A "#" put in front of eleven characters is refused as well.
    ASSERT_EQ(send_key(s, "Ctrl-Backspace"), 1);
    ASSERT_EQ(send_text(s, "ABCDEFGHIJK"), 1);
    ASSERT_TRUE(wait_for_text(s, "ABCDEFGHIJK", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Home"), 1);
    ASSERT_EQ(send_key(s, "Ins"), 1); // into insert state, whatever it was
    ASSERT_TRUE(wait_quiet(s, 100));
    const int before = bell_count(s);
    ASSERT_EQ(send_text(s, "#"), 1);
    ASSERT_TRUE(wait_quiet(s, 200));
    if (screen_text(s).find("#ABCDEFGHIJ") != std::string::npos) {
        // Insert state was off: the "#" replaced the "A", an 11-character
        // text that is allowed.
        EXPECT_EQ(bell_count(s), before);
        EXPECT_NE(screen_text(s).find("#BCDEFGHIJK"), std::string::npos) << dump_screen(s);
    } else {
        EXPECT_GT(bell_count(s), before) << dump_screen(s);
        EXPECT_NE(screen_text(s).find("ABCDEFGHIJK"), std::string::npos) << dump_screen(s);
    }
    ASSERT_EQ(send_key(s, "Ctrl-Enter"), 1);
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& x) {
            return screen_text(x).find("[ Averaging Method ]") == std::string::npos;
        },
        kWait));
    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    ASSERT_TRUE(exits_with(s, 0)) << dump_screen(s);

    // No value line of the file begins with "#" but the comments, and the
    // class loads again.
    const std::string bytes = read_file_bytes(dir.file("grades.tly"));
    int comments = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        if (bytes[at] == '#') ++comments;
        at = end == std::string::npos ? bytes.size() : end + 2;
    }
    EXPECT_EQ(comments, 8) << bytes;
    TerminalSession again;
    ASSERT_TRUE(open_class(again, dir.path, "grades"));
    EXPECT_EQ(screen_text(again).find("A file error"), std::string::npos);
    ASSERT_EQ(send_key(again, "Alt-q"), 1);
    EXPECT_TRUE(exits_with(again, 0));
}

TEST(Permissions, EveryFileWrittenKeepsTheGradebooksModeAndGroup) {
    WorkDir dir;
    const std::string book = copy_fixture("class_v200.tly", dir.file("class.tly"));
    ASSERT_EQ(chmod(book.c_str(), 0600), 0);
    // A group other than the user's own where the user may set one.
    gid_t group = getegid();
    if (geteuid() == 0) group = 4321;
    ASSERT_EQ(chown(book.c_str(), static_cast<uid_t>(-1), group), 0);
    TerminalSession s;
    ASSERT_TRUE(open_class(s, dir.path, "class"));
    EXPECT_EQ(mode_of(dir.file("class.bkh")), 0600u);
    EXPECT_EQ(group_of(dir.file("class.bkh")), group);
    ASSERT_TRUE(edit_and_save(s, "Q", "Qdams, Ann"));
    EXPECT_EQ(mode_of(book), 0600u);
    EXPECT_EQ(group_of(book), group);
    ASSERT_EQ(kill(s.pid, SIGTERM), 0);
    ASSERT_TRUE(exits_with(s, 5));
    EXPECT_EQ(mode_of(emergency_copy(dir.path, "class.tly")), 0600u);
    EXPECT_EQ(group_of(emergency_copy(dir.path, "class.tly")), group);
    EXPECT_NE(read_file_bytes(book).find("Qdams, Ann"), std::string::npos);
}

TEST(Permissions, ANewClassTakesTheUsersUmask) {
    WorkDir dir;
    const mode_t old = umask(027);
    TerminalSession s;
    const int started = start(s, dir.path);
    umask(old);
    ASSERT_EQ(started, 1);
    ASSERT_TRUE(wait_for_text(s, " Load File ", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 150));
    ASSERT_EQ(send_key(s, "Tab"), 1);
    ASSERT_TRUE(wait_quiet(s, 100));
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, "[ New File ]", kWait)) << dump_screen(s);
    ASSERT_EQ(send_text(s, "fresh"), 1);
    ASSERT_TRUE(wait_for_text(s, "fresh.tly", kWait));
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_status(s, "file: fresh.tly")) << dump_screen(s);
    EXPECT_EQ(mode_of(dir.file("fresh.TLN")), 0640u);
    ASSERT_EQ(send_key(s, "Alt-s"), 1);
    ASSERT_TRUE(wait_status(s, "File Saved.")) << dump_screen(s);
    EXPECT_EQ(mode_of(dir.file("fresh.tly")), 0640u);
    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    EXPECT_TRUE(exits_with(s, 0));
}

TEST(PlantedFiles, NothingPlantedBesideTheClassIsWrittenThrough) {
    WorkDir dir;
    copy_fixture("class_v200.tly", dir.file("class.tly"));
    const std::string victim = dir.file("victim.txt");
    write_file_bytes(victim, "precious");
    TerminalSession s;
    ASSERT_TRUE(open_class(s, dir.path, "class"));
    // The names a save could once be aimed at, and a leftover of a save
    // that was killed.
    for (const std::string& name :
         {"class.tly.tmp" + std::to_string(s.pid), "class.bkh.tmp" + std::to_string(s.pid),
          "class.tly.emergency.tmp" + std::to_string(s.pid)})
        ASSERT_EQ(symlink(victim.c_str(), dir.file(name).c_str()), 0);
    write_file_bytes(dir.file(".class.tly.0123456789abcdef.tmp"), "half a save");
    ASSERT_TRUE(edit_and_save(s, "Q", "Qdams, Ann"));
    EXPECT_EQ(read_file_bytes(victim), "precious");
    EXPECT_NE(read_file_bytes(dir.file("class.tly")).find("Qdams, Ann"), std::string::npos);
    EXPECT_FALSE(file_exists(dir.file(".class.tly.0123456789abcdef.tmp")));
    for (const std::string& name : listing(dir.path))
        EXPECT_FALSE(name.size() > 4 && name.substr(name.size() - 4) == ".tmp") << name;
    ASSERT_EQ(kill(s.pid, SIGTERM), 0);
    ASSERT_TRUE(exits_with(s, 5));
    EXPECT_EQ(read_file_bytes(victim), "precious");
    EXPECT_NE(read_file_bytes(emergency_copy(dir.path, "class.tly")).find("Qdams"),
              std::string::npos);
}

TEST(PlantedFiles, NewFileReplacesALinkAtTheNoteNameWithoutTruncatingItsTarget) {
    WorkDir dir;
    const std::string victim = dir.file("victim.txt");
    write_file_bytes(victim, "precious");
    ASSERT_EQ(symlink(victim.c_str(), dir.file("period3.TLN").c_str()), 0);
    TerminalSession s;
    ASSERT_EQ(start(s, dir.path), 1);
    ASSERT_TRUE(wait_for_text(s, " Load File ", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 150));
    ASSERT_EQ(send_key(s, "Tab"), 1);
    ASSERT_TRUE(wait_quiet(s, 100));
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, "[ New File ]", kWait)) << dump_screen(s);
    ASSERT_EQ(send_text(s, "period3"), 1);
    ASSERT_TRUE(wait_for_text(s, "period3.tly", kWait));
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_status(s, "file: period3.tly")) << dump_screen(s);
    EXPECT_EQ(read_file_bytes(victim), "precious");
    struct stat st {};
    ASSERT_EQ(lstat(dir.file("period3.TLN").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    EXPECT_TRUE(exits_with(s, 0));
}

TEST(SymbolicLink, ASymlinkedGradebookIsSavedThroughTheLink) {
    WorkDir dir;
    fs::create_directory(dir.file("real"));
    const std::string target = copy_fixture("class_v200.tly", dir.file("real/class.tly"));
    ASSERT_EQ(symlink("real/class.tly", dir.file("link.tly").c_str()), 0);
    TerminalSession s;
    ASSERT_TRUE(open_class(s, dir.path, "link.tly"));
    ASSERT_TRUE(edit_and_save(s, "Q", "Qdams, Ann"));
    struct stat st {};
    ASSERT_EQ(lstat(dir.file("link.tly").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    EXPECT_NE(read_file_bytes(target).find("Qdams, Ann"), std::string::npos);
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"link.bkh", "link.tly", "real"}));
    EXPECT_EQ(listing(dir.file("real")), std::vector<std::string>{"class.tly"});
    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    EXPECT_TRUE(exits_with(s, 0));
}

TEST(TwoCopies, ASecondCopyIsToldWhoHoldsTheClassAndMayOpenItAnyway) {
    WorkDir dir;
    copy_fixture("class_v200.tly", dir.file("class.tly"));
    TerminalSession first;
    ASSERT_TRUE(open_class(first, dir.path, "class"));
    for (bool open_anyway : {false, true}) {
        SCOPED_TRACE(open_anyway ? "open anyway" : "do not open");
        TerminalSession second;
        ASSERT_EQ(start(second, dir.path, {"class"}), 1);
        ASSERT_TRUE(wait_for_text(second, "In use by", kWait)) << dump_screen(second);
        const std::string holder = "(process " + std::to_string(first.pid) + ")";
        EXPECT_NE(row_text(second, kBoxTextRow).find(holder), std::string::npos)
            << dump_screen(second);
        ASSERT_EQ(send_key(second, "Enter"), 1);
        ASSERT_TRUE(asks(second, "Open it anyway?")) << dump_screen(second);
        ASSERT_EQ(answer(second, open_anyway), 1);
        if (open_anyway) {
            ASSERT_TRUE(wait_for_text(second, "Adams, Ann", kWait)) << dump_screen(second);
        } else {
            ASSERT_TRUE(wait_for_text(second, " Load File ", kWait)) << dump_screen(second);
            EXPECT_EQ(screen_text(second).find("Adams, Ann"), std::string::npos);
        }
        close_session(second);
    }
    ASSERT_EQ(send_key(first, "Alt-q"), 1);
    EXPECT_TRUE(exits_with(first, 0));
}

TEST(TwoCopies, ASaveAsksBeforeReplacingAFileChangedOnDisk) {
    WorkDir dir;
    const std::string book = copy_fixture("class_v200.tly", dir.file("class.tly"));
    TerminalSession s;
    ASSERT_TRUE(open_class(s, dir.path, "class"));
    ASSERT_TRUE(edit_and_save(s, "Q", "Qdams, Ann")); // our own save asks nothing
    // Another program writes the file.
    std::string other = read_file_bytes(book);
    other.insert(0, "#written by another program\r\n");
    write_file_bytes(book, other);
    ASSERT_EQ(send_key(s, "Alt-s"), 1);
    ASSERT_TRUE(asks(s, "File changed: replace it?")) << dump_screen(s);
    ASSERT_EQ(answer(s, false), 1);
    ASSERT_TRUE(wait_status(s, "File NOT saved.")) << dump_screen(s);
    EXPECT_EQ(read_file_bytes(book), other);
    ASSERT_EQ(send_key(s, "Alt-s"), 1);
    ASSERT_TRUE(asks(s, "File changed: replace it?")) << dump_screen(s);
    ASSERT_EQ(answer(s, true), 1);
    ASSERT_TRUE(wait_status(s, "File Saved.")) << dump_screen(s);
    EXPECT_EQ(read_file_bytes(book).find("another program"), std::string::npos);
    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    EXPECT_TRUE(exits_with(s, 0)) << "no question: the file is the one just saved";
}

TEST(ClosedDirectory, SavedInPlaceAfterSayingNoBackupCanBeKeptAndAltQQuits) {
    WorkDir dir;
    fs::create_directory(dir.file("sub"));
    const std::string book = copy_fixture("class_v200.tly", dir.file("sub/class.tly"));
    ClosedDirectory closed(dir.file("sub"));
    if (!closed.ok()) GTEST_SKIP() << "cannot close a directory here";
    TerminalSession s;
    ASSERT_EQ(start(s, dir.path, {"sub/class"}), 1);
    std::vector<std::string> boxes = answer_boxes_until(
        s, [&] { return screen_text(s).find("Adams, Ann") != std::string::npos; });
    EXPECT_EQ(boxes, std::vector<std::string>{"File error: No backup!"});
    ASSERT_EQ(send_text(s, "Q"), 1);
    ASSERT_TRUE(wait_for_text(s, "Qdams, Ann", kWait));
    ASSERT_EQ(send_key(s, "Alt-s"), 1);
    boxes = answer_boxes_until(
        s, [&] { return row_text(s, kStatusRow).find("File Saved.") != std::string::npos; });
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "No backup can be kept in this folder",
                         "The save writes over the file itself: it cannot be done at once.",
                         "The file as it was is kept in the home folder."}));
    EXPECT_NE(read_file_bytes(book).find("Qdams, Ann"), std::string::npos);
    // HOME is the working directory: the copy holds the file before the save.
    EXPECT_EQ(read_file_bytes(dir.file("class.tly.before-save")),
              read_file_bytes(std::string(TALLY_FIXTURES) + "/class_v200.tly"));
    ASSERT_EQ(send_text(s, "Z"), 1);
    ASSERT_TRUE(wait_for_text(s, "Zdams, Ann", kWait));
    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    ASSERT_TRUE(exits_with(s, 0)) << "told once: Save & Quit goes straight through\n"
                                  << dump_screen(s);
    EXPECT_NE(read_file_bytes(book).find("Zdams, Ann"), std::string::npos);
    EXPECT_EQ(listing(dir.file("sub")), std::vector<std::string>{"class.tly"});
}

TEST(ClosedDirectory, TheEmergencyCopyGoesHomeAndTheConsoleSaysWhere) {
    WorkDir dir;
    fs::create_directory(dir.file("sub"));
    copy_fixture("class_v200.tly", dir.file("sub/class.tly"));
    ClosedDirectory closed(dir.file("sub"));
    if (!closed.ok()) GTEST_SKIP() << "cannot close a directory here";
    TerminalSession s;
    ASSERT_EQ(start(s, dir.path, {"sub/class"}), 1); // HOME is the working directory
    answer_boxes_until(s, [&] { return screen_text(s).find("Adams, Ann") != std::string::npos; });
    ASSERT_EQ(send_text(s, "Q"), 1);
    ASSERT_TRUE(wait_for_text(s, "Qdams, Ann", kWait));
    ASSERT_EQ(kill(s.pid, SIGHUP), 0);
    ASSERT_TRUE(exits_with(s, 5));
    const std::string copy = emergency_copy(dir.path, "class.tly");
    EXPECT_NE(read_file_bytes(copy).find("Qdams, Ann"), std::string::npos);
    // The line is longer than a row: read across the rows.
    std::string shown = screen_text(s);
    std::erase(shown, '\n');
    EXPECT_NE(shown.find("The class was saved to " + copy), std::string::npos) << dump_screen(s);
}

TEST(NotFiles, AFifoOrADeviceIsRefusedWithoutWaiting) {
    WorkDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo.tly").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.file("zero.tly").c_str()), 0);
    for (const char* name : {"fifo", "zero"}) {
        SCOPED_TRACE(name);
        TerminalSession s;
        ASSERT_EQ(start(s, dir.path, {name}), 1);
        std::vector<std::string> boxes = answer_boxes_until(
            s, [&] { return screen_text(s).find(" Load File ") != std::string::npos; });
        EXPECT_EQ(boxes, std::vector<std::string>{"Can't open file"}) << dump_screen(s);
        ASSERT_EQ(send_key(s, "Esc"), 1);
        EXPECT_TRUE(exits_with(s, 0));
    }
}

TEST(NotFiles, ATerminationSignalEndsALongLoad) {
    WorkDir dir;
    // One line of eight gigabytes (a sparse file: no disk taken).
    const std::string huge = dir.file("huge.tly");
    { std::ofstream out(huge); }
    ASSERT_EQ(truncate(huge.c_str(), 8LL << 30), 0);
    copy_fixture("class_v200.tly", dir.file("class.tly"));
    TerminalSession s;
    ASSERT_TRUE(open_class(s, dir.path, "class"));
    ASSERT_EQ(send_text(s, "Q"), 1);
    ASSERT_TRUE(wait_for_text(s, "Qdams, Ann", kWait));
    ASSERT_EQ(send_key(s, "Esc"), 1);
    ASSERT_EQ(send_key(s, "f"), 1);
    ASSERT_TRUE(wait_for_text(s, "Load file", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "l"), 1);
    ASSERT_TRUE(wait_for_text(s, "huge    .tly", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Down"), 1); // past "../" and class.tly
    ASSERT_EQ(send_key(s, "Down"), 1);
    ASSERT_TRUE(wait_quiet(s, 100));
    ASSERT_EQ(send_key(s, "Enter"), 1);
    // Wait until the program reads the file.
    const std::string fd_dir = "/proc/" + std::to_string(s.pid) + "/fd";
    ASSERT_TRUE(poll_until(
        [&] {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(fd_dir, ec))
                if (fs::read_symlink(e.path(), ec).string() == huge) return true;
            return false;
        },
        kWait))
        << dump_screen(s);
    const long long sent = now_ms();
    ASSERT_EQ(kill(s.pid, SIGTERM), 0);
    ASSERT_TRUE(exits_with(s, 5, 20000)) << dump_screen(s);
    EXPECT_LT(now_ms() - sent, 3000);
    EXPECT_NE(read_file_bytes(emergency_copy(dir.path, "class.tly")).find("Qdams, Ann"),
              std::string::npos);
}

std::string many_students(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Student %03d", i + 1);
        std::string line = std::string(10, ' ') + name;
        line.resize(238, ' ');
        line.replace(65, 1, "0");
        lines.push_back(line);
    }
    return gradebook_text(lines);
}

// The cut is told once at the load; a save over the file asks first, saying
// what would be lost, and a no keeps the file whole.
TEST(DroppedData, MoreThanThreeHundredStudentsAreToldOnceAndNeverSavedWithoutAsking) {
    WorkDir dir;
    const std::string whole = many_students(305);
    write_file_bytes(dir.file("big.tly"), whole);
    TerminalSession s;
    ASSERT_EQ(start(s, dir.path, {"big"}), 1);
    std::vector<std::string> boxes = answer_boxes_until(
        s, [&] { return screen_text(s).find("Student 001") != std::string::npos; });
    EXPECT_EQ(boxes, std::vector<std::string>{"Only the first 300 of 305 students were loaded."});
    ASSERT_TRUE(wait_quiet(s, 300));
    EXPECT_FALSE(box_shown(s));
    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    boxes = answer_boxes_until(s, [&] { return screen_text(s).find("  YES  ") != std::string::npos; });
    EXPECT_EQ(boxes, (std::vector<std::string>{"The file holds 305 students; only 300 were loaded.",
                                               "Saving deletes the other 5 for good."}));
    ASSERT_TRUE(asks(s, "Save only the 300?")) << dump_screen(s);
    ASSERT_EQ(answer(s, false), 1);
    ASSERT_TRUE(wait_quiet(s, 300));
    EXPECT_EQ(read_file_bytes(dir.file("big.tly")), whole);
    EXPECT_EQ(read_file_bytes(dir.file("big.bkh")), whole);
    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    answer_boxes_until(s, [&] { return screen_text(s).find("  YES  ") != std::string::npos; });
    ASSERT_TRUE(asks(s, "Save only the 300?")) << dump_screen(s);
    ASSERT_EQ(answer(s, true), 1);
    EXPECT_TRUE(exits_with(s, 0));
    const std::string saved = read_file_bytes(dir.file("big.tly"));
    std::size_t students = 0;
    for (std::size_t at = saved.find("  Student "); at != std::string::npos;
         at = saved.find("  Student ", at + 1))
        ++students;
    EXPECT_EQ(students, 300u);
    EXPECT_EQ(read_file_bytes(dir.file("big.bkh")), whole) << "the backup keeps the whole file";
}

TEST(DroppedData, WhenTheFileMenusSaveFailsTheClassStays) {
    for (const char* item : {"l", "n"}) {
        SCOPED_TRACE(item);
        WorkDir dir;
        fs::create_directory(dir.file("sub"));
        copy_fixture("class_v200.tly", dir.file("sub/x.tly"));
        TerminalSession s;
        ASSERT_TRUE(open_class(s, dir.path, "sub/x.tly"));
        ASSERT_EQ(send_text(s, "Q"), 1);
        ASSERT_TRUE(wait_for_text(s, "Qdams, Ann", kWait));
        // The directory goes away under the program: the save cannot be made.
        fs::rename(dir.file("sub"), dir.file("moved"));
        write_file_bytes(dir.file("sub"), "");
        ASSERT_EQ(send_key(s, "Esc"), 1);
        ASSERT_EQ(send_key(s, "f"), 1);
        ASSERT_TRUE(wait_for_text(s, "Load file", kWait)) << dump_screen(s);
        ASSERT_EQ(send_key(s, item), 1);
        std::vector<std::string> boxes = answer_boxes_until(s, [&] {
            return !box_shown(s) && screen_text(s).find("Load file") == std::string::npos &&
                   wait_quiet(s, 300) && !box_shown(s);
        });
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), "Disk error: file NOT saved");
        const std::string shown = screen_text(s);
        EXPECT_EQ(shown.find("[ Load File ]"), std::string::npos) << dump_screen(s);
        EXPECT_EQ(shown.find("[ New File ]"), std::string::npos) << dump_screen(s);
        EXPECT_NE(shown.find("Qdams, Ann"), std::string::npos) << dump_screen(s);
        // The status line may still say that no change journal can be kept
        // in the folder gone; after its second it names the class again.
        EXPECT_TRUE(wait_for_text(s, kStatusRow, -1, "file: x.tly", kWait)) << dump_screen(s);
        close_session(s);
    }
}

TEST(Names, AnEmptyNameIsRefusedInTheNewFilePrompt) {
    WorkDir dir;
    TerminalSession s;
    ASSERT_EQ(start(s, dir.path), 1);
    ASSERT_TRUE(wait_for_text(s, " Load File ", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 150));
    ASSERT_EQ(send_key(s, "Tab"), 1);
    ASSERT_TRUE(wait_quiet(s, 100));
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, "[ New File ]", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 100));
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(send_key(s, "Del"), 1);
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& x) { return screen_text(x).find(".tly") == std::string::npos; },
        kWait));
    ASSERT_EQ(send_key(s, "Enter"), 1);
    std::vector<std::string> boxes = answer_boxes_until(
        s, [&] { return !box_shown(s) && screen_text(s).find(".tly") != std::string::npos; });
    EXPECT_EQ(boxes, (std::vector<std::string>{"Invalid filename", "Invalid Filename"}));
    EXPECT_NE(screen_text(s).find("[ New File ]"), std::string::npos) << "asked again";
    ASSERT_EQ(send_key(s, "Esc"), 1);
    ASSERT_TRUE(wait_for_text(s, " Load File ", kWait));
    ASSERT_EQ(send_key(s, "Esc"), 1);
    EXPECT_TRUE(exits_with(s, 0));
    EXPECT_TRUE(listing(dir.path).empty());
}

TEST(Names, LongPathsAreKeptWholeForTheEmergencyCopy) {
    WorkDir dir;
    // A start-up directory far beyond 79 characters, and a gradebook whose
    // own path is longer still.
    std::string deep = dir.path;
    for (int i = 0; i < 3; ++i)
        deep += "/" + std::string(40, static_cast<char>('a' + i));
    fs::create_directories(deep + "/sub");
    const std::string name = std::string(72, 'g') + ".tly"; // with ".emergency", over 79
    copy_fixture("class_v200.tly", deep + "/" + name);
    TerminalSession s;
    ASSERT_TRUE(open_class(s, deep, name));
    ASSERT_EQ(send_text(s, "Q"), 1);
    ASSERT_TRUE(wait_for_text(s, "Qdams, Ann", kWait));
    // The file list walks into another directory.
    ASSERT_EQ(send_key(s, "Esc"), 1);
    ASSERT_EQ(send_key(s, "f"), 1);
    ASSERT_TRUE(wait_for_text(s, "Load file", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "l"), 1);
    ASSERT_TRUE(wait_for_text(s, "sub/", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Down"), 1);
    ASSERT_TRUE(wait_quiet(s, 100));
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& x) { return screen_text(x).find("sub/") == std::string::npos; },
        kWait));
    ASSERT_EQ(kill(s.pid, SIGTERM), 0);
    ASSERT_TRUE(exits_with(s, 5));
    EXPECT_NE(read_file_bytes(emergency_copy(deep, name)).find("Qdams, Ann"), std::string::npos);
    EXPECT_TRUE(listing(deep + "/sub").empty());
    for (const std::string& f : listing(deep))
        EXPECT_EQ(f.find(".tle"), std::string::npos) << f;
}

TEST(MemoryVariable, AnythingButASaneWholeNumberIsToldAndTheDefaultUsed) {
    struct Case {
        const char* value;
        bool told;
    };
    const Case cases[] = {{"-5", true},   {"99999999999", true}, {"0", true},    {"12abc", true},
                          {" 640", true}, {"640", false},        {"2048", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        WorkDir dir;
        TerminalSession s;
        ASSERT_EQ(start(s, dir.path, {}, {std::string("TALLYSLATE_MEMORY_KB=") + c.value}), 1);
        ASSERT_TRUE(wait_for_text(s, " Load File ", kWait)) << dump_screen(s);
        ASSERT_EQ(send_key(s, "Esc"), 1);
        ASSERT_TRUE(exits_with(s, 0));
        const std::string console = screen_text(s);
        const bool told =
            console.find("TALLYSLATE_MEMORY_KB must be a whole number of KB from 1 to") !=
            std::string::npos;
        EXPECT_EQ(told, c.told) << console;
        if (c.told) {
            EXPECT_NE(console.find("the default of 640 KB is used."), std::string::npos);
        }
    }
}

TEST(StalledTerminal, TheCopyIsWrittenFirstAndTheProgramNeverBlocksOnTheWayOut) {
    WorkDir dir;
    write_file_bytes(dir.file("big.tly"), many_students(300));
    TerminalSession s;
    ASSERT_EQ(start(s, dir.path, {"big"}), 1);
    ASSERT_TRUE(wait_for_text(s, "Student 001", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 100));
    // The terminal stops taking output: nothing is read from it from here
    // on, while every page key asks for a screenful, until the program
    // blocks and reads no more keys.
    // Output is suspended on the terminal (as by XOFF from a frozen client).
    const int slave = open(s.slave_name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    ASSERT_EQ(tcflow(slave, TCOOFF), 0);
    bool stalled = false;
    for (int i = 0; i < 200 && !stalled; ++i) {
        ASSERT_EQ(send_bytes(s, key_bytes(i % 2 ? "PgUp" : "PgDn", application_cursor_keys(s))), 1);
        poll_until([&] { return pending_input(s) > 0; }, 200);
        stalled = !poll_until([&] { return pending_input(s) == 0; }, 1000);
    }
    ASSERT_TRUE(stalled) << "the output never stalled";
    ASSERT_EQ(kill(s.pid, SIGTERM), 0);
    EXPECT_TRUE(poll_until(
        [&] {
            return read_file_bytes(emergency_copy(dir.path, "big.tly")).find("Student 300") !=
                   std::string::npos;
        },
        5000));
    const std::string copy = emergency_copy(dir.path, "big.tly");
    EXPECT_TRUE(poll_until([&] { return process_state(s.pid) == 'Z'; }, 5000))
        << "still running while the terminal is stalled";
    tcflow(slave, TCOON);
    close(slave);
    EXPECT_TRUE(exits_with(s, 5));
    EXPECT_NE(read_file_bytes(copy).find("Student 001"), std::string::npos);
}

std::vector<std::string> failing_sync_env(const std::string& match, int failures) {
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    if (const char* a = getenv("ASAN_OPTIONS")) asan += std::string(":") + a;
    return {"LD_PRELOAD=" FAILING_FSYNC, asan, "TALLY_TEST_FSYNC_MATCH=" + match,
            "TALLY_TEST_FSYNC_FAILURES=" + std::to_string(failures)};
}

TEST(FailedSync, RetryWritesTheWholeFileAgainAndCancelSavesNothing) {
    for (const char* answer_key : {"r", "c"}) {
        SCOPED_TRACE(answer_key);
        WorkDir dir;
        const std::string book = copy_fixture("class_v200.tly", dir.file("class.tly"));
        const std::string before = read_file_bytes(book);
        TerminalSession t;
        // The sync of the new gradebook file fails once, and its data is lost.
        ASSERT_TRUE(open_class(t, dir.path, "class", failing_sync_env(".class.tly.", 1)));
        ASSERT_EQ(send_text(t, "Q"), 1);
        ASSERT_TRUE(wait_for_text(t, "Qdams, Ann", kWait)) << dump_screen(t);
        ASSERT_EQ(send_key(t, "Alt-s"), 1);
        ASSERT_TRUE(wait_for_text(t, "Drive not responding.", kWait)) << dump_screen(t);
        ASSERT_EQ(send_key(t, answer_key), 1);
        if (answer_key[0] == 'r') {
            ASSERT_TRUE(wait_status(t, "File Saved.")) << dump_screen(t);
            const std::string saved = read_file_bytes(book);
            EXPECT_NE(saved.find("Qdams, Ann"), std::string::npos);
            EXPECT_NE(saved.find("Chen, Cora"), std::string::npos);
            EXPECT_EQ(saved.rfind("#TLY data file: DO NOT EDIT\r\n", 0), 0u);
        } else {
            std::vector<std::string> boxes = answer_boxes_until(t, [&] {
                return row_text(t, kStatusRow).find("FILE ERROR!") != std::string::npos;
            });
            EXPECT_EQ(boxes, (std::vector<std::string>{"A file error has occured",
                                                       "Disk error: file NOT saved"}));
            EXPECT_EQ(read_file_bytes(book), before);
        }
        for (const std::string& f : listing(dir.path))
            EXPECT_FALSE(f.size() > 4 && f.substr(f.size() - 4) == ".tmp") << f;
        close_session(t);
    }
}

TEST(FailedSync, ABackupWhoseSyncFailsIsMadeAgainBeforeTheGradebookIsReplaced) {
    WorkDir dir;
    const std::string book = copy_fixture("class_v200.tly", dir.file("class.tly"));
    const std::string before = read_file_bytes(book);
    TerminalSession t;
    // The backup is written at load without a sync; the first save syncs it,
    // and that sync fails once, losing its data.
    ASSERT_TRUE(open_class(t, dir.path, "class", failing_sync_env("class.bkh", 1)));
    ASSERT_EQ(send_text(t, "Q"), 1);
    ASSERT_TRUE(wait_for_text(t, "Qdams, Ann", kWait)) << dump_screen(t);
    ASSERT_EQ(send_key(t, "Alt-s"), 1);
    ASSERT_TRUE(wait_status(t, "File Saved.")) << dump_screen(t);
    EXPECT_EQ(read_file_bytes(dir.file("class.bkh")), before);
    EXPECT_NE(read_file_bytes(book).find("Qdams, Ann"), std::string::npos);
    ASSERT_EQ(send_key(t, "Alt-q"), 1);
    EXPECT_TRUE(exits_with(t, 0));
}

} // namespace

namespace {

// Two hang-ups: two copies, neither replacing the other; the next start
// names the newest and opens it under the class's name when asked to.
TEST(EmergencyCopies, EachCopyKeepsItsNameAndTheNextStartOffersTheNewest) {
    WorkDir dir;
    const std::string book = copy_fixture("class_v200.tly", dir.file("class.tly"));
    const std::string before = read_file_bytes(book);
    for (const char* typed : {"Q", "Z"}) {
        TerminalSession s;
        ASSERT_EQ(start(s, dir.path, {"class"}), 1);
        if (*typed == 'Z') {
            // The first copy is offered, and not taken.
            ASSERT_TRUE(wait_for_text(s, "Emergency copy newer than the class:", kWait))
                << dump_screen(s);
            ASSERT_TRUE(wait_quiet(s, 100));
            ASSERT_EQ(send_key(s, "Enter"), 1);
            ASSERT_TRUE(asks(s, "Open the emergency copy?")) << dump_screen(s);
            ASSERT_EQ(answer(s, false), 1);
        }
        ASSERT_TRUE(wait_for_text(s, "Adams, Ann", kWait)) << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 100));
        ASSERT_EQ(send_text(s, typed), 1);
        ASSERT_TRUE(wait_for_text(s, std::string(typed) + "dams, Ann", kWait)) << dump_screen(s);
        ASSERT_EQ(kill(s.pid, SIGHUP), 0);
        ASSERT_TRUE(exits_with(s, 5));
    }
    std::vector<std::string> copies;
    for (const std::string& f : listing(dir.path))
        if (f.rfind("class.tly.emergency-", 0) == 0) copies.push_back(f);
    ASSERT_EQ(copies.size(), 2u);
    std::string q, z;
    for (const std::string& c : copies)
        (read_file_bytes(dir.file(c)).find("Qdams, Ann") != std::string::npos ? q : z) = c;
    ASSERT_FALSE(q.empty());
    ASSERT_FALSE(z.empty());
    EXPECT_NE(read_file_bytes(dir.file(z)).find("Zdams, Ann"), std::string::npos);
    EXPECT_EQ(read_file_bytes(book), before);
    // The newest is named; yes opens it under the class's own name, unsaved.
    TerminalSession s;
    ASSERT_EQ(start(s, dir.path, {"class"}), 1);
    ASSERT_TRUE(wait_for_text(s, "Emergency copy newer than the class:", kWait)) << dump_screen(s);
    // (The box shows 36 characters of it: a second copy in the same second
    // has "-2" at the end of its name.)
    EXPECT_NE(screen_text(s).find(z.substr(0, 36)), std::string::npos) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 100));
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(asks(s, "Open the emergency copy?")) << dump_screen(s);
    ASSERT_EQ(answer(s, true), 1);
    ASSERT_TRUE(wait_for_text(s, "Save file keeps it", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 100));
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, "Zdams, Ann", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 100));
    EXPECT_TRUE(wait_status(s, "file: class.tly"));
    EXPECT_EQ(read_file_bytes(book), before);
    ASSERT_TRUE(edit_and_save(s, "W", "Wdams, Ann"));
    EXPECT_NE(read_file_bytes(book).find("Wdams, Ann"), std::string::npos);
    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    EXPECT_TRUE(exits_with(s, 0));
    // Saved since: the copies are older than the class, and nothing is offered.
    TerminalSession t;
    ASSERT_EQ(start(t, dir.path, {"class"}), 1);
    ASSERT_TRUE(wait_for_text(t, "Wdams, Ann", kWait)) << dump_screen(t);
    EXPECT_FALSE(box_shown(t));
}

TEST(EmergencyCopies, WhenNeitherTheFolderNorHomeTakesTheCopyTheConsoleSaysSo) {
    WorkDir dir;
    fs::create_directory(dir.file("sub"));
    fs::create_directory(dir.file("home"));
    copy_fixture("class_v200.tly", dir.file("sub/class.tly"));
    TerminalSession s;
    ASSERT_EQ(start(s, dir.path, {"sub/class"}, {"HOME=" + dir.file("home")}), 1);
    ASSERT_TRUE(wait_for_text(s, "Adams, Ann", kWait)) << dump_screen(s);
    ClosedDirectory closed_sub(dir.file("sub"));
    ClosedDirectory closed_home(dir.file("home"));
    if (!closed_sub.ok() || !closed_home.ok()) GTEST_SKIP() << "cannot close a directory here";
    ASSERT_EQ(send_text(s, "Q"), 1);
    ASSERT_TRUE(wait_for_text(s, "Qdams, Ann", kWait));
    ASSERT_EQ(kill(s.pid, SIGHUP), 0);
    ASSERT_TRUE(exits_with(s, 5));
    const std::string shown = screen_text(s);
    EXPECT_NE(shown.find("The class could not be saved: neither sub nor "), std::string::npos)
        << dump_screen(s);
    EXPECT_NE(shown.find("takes a new file."), std::string::npos) << dump_screen(s);
    EXPECT_TRUE(listing(dir.file("home")).empty());
}

} // namespace
