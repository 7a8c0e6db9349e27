// The files of a class against a hostile neighbour and an unlucky teacher,
// through the real program: a link planted at a derived name in a shared
// group folder, a class of more students than the program keeps, an export
// aimed at the class's own files, the permissions of what is written, two
// copies filing notes at once, and a file system that takes no locks.
#include "e2e/harness/gradebook_text.h"
#include "e2e/harness/terminal_session.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWait = 8000;
constexpr char kSep = 0x0F;

struct Result {
    int status = -1;
    std::string err;
};

// Runs the binary with args in dir, without a terminal, standard output and
// error into files of their own outside dir.
Result run(const std::vector<std::string>& args, const std::string& dir,
           const std::string& scratch) {
    Result r;
    const std::string out = scratch + "/stdout", err = scratch + "/stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 ||
            chdir(dir.c_str()) != 0)
            _exit(127);
        std::vector<std::string> argv_s = {TALLY_BINARY};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argv_s)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(TALLY_BINARY, argv.data());
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.err = read_file_bytes(err);
    return r;
}

// Every file of the directory with its bytes (links as "-> target").
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (fs::is_symlink(e.symlink_status()))
            files[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (fs::is_regular_file(e.symlink_status()))
            files[name] = read_file_bytes(e.path().string());
        else
            files[name] = "(other)";
    }
    return files;
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

bool is_regular(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A student line of 238 characters with the name, and the note slot.
std::string student(const std::string& name, const char* slot = "0") {
    char head[80];
    std::snprintf(head, sizeof head, "%-7s%-3s%-26s%-26s%-3s%-5s", "", "", name.c_str(), "", "",
                  slot);
    // A score of 90 in the first column, so that the class can be averaged.
    return std::string(head) + "    90 " + std::string(7 * 23, ' ');
}

std::string many_students(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Student %03d", i + 1);
        lines.push_back(student(name));
    }
    return gradebook_text(lines);
}

const std::string kClass = gradebook_text({student("Adams, Ann"), student("Brown, Bo")});

// A folder shared by a group, as teachers of one school share one: setgid,
// writable by the group. As root, the neighbour who plants links is another
// user of that group (nobody); otherwise the folder's modes stand for it.
struct SharedFolder {
    std::string root;   // holds everything; removed at the end
    std::string shared; // the group's folder
    std::string own;    // the teacher's private folder (the victim's files)
    gid_t group = 0;
    bool two_users = false;

    SharedFolder() {
        char tmpl[] = "/tmp/tallyslate-files-XXXXXX";
        root = fs::canonical(mkdtemp(tmpl)).string();
        shared = root + "/shared";
        own = root + "/own";
        fs::create_directory(shared);
        fs::create_directory(own);
        chmod(root.c_str(), 0755);
        two_users = geteuid() == 0;
        group = two_users ? 65534 : getegid();
        if (two_users && chown(shared.c_str(), 0, group) != 0) two_users = false;
        chmod(shared.c_str(), 02770);
    }
    ~SharedFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The neighbour plants a link at name (in the shared folder) to target.
    bool plant_link(const std::string& name, const std::string& target) const {
        const std::string at = shared + "/" + name;
        if (!two_users) return symlink(target.c_str(), at.c_str()) == 0;
        const pid_t pid = fork();
        if (pid == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(65534) != 0) _exit(2);
            _exit(symlink(target.c_str(), at.c_str()) == 0 ? 0 : 1);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        return WIFEXITED(st) && WEXITSTATUS(st) == 0;
    }
};

struct PlantedLink {
    const char* what;
    const char* planted;                  // the link's name in the shared folder
    std::vector<std::string> args;        // the command run in the shared folder
    std::function<std::string()> expect;  // what the name holds afterwards
};

void PrintTo(const PlantedLink& p, std::ostream* os) {
    *os << p.what;
}

class LinkAtADerivedName : public ::testing::TestWithParam<PlantedLink> {};

