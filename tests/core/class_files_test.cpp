// The files made from a class: the backup and the emergency copy replace a
// link planted at their name; two classes whose names differ only in case
// keep their own files; a note file that is there but cannot be read is left
// alone; two copies of the program filing first notes never share a slot; a
// class cut at 300 students is not saved over its file without a question;
// what is written from a private class stays private.
#include "core/class_files.h"
#include "core/class_lock.h"
#include "core/gradebook_file.h"
#include "core/gradebook_name.h"
#include "core/note_file.h"
#include "core/student_table.h"
#include "core/class_record.h"
#include "core/report_log.h"
#include "support/fixture_files.h"
#include "system/file_locks.h"
#include "system/file_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The separator as a string, so that + can join it to literals; a char added to a literal would
// move the pointer instead.
const std::string S(1, kNoteSeparator);

// lstat looks at the name itself, where stat would follow the link and describe its target. A name
// that is not there also gives false, so a test must read the file as well to know that something
// was written.
bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The mask drops the file type and keeps the permission bits. A missing file gives 0, so a check
// for 0600 also proves that the file exists.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Fills in the two names and leaves everything else zero. The note name depends on what lies in
// the folder at the time of the call, because DerivedFileName may settle on a name in another
// case; put the class file and its neighbours there first.
GradebookFile Named(const std::string& path) {
    GradebookFile f{};
    std::snprintf(f.gradebook_name, sizeof f.gradebook_name, "%s", path.c_str());
    char note[kGradebookNameSize];
    DerivedFileName(path.c_str(), ".TLN", note, sizeof note);
    std::snprintf(f.note_name, sizeof f.note_name, "%s", note);
    return f;
}

// Each test gets its own class and folder. The report behind Told() outlives a test, so SetUp
// empties it; otherwise a test that compares the whole log would also see the messages of the one
// before. The student table has to be allocated before a class is read into it.
struct ClassFiles : ::testing::Test {
    ClassData cls;
    TempDir dir;
    void SetUp() override {
        Told() = Report{};
        ASSERT_EQ(AllocateTable(cls, &Told()), 1);
    }
    // Gives the test a copy to write on, so the shared fixture stays as it is. The class has three
    // students: row 0 is Adams, without a note, and row 1 is Baker, whose note is in slot 26.
    std::string Fixture(const std::string& as) {
        const std::string path = dir.file(as);
        write_file_bytes(path, read_file_bytes(fixture_path("class_v200.tly")));
        return path;
    }
};

// --- A link at a derived name ----------------------------------------------

struct Derived {
    // Becomes part of the test's name, so only letters, digits and underscores will do.
    const char* what;
    const char* name; // where the link is planted
    // Makes the file and returns 1 on success. The path is where the link was planted; a writer
    // that derives the name itself can ignore it.
    std::function<int(ClassData&, GradebookFile*, const std::string& at)> write;
};

void PrintTo(const Derived& d, std::ostream* os) {
    *os << d.what;
}

// WithParamInterface adds the parameter to a fixture that is already a Test; TestWithParam would
// bring in Test a second time.
struct LinkAtDerivedName : ClassFiles, ::testing::WithParamInterface<Derived> {};