// The teacher's thesis, outside the folder, is never touched; the derived
// file replaces the link with a file of its own.
TEST_P(LinkAtADerivedName, ReplacesTheLinkAndNeverWritesThroughIt) {
    const PlantedLink& p = GetParam();
    SharedFolder f;
    const std::string thesis = f.own + "/thesis.txt";
    write_file_bytes(thesis, "four years of work");
    chmod(thesis.c_str(), 0644);
    write_file_bytes(f.shared + "/algebra.tly", kClass);
    chmod((f.shared + "/algebra.tly").c_str(), 0660);
    if (f.two_users) {
        ASSERT_EQ(chown((f.shared + "/algebra.tly").c_str(), 0, f.group), 0);
    }
    ASSERT_TRUE(f.plant_link(p.planted, thesis));
    const Result r = run(p.args, f.shared, f.root);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file_bytes(thesis), "four years of work");
    EXPECT_EQ(mode_of(thesis), 0644u);
    const std::string at = f.shared + "/" + p.planted;
    EXPECT_TRUE(is_regular(at)) << "the link itself is replaced";
    EXPECT_NE(read_file_bytes(at).find(p.expect()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Derived, LinkAtADerivedName,
    ::testing::Values(
        PlantedLink{"backup", "algebra.bkh", {"--average", "algebra"},
                    [] { return std::string("Adams, Ann"); }},
        PlantedLink{"csv_export", "out.csv", {"--export-csv", "algebra", "out.csv"},
                    [] { return std::string("Adams, Ann"); }}),
    [](const ::testing::TestParamInfo<PlantedLink>& i) { return std::string(i.param.what); });

// The gradebook itself is still saved through a link: the teacher may keep
// the class elsewhere and link it in.
TEST(LinkedGradebook, IsSavedThroughTheLink) {
    SharedFolder f;
    const std::string real = f.own + "/algebra.tly";
    write_file_bytes(real, kClass);
    ASSERT_EQ(symlink(real.c_str(), (f.shared + "/algebra.tly").c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat(real.c_str(), &before), 0);
    const Result r = run({"--average", "algebra"}, f.shared, f.root);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(is_regular(f.shared + "/algebra.tly")) << "still a link";
    struct stat after {};
    ASSERT_EQ(stat(real.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "the class is saved through the link";
    EXPECT_NE(read_file_bytes(real).find("Brown, Bo"), std::string::npos);
}

TEST(CutClass, AverageOfMoreThan300StudentsExitsOneAndWritesNothing) {
    TempDir dir;
    TempDir scratch;
    write_file_bytes(dir.file("big.tly"), many_students(400));
    const auto before = snapshot(dir.path);
    const Result r = run({"--average", "big"}, dir.path, scratch.path);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("400 students"), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(dir.path), before) << "neither the class nor a backup is written";
    // A dry run writes nothing anyway and may still show the 300.
    EXPECT_EQ(run({"--average", "--dry-run", "big"}, dir.path, scratch.path).status, 0);
    EXPECT_EQ(snapshot(dir.path), before);
}

struct OwnFile {
    const char* what;
    const char* out; // the CSV file named
    std::function<void(const std::string& dir)> make;
};

void PrintTo(const OwnFile& o, std::ostream* os) {
    *os << o.what;
}

class ExportOverTheClassFiles : public ::testing::TestWithParam<OwnFile> {};

TEST_P(ExportOverTheClassFiles, IsRefusedAndNothingChanges) {
    const OwnFile& o = GetParam();
    TempDir dir;
    TempDir scratch;
    write_file_bytes(dir.file("a.tly"), kClass);
    write_file_bytes(dir.file("a.TLN"), "class note" + std::string(1, kSep) + "\n1 <Adams> \nx");
    write_file_bytes(dir.file("a.bkh"), kClass);
    if (o.make) o.make(dir.path);
    const auto before = snapshot(dir.path);
    const Result r = run({"--export-csv", "a", o.out}, dir.path, scratch.path);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("one of the class's own files"), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(dir.path), before);
}

INSTANTIATE_TEST_SUITE_P(
    OwnFiles, ExportOverTheClassFiles,
    ::testing::Values(
        OwnFile{"note_file", "a.TLN", nullptr},
        OwnFile{"note_file_in_another_case", "A.tln", nullptr},
        OwnFile{"backup", "a.bkh", nullptr},
        OwnFile{"note_backup_not_made_yet", "a.BKN", nullptr},
        OwnFile{"journal", "./a.TLJ", nullptr},
        OwnFile{"link_to_the_gradebook", "link.csv",
                [](const std::string& d) {
                    ASSERT_EQ(symlink((d + "/a.tly").c_str(), (d + "/link.csv").c_str()), 0);
                }},
        OwnFile{"hard_link_to_the_note_file", "notes.csv",
                [](const std::string& d) {
                    ASSERT_EQ(link((d + "/a.TLN").c_str(), (d + "/notes.csv").c_str()), 0);
                }}),
    [](const ::testing::TestParamInfo<OwnFile>& i) { return std::string(i.param.what); });

// A private class stays private in what is made from it, whatever the umask
// and whatever stood at the export's name before.
TEST(ExportPermissions, ThePrivateClassesModeIsTheCeiling) {
    TempDir dir;
    TempDir scratch;
    write_file_bytes(dir.file("a.tly"), kClass);
    chmod(dir.file("a.tly").c_str(), 0600);
    write_file_bytes(dir.file("old.csv"), "stale");
    chmod(dir.file("old.csv").c_str(), 0644);
    const mode_t mask = umask(022);
    const Result fresh = run({"--export-csv", "a", "new.csv"}, dir.path, scratch.path);
    const Result over = run({"--export-csv", "a", "old.csv"}, dir.path, scratch.path);
    umask(mask);
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(over.status, 0) << over.err;
    EXPECT_EQ(mode_of(dir.file("new.csv")), 0600u);
    EXPECT_EQ(mode_of(dir.file("old.csv")), 0600u);
    EXPECT_NE(read_file_bytes(dir.file("old.csv")).find("Adams, Ann"), std::string::npos);
}

// --- Two copies and locks, in a terminal -----------------------------------

int start(TerminalSession& s, const std::string& dir, const std::string& name,
          std::vector<std::string> env = {}) {
    SessionOptions o;
    o.argv = {TALLY_BINARY, name};
    o.working_dir = dir;
    o.env = env;
    return start_session(s, o);
}

bool asks(TerminalSession& s, const std::string& text) {
    return wait_for_text(s, 9, -1, text, kWait) && wait_for_text(s, "  YES  ", kWait);
}

int answer(TerminalSession& s, bool yes) {
    wait_quiet(s, 100);
    return send_key(s, yes ? "Enter" : "Tab") == 1 && (yes || send_key(s, "Enter") == 1) ? 1 : -1;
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

// The message box texts shown until the yes/no box or pred, each answered.
std::vector<std::string> boxes_until(TerminalSession& s, const std::function<bool()>& pred) {
    std::vector<std::string> seen;
    for (int i = 0; i < 40 && !pred(); ++i) {
        if (!wait_until(
                s, [&](const TerminalSession& t) { return box_shown(t) || pred(); }, kWait))
            break;
        if (pred()) break;
        wait_quiet(s, 50);
        std::string t = trimmed(text_at(s, 8, 21, 36));
        const std::string second = trimmed(text_at(s, 9, 21, 36));
        if (!second.empty()) t += " " + second;
        seen.push_back(t);
        send_key(s, "Enter");
        wait_until(
            s, [](const TerminalSession& x) { return !box_shown(x); }, 3000);
    }
    return seen;
}

bool yes_no_shown(const TerminalSession& s) {
    return screen_text(s).find("  YES  ") != std::string::npos;
}

// Files a note for the student under the cursor: Alt-N, the text, Ctrl-Enter.
::testing::AssertionResult file_note(TerminalSession& s, const std::string& text) {
    if (send_key(s, "Alt-n") != 1 || !wait_for_text(s, 5, 15, " Name:", kWait))
        return ::testing::AssertionFailure() << "no note dialog\n" << dump_screen(s);
    wait_quiet(s, 50);
    if (send_text(s, text) != 1 || !wait_for_text(s, text, kWait))
        return ::testing::AssertionFailure() << "text not shown\n" << dump_screen(s);
    if (send_key(s, "Ctrl-Enter") != 1) return ::testing::AssertionFailure() << "cannot accept";
    if (!wait_until(
            s,
            [](const TerminalSession& t) {
                return screen_text(t).find("Accept") == std::string::npos || yes_no_shown(t);
            },
            kWait))
        return ::testing::AssertionFailure() << "dialog stays\n" << dump_screen(s);
    return ::testing::AssertionSuccess();
}

// Copy B opened anyway beside copy A; each files a first note for another
// student. Both notes stay, under slots of their own.
TEST(TwoCopiesFilingNotes, NeverGiveTwoNotesOneSlot) {
    TempDir dir;
    write_file_bytes(dir.file("class.tly"), kClass);
    write_file_bytes(dir.file("class.TLN"), "");
    TerminalSession a, b;
    ASSERT_EQ(start(a, dir.path, "class"), 1);
    ASSERT_TRUE(wait_for_text(a, "Adams, Ann", kWait)) << dump_screen(a);
    ASSERT_EQ(start(b, dir.path, "class"), 1);
    ASSERT_TRUE(wait_for_text(b, "In use by", kWait)) << dump_screen(b);
    boxes_until(b, [&] { return yes_no_shown(b); });
    ASSERT_TRUE(asks(b, "Open it anyway?")) << dump_screen(b);
    ASSERT_EQ(answer(b, true), 1);
    ASSERT_TRUE(wait_for_text(b, "Brown, Bo", kWait)) << dump_screen(b);
    wait_quiet(b, 100);

    ASSERT_TRUE(file_note(a, "Note of Ann"));
    ASSERT_EQ(send_key(b, "Down"), 1);
    wait_quiet(b, 100);
    ASSERT_TRUE(file_note(b, "Note of Bo"));
    // B's save of the gradebook finds A's save: either answer keeps the notes.
    if (wait_until(
            b, [](const TerminalSession& t) { return yes_no_shown(t); }, 1000))
        answer(b, false);
    const std::string notes = read_file_bytes(dir.file("class.TLN"));
    EXPECT_NE(notes.find("Note of Ann"), std::string::npos) << notes;
    EXPECT_NE(notes.find("Note of Bo"), std::string::npos) << notes;
    EXPECT_NE(notes.find(std::string(1, kSep) + "\n1 <Adams> \n"), std::string::npos) << notes;
    EXPECT_NE(notes.find(std::string(1, kSep) + "\n2 <Brown> \n"), std::string::npos) << notes;
}

std::vector<std::string> no_locks_env() {
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    if (const char* a = getenv("ASAN_OPTIONS")) asan += std::string(":") + a;
    return {"LD_PRELOAD=" FAILING_FLOCK, asan};
}

// Where no lock can be had, the teacher is told, and the class opens
// read-only unless the teacher chooses to change it.
TEST(NoLocks, TheClassOpensReadOnlyUnlessTheTeacherChoosesOtherwise) {
    for (const bool changes : {false, true}) {
        SCOPED_TRACE(changes ? "open for changes" : "read-only");
        TempDir dir;
        write_file_bytes(dir.file("class.tly"), kClass);
        write_file_bytes(dir.file("class.TLN"), "");
        TerminalSession s;
        ASSERT_EQ(start(s, dir.path, "class", no_locks_env()), 1);
        const std::vector<std::string> boxes = boxes_until(s, [&] { return yes_no_shown(s); });
        EXPECT_EQ(boxes, (std::vector<std::string>{
                             "The class cannot be locked: No locks available",
                             "Another copy of the program would not know it is open."}));
        ASSERT_TRUE(asks(s, "Open it for changes?")) << dump_screen(s);
        ASSERT_EQ(answer(s, changes), 1);
        ASSERT_TRUE(wait_for_text(s, "Adams, Ann", kWait)) << dump_screen(s);
        wait_quiet(s, 100);
        ASSERT_EQ(send_text(s, "Q"), 1);
        ASSERT_TRUE(wait_for_text(s, "Qdams, Ann", kWait)) << dump_screen(s);
        ASSERT_EQ(send_key(s, "Alt-s"), 1);
        if (changes) {
            ASSERT_TRUE(wait_for_text(s, 24, -1, "File Saved.", kWait)) << dump_screen(s);
            EXPECT_NE(read_file_bytes(dir.file("class.tly")).find("Qdams"), std::string::npos);
        } else {
            const std::vector<std::string> said = boxes_until(s, [&] {
                return row_text(s, 24).find("File NOT saved.") != std::string::npos;
            });
            EXPECT_EQ(said, std::vector<std::string>{
                                "This class was opened read-only: it is not saved."});
            EXPECT_EQ(read_file_bytes(dir.file("class.tly")), kClass);
            // Nothing is made beside it: no backup over another copy's, no
            // journal.
            wait_quiet(s, 1200);
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(dir.path))
                names.push_back(e.path().filename().string());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"class.TLN", "class.tly"}));
        }
    }
}