// A plain open for writing would follow the link and empty thesis.txt. The three checks at the end
// belong together: the target keeps its bytes, the name is no longer a link, and a student of the
// class is found under it, so the link was replaced and not just removed.
TEST_P(LinkAtDerivedName, IsReplacedAndItsTargetKept) {
    const Derived& d = GetParam();
    const std::string book = Fixture("algebra.tly");
    const std::string victim = dir.file("thesis.txt");
    write_file_bytes(victim, "precious");
    const std::string at = dir.file(d.name);
    ASSERT_EQ(symlink(victim.c_str(), at.c_str()), 0);
    GradebookFile f = Named(book);
    EXPECT_EQ(d.write(cls, &f, at), 1);
    EXPECT_EQ(read_file_bytes(victim), "precious");
    EXPECT_FALSE(IsLink(at));
    EXPECT_NE(read_file_bytes(at).find("Adams, Ann"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LinkAtDerivedName,
    ::testing::Values(
        Derived{"backup", "algebra.bkh",
                [](ClassData& c, GradebookFile* f, const std::string&) {
                    // No save is called: loading by itself has to leave the backup.
                    return LoadGradebook(c, f, &Told());
                }},
        Derived{"emergency_copy", "algebra.tly.emergency",
                [](ClassData& c, GradebookFile* f, const std::string& at) {
                    // The -1 makes a failed read fail the test's check for 1, instead of saving a
                    // class that was never filled.
                    if (ReadGradebookOnly(c, f, &Told()) != 1) return -1;
                    return SaveGradebookCopy(c, f, at.c_str(), &Told());
                }}),
    [](const ::testing::TestParamInfo<Derived>& i) { return std::string(i.param.what); });

// --- Two classes whose names differ only in case ----------------------------

TEST_F(ClassFiles, ClassesDifferingOnlyInCaseKeepTheirOwnFiles) {
    // Needs a file system that tells Algebra from algebra. The two class files come from different
    // fixtures, so a backup made from the wrong one would differ in its bytes.
    const std::string upper = Fixture("Algebra.tly");
    const std::string lower = dir.file("algebra.tly");
    write_file_bytes(lower, read_file_bytes(fixture_path("class_v150.tly")));
    write_file_bytes(dir.file("algebra.bkh"), "the other class's backup");
    write_file_bytes(dir.file("algebra.TLN"), "the other class's notes");
    char name[kGradebookNameSize];
    // The open takes a writable buffer and its size, so it gets a copy of the path.
    std::snprintf(name, sizeof name, "%s", upper.c_str());
    GradebookFile f{};
    ASSERT_EQ(OpenNamedGradebook(cls, &f, name, sizeof name, &Told()), 1);
    ReleaseClassLock(&f);
    EXPECT_EQ(std::string(f.note_name), dir.file("Algebra.TLN"));
    EXPECT_EQ(read_file_bytes(dir.file("algebra.bkh")), "the other class's backup");
    EXPECT_EQ(read_file_bytes(dir.file("Algebra.bkh")), read_file_bytes(upper));
    char derived[kGradebookNameSize];
    // While both class files exist, each derived name keeps the capital A, even where only the
    // lower-case file is there, as with .TLN.
    for (const char* ext : {".bkh", ".TLN", ".TLJ", ".bkn"}) {
        ASSERT_EQ(DerivedFileName(upper.c_str(), ext, derived, sizeof derived), 1);
        EXPECT_EQ(std::string(derived), dir.file(std::string("Algebra") + ext)) << ext;
    }
    // The note file of the other class is not this class's.
    EXPECT_EQ(EnsureNoteFile(cls, &f, &Told()), kAnswerNeeded);
    // The question above was left unanswered, so no Algebra.TLN was made and algebra.TLN is still
    // the only note file in the folder. The last step relies on this: once algebra.tly is gone,
    // deriving .TLN from Algebra.tly finds algebra.TLN and takes it.
    EXPECT_EQ(read_file_bytes(dir.file("algebra.TLN")), "the other class's notes");
    // With the other class gone, a name in another case is this class's again.
    std::filesystem::remove(lower);
    ASSERT_EQ(DerivedFileName(upper.c_str(), ".TLN", derived, sizeof derived), 1);
    EXPECT_EQ(std::string(derived), dir.file("algebra.TLN"));
}

// --- A note file that is there but cannot be read ---------------------------

struct Unreadable {
    const char* what;
    // Puts the unreadable thing at the note file's name; on false the test is skipped, not failed.
    std::function<bool(const std::string& note)> make; // false: cannot be made here
    // The end of the second message, after the note file's name.
    const char* why;
};

void PrintTo(const Unreadable& u, std::ostream* os) {
    *os << u.what;
}

struct UnreadableNoteFile : ClassFiles, ::testing::WithParamInterface<Unreadable> {};

// The class is read before the note file is spoiled, so its slots are already in memory when
// EnsureNoteFile fails. That lets the test see that a failure neither clears the slots nor touches
// the file.
TEST_P(UnreadableNoteFile, IsToldWhyAndNeverEmptied) {
    const Unreadable& u = GetParam();
    const std::string book = Fixture("class.tly");
    GradebookFile f = Named(book);
    ASSERT_EQ(ReadGradebookOnly(cls, &f, &Told()), 1);
    if (!u.make(f.note_name)) GTEST_SKIP() << "cannot be made unreadable here";
    // Drops what the reading reported, so the log holds the messages of the next call alone.
    Told() = Report{};
    EXPECT_EQ(EnsureNoteFile(cls, &f, &Told()), 0);
    EXPECT_EQ(Log(Told()), (std::vector<std::string>{"box:ERROR: Can't open note file",
                                                     std::string("box:class.TLN ") + u.why,
                                                     "box:It is left as it is."}));
    // Even a caller that answers yes unasked does not replace it.
    EXPECT_EQ(EnsureNoteFile(cls, &f, &Told(), Answer::yes), 0);
    // Row 1 is Baker; slot 26 is 1a in hexadecimal, the number that heads his note in the file.
    int slot = 0;
    GetNoteSlot(cls, 1, &slot);
    EXPECT_EQ(slot, 26) << "the slots are kept";
    // Gives back the read permission that the write_only case took away, so the bytes can be
    // compared.
    chmod(f.note_name, 0600);
    // A folder has no bytes to read, and opening a fifo for reading would wait for a writer that
    // never comes.
    if (!std::filesystem::is_directory(f.note_name) && !std::filesystem::is_fifo(f.note_name)) {
        EXPECT_EQ(read_file_bytes(f.note_name), "notes" + S + "\n1a <Baker> \nfour notes");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableNoteFile,
    ::testing::Values(
        Unreadable{"write_only",
                   [](const std::string& note) {
                       // The text before the first separator is the class's own note. After each
                       // separator comes a heading line with the slot in hexadecimal and the name,
                       // then the note.
                       write_file_bytes(note, "notes" + S + "\n1a <Baker> \nfour notes");
                       // The superuser reads any file: only another user can
                       // be kept out by the mode.
                       return chmod(note.c_str(), 0200) == 0 && geteuid() != 0;
                   },
                   "cannot be read: Permission denied"},
        Unreadable{"folder",
                   [](const std::string& note) { return mkdir(note.c_str(), 0700) == 0; },
                   "is a folder"},
        Unreadable{"fifo",
                   [](const std::string& note) { return mkfifo(note.c_str(), 0600) == 0; },
                   "is not a regular file"}),
    [](const ::testing::TestParamInfo<Unreadable>& i) { return std::string(i.param.what); });

// The superuser reads a note file of mode 0200 anyway: the teacher who
// cannot is played by another user in a child process.
TEST_F(ClassFiles, AWriteOnlyNoteFileIsLeftAloneForATeacherWhoCannotReadIt) {
    // Only the superuser can hand files to another user and become that user.
    if (geteuid() != 0) GTEST_SKIP() << "covered by the write_only case above";
    const std::string book = Fixture("class.tly");
    GradebookFile f = Named(book);
    ASSERT_EQ(ReadGradebookOnly(cls, &f, &Told()), 1);
    const std::string notes = "notes" + S + "\n1a <Baker> \nfour notes";
    write_file_bytes(f.note_name, notes);
    ASSERT_EQ(chmod(f.note_name, 0200), 0);
    // The child must be able to reach the files through the folder once it has given up its
    // rights.
    ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
    // As owner, the child's user falls under the owner bits of 0200: writing is allowed, reading
    // is not.
    for (const std::string& p : {book, std::string(f.note_name)})
        ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    // The child works on its own copy of the class, and a failed EXPECT there would not reach this
    // process. Its verdict therefore comes back as an exit code: 0 for the right result and
    // messages, 1 for wrong ones, 3 if it could not change user.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: after setuid the process no longer has the right to change it.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        Report told;
        const int r = EnsureNoteFile(cls, &f, &told);
        const std::vector<std::string> want{"box:ERROR: Can't open note file",
                                            "box:class.TLN cannot be read: Permission denied",
                                            "box:It is left as it is."};
        // _exit skips the destructors and exit handlers, so the child cannot clean up the folder
        // the parent still uses.
        _exit(r == 0 && Log(told) == want ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file_bytes(f.note_name), notes);
}

// The first message is the same as for an unreadable file, but here a question follows it, and a
// yes creates an empty file.
TEST_F(ClassFiles, OnlyAMissingNoteFileIsOfferedToBeCreated) {
    const std::string book = Fixture("class.tly");
    GradebookFile f = Named(book);
    ASSERT_EQ(ReadGradebookOnly(cls, &f, &Told()), 1);
    Told() = Report{};
    EXPECT_EQ(EnsureNoteFile(cls, &f, &Told()), kAnswerNeeded);
    EXPECT_EQ(Log(Told()), (std::vector<std::string>{"box:ERROR: Can't open note file",
                                                     "ask:Create new note file?"}));
    EXPECT_EQ(EnsureNoteFile(cls, &f, &Told(), Answer::yes), 1);
    EXPECT_EQ(read_file_bytes(f.note_name), "");
}

// --- Two copies filing first notes ------------------------------------------

TEST_F(ClassFiles, TwoCopiesFilingFirstNotesTakeSlotsOfTheirOwn) {
    // Both copies read the class before either files a note, so each still believes that Adams has
    // none.
    const std::string book = Fixture("class.tly");
    GradebookFile a = Named(book);
    ASSERT_EQ(ReadGradebookOnly(cls, &a, &Told()), 1);
    ClassData other;
    ASSERT_EQ(AllocateTable(other, &Told()), 1);
    GradebookFile b = Named(book);
    ASSERT_EQ(ReadGradebookOnly(other, &b, &Told()), 1);
    // With the file there, neither copy has to ask whether to create it.
    write_file_bytes(a.note_name, "");
    // Adams (row 0) has no note in either copy; each copy would take slot 1.
    int used_a = 0, used_b = 0;
    ASSERT_EQ(WriteNewStudentNote(cls, &a, 0, "<Adams>", "from copy A", 8182, &Told(), &used_a), 1);
    // Copy B has to look at the note file again, find slot 1 taken and move on to 2. Saving its
    // class may end in a question, so both results pass; the checks below insist that the note is
    // filed and the slot remembered either way.
    const int r = WriteNewStudentNote(other, &b, 0, "<Adams>", "from copy B", 8182, &Told(), &used_b);
    EXPECT_TRUE(r == 1 || r == kAnswerNeeded) << r;
    EXPECT_EQ(used_a, 1);
    EXPECT_EQ(used_b, 2);
    std::string text;
    const std::string notes = read_file_bytes(a.note_name);
    ASSERT_EQ(FindNoteText(notes, 1, &text), 1);
    // A note with another after it comes back with its line end, the last one without.
    EXPECT_EQ(text, "from copy A\n");
    ASSERT_EQ(FindNoteText(notes, 2, &text), 1);
    EXPECT_EQ(text, "from copy B");
    int slot = 0;
    GetNoteSlot(other, 0, &slot);
    EXPECT_EQ(slot, 2);
}

// A write waits while another copy holds the note file, and gives up after
// three seconds without touching it.
TEST_F(ClassFiles, ANoteFileHeldByAnotherCopyIsNotWrittenOver) {
    const std::string book = Fixture("class.tly");
    GradebookFile f = Named(book);
    ASSERT_EQ(ReadGradebookOnly(cls, &f, &Told()), 1);
    write_file_bytes(f.note_name, "held");
    int held = -1;
    ASSERT_EQ(sys_lock_for_update(f.note_name, &held, 0), 1);
    int again = -1;
    // The lock must also hold against a second attempt from the same process; otherwise this test
    // could not play the other copy.
    EXPECT_EQ(sys_lock_for_update(f.note_name, &again, 50), 0) << "another holder waits";
    Told() = Report{};
    EXPECT_EQ(WriteNote(cls, &f, 0, " ", "class note", 100, &Told()), -1);
    EXPECT_EQ(Boxes(Told()),
              (std::vector<std::string>{"The note file is being written by another program.",
                                        "Note NOT saved."}));
    EXPECT_EQ(read_file_bytes(f.note_name), "held");
    sys_unlock(held);
    // The same call succeeds once the lock is released, so the lock alone stood in its way. Slot 0
    // is the class note, written without a separator or heading.
    EXPECT_EQ(WriteNote(cls, &f, 0, " ", "class note", 100, &Told()), 1);
    EXPECT_EQ(read_file_bytes(f.note_name), "class note\n");
}

TEST_F(ClassFiles, AllSlotsTakenSavesNoNote) {
    const std::string book = Fixture("class.tly");
    GradebookFile f = Named(book);
    ASSERT_EQ(ReadGradebookOnly(cls, &f, &Told()), 1);
    std::string notes;
    // Slots run from 1 to 255, or 1 to ff in the headings. The longest heading has 9 characters
    // and fits head with its end mark.
    for (int slot = 1; slot <= 255; ++slot) {
        char head[16];
        std::snprintf(head, sizeof head, "\n%x <x> \n", slot);
        notes += S + head + "n";
    }
    write_file_bytes(f.note_name, notes);
    Told() = Report{};
    // Starts at -1 so that the 0 below must come from the call.
    int used = -1;
    EXPECT_EQ(WriteNewStudentNote(cls, &f, 0, "<Adams>", "x", 8182, &Told(), &used), -1);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>{"Note NOT saved."});
    EXPECT_EQ(read_file_bytes(f.note_name), notes);
}

// --- A class cut at 300 students ---------------------------------------------

std::string BigClass(int students) {
    // Stretches the three-student fixture: the count is changed and the first student's line
    // repeated. For 400 students, 397 lines are added to the 3 already there. They go at the end
    // of the file, so the student records must be its last section, and the first line holding
    // just a 3 must be the count.
    std::string file = read_file_bytes(fixture_path("class_v200.tly"));
    const std::size_t count = file.find("\r\n3\r\n");
    file.replace(count, 5, "\r\n" + std::to_string(students) + "\r\n");
    // 18 is the length of the heading with its line end, so first points at the first record.
    const std::size_t first = file.find("#Student records\r\n") + 18;
    const std::string line = file.substr(first, file.find("\r\n", first) + 2 - first);
    std::string rest;
    for (int i = 3; i < students; ++i)
        rest += line;
    return file + rest;
}

TEST_F(ClassFiles, ACutClassIsSavedOverItsFileOnlyOnYes) {
    const std::string book = dir.file("big.tly");
    const std::string whole = BigClass(400);
    write_file_bytes(book, whole);
    GradebookFile f = Named(book);
    ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
    // 400 on file less the 300 loaded.
    EXPECT_EQ(StudentsLeftOnFile(&f), 100);
    Told() = Report{};
    EXPECT_EQ(SaveGradebook(cls, &f, &Told()), kAnswerNeeded);
    EXPECT_EQ(Log(Told()),
              (std::vector<std::string>{"box:The file holds 400 students; only 300 were loaded.",
                                        "box:Saving deletes the other 100 for good.",
                                        "ask:Save only the 300?"}));
    EXPECT_EQ(read_file_bytes(book), whole);
    // The note's save asks the same; the note itself is written.
    write_file_bytes(f.note_name, "");
    // The answer needed here concerns the class save that follows the note; the class file must
    // stay whole until someone says yes.
    EXPECT_EQ(WriteNote(cls, &f, 1, "<Adams>", "x", 8182, &Told()), kAnswerNeeded);
    EXPECT_EQ(read_file_bytes(book), whole);
    EXPECT_EQ(read_file_bytes(dir.file("big.bkh")), whole);
    EXPECT_EQ(AnnouncedStudentCount(book.c_str()), 400);
    // A yes saves the 300, and the class is whole from then on.
    EXPECT_EQ(SaveGradebook(cls, &f, &Told(), Answer::yes), 1);
    EXPECT_EQ(AnnouncedStudentCount(book.c_str()), 300);
    EXPECT_EQ(StudentsLeftOnFile(&f), 0);
    Told() = Report{};
    // No question this time. The backup must still hold all 400 students: replacing it with the
    // file just saved would lose the last copy of the 100.
    EXPECT_EQ(SaveGradebook(cls, &f, &Told()), 1);
    EXPECT_EQ(read_file_bytes(dir.file("big.bkh")), whole) << "the backup is the loaded file";
}

// --- Permissions --------------------------------------------------------------

TEST_F(ClassFiles, NotesOfAPrivateClassArePrivate) {
    const std::string book = Fixture("class.tly");
    ASSERT_EQ(chmod(book.c_str(), 0600), 0);
    GradebookFile f = Named(book);
    ASSERT_EQ(ReadGradebookOnly(cls, &f, &Told()), 1);
    // A note file left world-readable from before.
    write_file_bytes(f.note_name, "");
    // Creating new files with the right mode is not enough: the write must also tighten a file
    // that was already open to others.
    ASSERT_EQ(chmod(f.note_name, 0644), 0);
    ASSERT_EQ(WriteNote(cls, &f, 0, " ", "class note", 100, &Told()), 1);
    EXPECT_EQ(ModeOf(f.note_name), 0600u);
    EXPECT_EQ(ModeOf(dir.file("class.bkn")), 0600u);
    EXPECT_EQ(ModeOf(book), 0600u);
}

// The link is recognised by the file it leads to, though its name has nothing to do with the
// class. A.BKH and a.bkn do not exist and are recognised by name, in any case. In a.TLN.csv only
// the last extension counts, so it is not the class's own.
TEST_F(ClassFiles, TheClassesOwnFilesAreKnownByFileAndByName) {
    const std::string book = Fixture("a.tly");
    write_file_bytes(dir.file("a.TLN"), "n");
    ASSERT_EQ(symlink(book.c_str(), dir.file("link.csv").c_str()), 0);
    const struct {
        const char* name;
        int own;
    } cases[] = {{"a.tly", 1},  {"A.TLY", 1}, {"a.TLN", 1},    {"a.tln", 1},   {"A.BKH", 1},
                 {"a.bkn", 1},  {"a.tlj", 1}, {"link.csv", 1}, {"a.csv", 0},   {"b.TLN", 0},
                 {"a.TLN.csv", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(IsClassOwnFile(book.c_str(), dir.file(c.name).c_str()), c.own) << c.name;
    // The same folder spelled another way, so comparing the paths as plain text would miss it.
    EXPECT_EQ(IsClassOwnFile(book.c_str(), (dir.path + "/./A.tln").c_str()), 1);
}

} // namespace