// The grade sheet printed to a file from a private class is private too.
TEST(PrintFilePermissions, ThePrivateClassesModeIsTheCeiling) {
    TempDir dir;
    write_file_bytes(dir.file("class.tly"), kClass);
    chmod(dir.file("class.tly").c_str(), 0600);
    write_file_bytes(dir.file("class.TLN"), "");
    write_file_bytes(dir.file("TLY.PDF"), "0 0 0 0 0 -1 ");
    const mode_t mask = umask(022);
    TerminalSession s;
    const int started = start(s, dir.path, "class", {"TALLYSLATE_LPT1=" + dir.file("none")});
    umask(mask);
    ASSERT_EQ(started, 1);
    ASSERT_TRUE(wait_for_text(s, "Adams, Ann", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Esc"), 1);
    ASSERT_EQ(send_key(s, "p"), 1);
    ASSERT_TRUE(wait_for_text(s, "Printer Options", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "t"), 1);
    ASSERT_TRUE(wait_for_text(s, "Send print output to:", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Tab"), 1);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, "[ Print File ]", kWait)) << dump_screen(s);
    ASSERT_EQ(send_text(s, "sheet.txt"), 1);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& t) {
            const std::string shown = screen_text(t);
            return shown.find("[ Print File ]") == std::string::npos &&
                   shown.find("Printing.....") == std::string::npos;
        },
        kWait))
        << dump_screen(s);
    wait_quiet(s, 200);
    EXPECT_NE(read_file_bytes(dir.file("sheet.txt")).find("Adams, Ann"), std::string::npos);
    EXPECT_EQ(mode_of(dir.file("sheet.txt")), 0600u);
}

} // namespace
