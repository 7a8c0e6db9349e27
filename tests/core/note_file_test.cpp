#include "core/note_file.h"
#include "core/class_data.h"

#include "core/student_table.h"
#include "core/gradebook_file.h"
#include "support/disk_faults.h"
#include "support/fixture_files.h"
#include "core/report_log.h"
#include "system/file_system.h"
#include "system/text_helpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string S(1, kNoteSeparator);

// The note operations that may stop at a question, answered as the screen
// does: the question stays in the report, and a yes goes on.
int EnsureAnswered(ClassData& cls, GradebookFile* file, int answer) {
    const int r = EnsureNoteFile(cls, file, &Told());
    if (r != kAnswerNeeded) return r;
    return answer == 1 ? EnsureNoteFile(cls, file, &Told(), Answer::yes) : 0;
}

// WriteNote; its save of the gradebook asked about a changed file is
// answered yes (the note is written either way).
int WriteAnswered(ClassData& cls, GradebookFile* file, int slot, const char* tag, const char* text,
                  int size) {
    const int r = WriteNote(cls, file, slot, tag, text, size, &Told());
    if (r != kAnswerNeeded) return r;
    SaveGradebook(cls, file, &Told(), Answer::yes);
    return 1;
}

// A class of three students in a temporary directory, with a note file.
struct NoteClass {
    ClassData cls;
    TempDir dir;
    GradebookFile file{};
    std::string note;
    std::string backup;

    explicit NoteClass(const std::string& note_bytes, bool make_note = true) {
        Told() = Report{};
        std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s",
                      dir.file("class.tly").c_str());
        std::snprintf(file.note_name, sizeof file.note_name, "%s", dir.file("class.TLN").c_str());
        note = file.note_name;
        backup = dir.file("class.bkn");
        if (make_note) write_file_bytes(note, note_bytes);
        AllocateTable(cls, &Told());
        const char* names[] = {"Adams, Ann", "Baker, Bob", "Clark, Cy"};
        for (int i = 0; i < 3; ++i) {
            StudentRecord r;
            ClearRecord(&r);
            std::snprintf(r.name, sizeof r.name, "%s", names[i]);
            r.note_slot = static_cast<unsigned char>(i == 0 ? 1 : i == 1 ? 3 : 5);
            if (i == 0)
                PutRecord(cls, 0, r);
            else
                AppendRecord(cls, r, &Told());
        }
    }
    ~NoteClass() { sys_fail_writes_after(-1); }
};

std::string Fixture(const char* name) {
    return read_file_bytes(fixture_path(name));
}

std::string Read(NoteClass& c, int slot, int* result, int limit = 8182) {
    std::vector<char> buf(static_cast<std::size_t>(limit) + 1, 'Z');
    *result = ReadNote(&c.file, slot, buf.data(), limit, &Told());
    return buf.data();
}

TEST(NoteFile, FileOfOnlyAClassNoteReadsAsTheClassNote) {
    NoteClass c(Fixture("notes_class_only.TLN"));
    int r = 0;
    EXPECT_EQ(Read(c, 0, &r), Fixture("notes_class_only.TLN"));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Read(c, 1, &r), "");
    EXPECT_EQ(r, -1);
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>{"Error: Can't load note."});
}

TEST(NoteFile, ReadsEachSlotAndStopsAtTheLimit) {
    NoteClass c(Fixture("notes_135.TLN"));
    struct Case {
        int slot, limit;
        const char* text;
    };
    const Case cases[] = {
        {0, 8182, "The class note.\n"},
        {1, 8182, "First note.\n"},
        {3, 8182, "Third note,\nsecond line.\n"},
        {5, 8182, "Fifth note."},
        {3, 5, "Third"},
        {0x103, 8182, "Third note,\nsecond line.\n"}, // the low 8 bits count
    };
    for (const Case& k : cases) {
        int r = 0;
        EXPECT_EQ(Read(c, k.slot, &r, k.limit), k.text) << k.slot;
        EXPECT_EQ(r, 1);
    }
    EXPECT_TRUE(Boxes(Told()).empty());
}

TEST(NoteFile, SavingTheClassNoteKeepsEveryRecordByteForByte) {
    const std::string old = Fixture("notes_135.TLN");
    NoteClass c(old);
    ASSERT_EQ(WriteAnswered(c.cls, &c.file, 0, " ", "New class note.", 24576), 1);
    const std::string now = read_file_bytes(c.note);
    EXPECT_EQ(now, "New class note.\n" + old.substr(old.find(kNoteSeparator)));
    EXPECT_EQ(read_file_bytes(c.backup), old);
}

TEST(NoteFile, SavingSlotThreeReplacesItInPlace) {
    const std::string old = Fixture("notes_135.TLN");
    NoteClass c(old);
    ASSERT_EQ(WriteAnswered(c.cls, &c.file, 3, "<Baker>", "Changed.", 8182), 1);
    const std::string now = read_file_bytes(c.note);
    const std::size_t r3 = old.find(S + "\n3 ");
    const std::size_t r5 = old.find(S + " 5 ");
    EXPECT_EQ(now.substr(0, r3), old.substr(0, r3));            // class note and record 1
    EXPECT_EQ(now.substr(now.find(S + " 5 ")), old.substr(r5)); // record 5, and nothing appended
    int r = 0;
    EXPECT_EQ(Read(c, 3, &r), "Changed.");
    EXPECT_EQ(Read(c, 1, &r), "First note.\n");
    EXPECT_EQ(Read(c, 5, &r), "Fifth note.");
    EXPECT_EQ(read_file_bytes(c.backup), old);
    // The gradebook was saved with the note.
    EXPECT_TRUE(file_exists(c.file.gradebook_name));
}

TEST(NoteFile, ANewSlotAppendsARecord) {
    const std::string old = Fixture("notes_135.TLN");
    NoteClass c(old);
    ASSERT_EQ(WriteAnswered(c.cls, &c.file, 0x1a, "<Davis>", "Slot 26.", 8182), 1);
    const std::string now = read_file_bytes(c.note);
    EXPECT_EQ(now, old + "\n" + S + "\n1a <Davis> \nSlot 26.");
    int r = 0;
    EXPECT_EQ(Read(c, 5, &r), "Fifth note.\n"); // the previous last text ends with a newline
    EXPECT_EQ(Read(c, 26, &r), "Slot 26.");
}

TEST(NoteFile, TheTextIsCutToSizeLessOne) {
    NoteClass c(Fixture("notes_135.TLN"));
    ASSERT_EQ(WriteAnswered(c.cls, &c.file, 1, "<Adams>", "abcdefgh", 5), 1);
    int r = 0;
    EXPECT_EQ(Read(c, 1, &r), "abcd");
}

TEST(NoteFile, DeletingSlotFiveKeepsItsTextUnderSlotZero) {
    const std::string old = Fixture("notes_135.TLN");
    NoteClass c(old);
    ASSERT_EQ(DeleteNote(&c.file, 5, &Told()), 1);
    const std::string now = read_file_bytes(c.note);
    EXPECT_EQ(now, old.substr(0, old.find(S + " 5 ")) + S + " 0 <Clark>\nFifth note.");
    int r = 0;
    EXPECT_EQ(Read(c, 5, &r), "");
    EXPECT_EQ(r, -1);
    EXPECT_EQ(read_file_bytes(c.backup), old);
    EXPECT_FALSE(Has(Told(), "box:Note NOT deleted"));
}

TEST(NoteFile, TheBackupHoldsTheFileAsBeforeTheLastWrite) {
    const std::string old = Fixture("notes_135.TLN");
    NoteClass c(old);
    write_file_bytes(c.backup, "an older backup");
    ASSERT_EQ(WriteAnswered(c.cls, &c.file, 1, "<Adams>", "one", 8182), 1);
    const std::string after_first = read_file_bytes(c.note);
    EXPECT_EQ(read_file_bytes(c.backup), old);
    ASSERT_EQ(WriteAnswered(c.cls, &c.file, 1, "<Adams>", "two", 8182), 1);
    EXPECT_EQ(read_file_bytes(c.backup), after_first);
}

TEST(NoteFile, TheWrittenFileKeepsTheOldOnesPermissions) {
    NoteClass c(Fixture("notes_135.TLN"));
    ASSERT_EQ(chmod(c.note.c_str(), 0640), 0);
    ASSERT_EQ(WriteAnswered(c.cls, &c.file, 1, "<Adams>", "x", 8182), 1);
    struct stat st;
    ASSERT_EQ(stat(c.note.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(NoteFile, Tags) {
    struct Case {
        const char* name;
        const char* tag;
    };
    const Case cases[] = {
        {"Smith, John", "<Smith>"}, {"O'Day", "<O#Day>"}, {"Li, Ann", "<Li#_A>"},
        {"Bo", "<Bo___>"},          {"", "<_____>"},      {"M\x81ller", "<M#lle>"},
        {"ab 12", "<ab_12>"},
    };
    for (const Case& k : cases) {
        char tag[kNoteTagSize];
        MakeNoteTag(k.name, tag);
        EXPECT_STREQ(tag, k.tag) << k.name;
    }
}

TEST(NoteFile, DateStampIsOneLineOfThirteenCharacters) {
    char text[64] = "Note";
    ASSERT_EQ(AppendDateStamp(text, sizeof text), 1);
    ASSERT_EQ(std::strlen(text), 4u + 13u);
    std::string stamp(text + 4);
    EXPECT_EQ(stamp[0], '\n');
    EXPECT_EQ(stamp.substr(11), ": ");
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    bool day = false;
    for (const char* d : kDays)
        day = day || stamp.substr(1, 3) == d;
    EXPECT_TRUE(day) << stamp;
    char small[8] = "abc";
    EXPECT_EQ(AppendDateStamp(small, sizeof small), 0);
    EXPECT_STREQ(small, "abc");
}

// A write that fails part of the way leaves the note file and the backup as
// they were and tells why.
TEST(NoteFile, FailedWritesLeaveEverythingAsItWas) {
    struct Case {
        const char* what;
        long writes_before_failure;
        int err;
        bool delete_note;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"backup write", 0, ENOSPC, false, {"Unable to make backup.", "Note NOT saved"}},
        {"note write", 1, ENOSPC, false, {"A file error has occured.", "Note NOT saved."}},
        {"delete, backup", 0, ENOSPC, true, {"Unable to make backup.", "Note NOT deleted"}},
        {"delete, note", 1, ENOSPC, true, {"A file error has occured.", "Note NOT deleted"}},
    };
    for (const Case& k : cases) {
        const std::string old = Fixture("notes_135.TLN");
        NoteClass c(old);
        write_file_bytes(c.backup, "the previous backup");
        sys_inject_write_error(k.writes_before_failure, k.err);
        int r = k.delete_note ? DeleteNote(&c.file, 3, &Told())
                              : WriteAnswered(c.cls, &c.file, 3, "<B>", "new", 8182);
        sys_fail_writes_after(-1);
        EXPECT_EQ(r, -1) << k.what;
        EXPECT_EQ(read_file_bytes(c.note), old) << k.what;
        EXPECT_EQ(read_file_bytes(c.backup), "the previous backup") << k.what;
        EXPECT_EQ(Boxes(Told()), k.boxes) << k.what;
        // Nothing is left beside the files.
        int entries = 0;
        for (const char* n : {"class.TLN", "class.bkn"})
            entries += file_exists(c.dir.file(n)) ? 1 : 0;
        EXPECT_EQ(entries, 2);
    }
}

// In a directory that takes no new file (run as another user when the tests
// run as root, who may write anywhere).
TEST(NoteFile, AReadOnlyDirectoryLeavesTheNoteFileAsItWas) {
    const std::string old = Fixture("notes_135.TLN");
    NoteClass c(old);
    ASSERT_EQ(chmod(c.dir.path.c_str(), 0555), 0);
    ASSERT_EQ(chmod(c.note.c_str(), 0444), 0);
    auto attempt = [&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
        Told() = Report{};
        int r = WriteAnswered(c.cls, &c.file, 3, "<B>", "new", 8182);
        bool same = read_file_bytes(c.note) == old;
        std::vector<std::string> want{"Unable to make backup.", "Note NOT saved"};
        bool told = Boxes(Told()) == want;
        std::_Exit(r == -1 && same && told ? 0 : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
    chmod(c.dir.path.c_str(), 0755);
    EXPECT_EQ(read_file_bytes(c.note), old);
}

TEST(NoteFile, AMissingNoteFileCannotBeWrittenOrRead) {
    NoteClass c("", false);
    EXPECT_EQ(WriteAnswered(c.cls, &c.file, 1, "<A>", "x", 8182), -1);
    int r = 0;
    Read(c, 1, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Boxes(Told()),
              (std::vector<std::string>{"A file error has occured.", "Note NOT saved.",
                                        "Can't open note file"}));
    EXPECT_FALSE(file_exists(c.note));
}

TEST(NoteFile, EnsureCreatesAnEmptyFileAndClearsTheSlots) {
    NoteClass c("", false);
    EXPECT_EQ(EnsureAnswered(c.cls, &c.file, 0), 0);
    EXPECT_FALSE(file_exists(c.note));
    EXPECT_EQ(EnsureAnswered(c.cls, &c.file, 1), 1);
    EXPECT_EQ(read_file_bytes(c.note), "");
    for (int row = 0; row < 3; ++row) {
        int slot = -1;
        GetNoteSlot(c.cls, row, &slot);
        EXPECT_EQ(slot, 0);
    }
    EXPECT_TRUE(Has(Told(), "box:ERROR: Can't open note file"));
    EXPECT_TRUE(Has(Told(), "ask:Create new note file?"));
    Told() = Report{};
    EXPECT_EQ(EnsureAnswered(c.cls, &c.file, 0), 1); // it exists now: no question
    EXPECT_FALSE(Has(Told(), "ask:Create new note file?"));
}

TEST(NoteFile, ANewNoteFileReplacesALinkAtItsNameAndHasTheGradebooksPermissions) {
    NoteClass c("", false);
    write_file_bytes(c.file.gradebook_name, "gradebook");
    ASSERT_EQ(chmod(c.file.gradebook_name, 0600), 0);
    const std::string victim = c.dir.file("victim.txt");
    write_file_bytes(victim, "precious");
    // A link to nothing counts as no note file; its target would be created.
    ASSERT_EQ(symlink(c.dir.file("made-through-link").c_str(), c.note.c_str()), 0);
    EXPECT_EQ(EnsureAnswered(c.cls, &c.file, 1), 1);
    EXPECT_FALSE(file_exists(c.dir.file("made-through-link")));
    struct stat st;
    ASSERT_EQ(lstat(c.note.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A note written into it keeps those permissions, and so does its backup.
    ASSERT_EQ(WriteAnswered(c.cls, &c.file, 1, "<Adams>", "x", 8182), 1);
    ASSERT_EQ(stat(c.note.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(c.backup.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read_file_bytes(victim), "precious");
}

TEST(NoteFile, ANoteFileThatIsADirectory) {
    NoteClass c("", false);
    ASSERT_EQ(mkdir(c.note.c_str(), 0755), 0);
    int r = 0;
    Read(c, 0, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(WriteAnswered(c.cls, &c.file, 1, "<A>", "x", 8182), -1);
    EXPECT_EQ(EnsureAnswered(c.cls, &c.file, 1), 0);
    EXPECT_TRUE(Has(Told(), "box:Can't open note file"));
    // Something stands at the name: it is not offered to be replaced.
    EXPECT_TRUE(Has(Told(), "box:class.TLN is a folder"));
    EXPECT_FALSE(Has(Told(), "ask:Create new note file?"));
    EXPECT_TRUE(sys_is_directory(c.note.c_str()));
}

TEST(NoteFile, BadInput) {
    struct Case {
        const char* fixture;
        int slot;
        int result;
        std::size_t length;
    };
    const Case cases[] = {
        {"notes_junk.TLN", 0, 1, std::string::npos},
        {"notes_junk.TLN", 200, -2, 0},   // found or not, but no crash
        {"notes_bad_slot.TLN", 2, 1, 10}, // "Slot two.\n"
        {"notes_bad_slot.TLN", 1, -1, 0},
        {"notes_big_record.TLN", 4, 1, 8182}, // cut at the limit
    };
    for (const Case& k : cases) {
        NoteClass c(Fixture(k.fixture));
        int r = 0;
        std::string text = Read(c, k.slot, &r);
        if (k.result != -2) {
            EXPECT_EQ(r, k.result) << k.fixture << " " << k.slot;
        }
        if (k.length != std::string::npos && k.result != -2) {
            EXPECT_EQ(text.size(), k.length) << k.fixture;
        }
        // A write into the file keeps it readable and the other records whole.
        ASSERT_EQ(WriteAnswered(c.cls, &c.file, 7, "<New>", "seven", 8182), 1);
        EXPECT_EQ(Read(c, 7, &r), "seven");
    }
}

TEST(NoteFile, ARecordWithoutALineFeedOrTextAtTheEnd) {
    NoteClass c("Class" + S + "\n2 <Ab>");
    int r = 0;
    EXPECT_EQ(Read(c, 2, &r), "");
    EXPECT_EQ(r, 1);
    NoteClass d("Class" + S);
    EXPECT_EQ(Read(d, 0, &r), "Class");
    EXPECT_EQ(Read(d, 1, &r), "");
    EXPECT_EQ(r, -1);
}

} // namespace

namespace {

// The kind of file at path, links not followed: 'l' link, 'f' regular file.
char KindAt(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return '-';
    return S_ISLNK(st.st_mode) ? 'l' : S_ISREG(st.st_mode) ? 'f' : '?';
}

} // namespace

// A note file that is a symbolic link is written through the link, whichever
// write it is: the link stays, its target holds the new notes.
TEST(NoteFile, ALinkedNoteFileIsWrittenThroughTheLink) {
    struct Case {
        const char* what;
        int slot; // -1: delete slot 3
        const char* text;
    };
    const Case cases[] = {
        {"student note", 3, "through the link"},
        {"class note", 0, "class through the link"},
        {"new slot", 7, "a new record"},
        {"delete", -1, ""},
    };
    for (const Case& k : cases) {
        const std::string old = Fixture("notes_135.TLN");
        NoteClass c("", false);
        TempDir elsewhere;
        const std::string real = elsewhere.file("kept.TLN");
        write_file_bytes(real, old);
        ASSERT_EQ(chmod(real.c_str(), 0640), 0);
        ASSERT_EQ(symlink(real.c_str(), c.note.c_str()), 0);
        const int r = k.slot < 0 ? DeleteNote(&c.file, 3, &Told())
                                 : WriteAnswered(c.cls, &c.file, k.slot, "<New__>", k.text, 8182);
        ASSERT_EQ(r, 1) << k.what;
        EXPECT_EQ(KindAt(c.note), 'l') << k.what;
        const std::string want = k.slot < 0 ? [&] {
            bool found = false;
            return NoteFileWithout(old, 3, &found);
        }()
                                            : NoteFileWith(old, k.slot, "<New__>", k.text);
        EXPECT_EQ(read_file_bytes(real), want) << k.what;
        EXPECT_EQ(read_file_bytes(c.backup), old) << k.what;
        struct stat st;
        ASSERT_EQ(stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << k.what;
        if (k.slot > 0) {
            int got = 0;
            EXPECT_EQ(Read(c, k.slot, &got), k.text) << k.what;
            EXPECT_EQ(got, 1) << k.what;
        }
    }
}

// A backup that cannot be made (a directory stands at its name) is told as
// such, and nothing changes.
TEST(NoteFile, ABackupNameHeldByADirectoryCannotBeMade) {
    struct Case {
        bool delete_note;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {false, {"Unable to make backup.", "Note NOT saved"}},
        {true, {"Unable to make backup.", "Note NOT deleted"}},
    };
    for (const Case& k : cases) {
        const std::string old = Fixture("notes_135.TLN");
        NoteClass c(old);
        ASSERT_EQ(mkdir(c.backup.c_str(), 0755), 0);
        const int r = k.delete_note ? DeleteNote(&c.file, 3, &Told())
                                    : WriteAnswered(c.cls, &c.file, 3, "<B>", "new", 8182);
        EXPECT_EQ(r, -1);
        EXPECT_EQ(Boxes(Told()), k.boxes);
        EXPECT_EQ(read_file_bytes(c.note), old);
        EXPECT_TRUE(sys_is_directory(c.backup.c_str()));
        // Nothing is left beside them.
        int entries = 0;
        if (DIR* d = opendir(c.dir.path.c_str())) {
            while (const dirent* e = readdir(d))
                entries += e->d_name[0] == '.' && (!e->d_name[1] || e->d_name[1] == '.') ? 0 : 1;
            closedir(d);
        }
        EXPECT_EQ(entries, 2);
        ASSERT_EQ(rmdir(c.backup.c_str()), 0);
    }
}

// A deleted student's note stays until the deletion is saved; its slot is
// not given to another note before that.
TEST(NoteFile, ADeletedStudentsNoteGoesWithTheSaveOfTheDeletion) {
    const std::string old = Fixture("notes_135.TLN");
    NoteClass c(old);
    RememberSavedNoteSlots(c.cls, &c.file); // as loaded: slots 1, 3 and 5
    int slot = 0;
    ASSERT_EQ(FreeNoteSlot(c.cls, &c.file, &slot), 1);
    EXPECT_EQ(slot, 2);
    DeleteRecord(c.cls, 1); // Baker, slot 3
    ASSERT_EQ(FreeNoteSlot(c.cls, &c.file, &slot), 1);
    EXPECT_EQ(slot, 2); // 3 still keeps Baker's note
    EXPECT_EQ(read_file_bytes(c.note), old);
    ASSERT_EQ(SaveGradebook(c.cls, &c.file, &Told()), 1);
    bool found = false;
    EXPECT_EQ(read_file_bytes(c.note), NoteFileWithout(old, 3, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(read_file_bytes(c.backup), old);
    // Saved again: nothing more to delete, the file stays.
    const std::string once = read_file_bytes(c.note);
    ASSERT_EQ(SaveGradebook(c.cls, &c.file, &Told()), 1);
    EXPECT_EQ(read_file_bytes(c.note), once);
    ASSERT_EQ(FreeNoteSlot(c.cls, &c.file, &slot), 1);
    EXPECT_EQ(slot, 2);
}

// A student who holds the slot again when the class is saved (a deletion
// undone) keeps the note.
TEST(NoteFile, ADeletionUndoneBeforeTheSaveKeepsTheNote) {
    const std::string old = Fixture("notes_135.TLN");
    NoteClass c(old);
    RememberSavedNoteSlots(c.cls, &c.file);
    StudentRecord baker = c.cls.student(1);
    DeleteRecord(c.cls, 1);
    InsertRecord(c.cls, 1, baker, &Told());
    ASSERT_EQ(SaveGradebook(c.cls, &c.file, &Told()), 1);
    EXPECT_EQ(read_file_bytes(c.note), old);
    int r = 0;
    EXPECT_EQ(Read(c, 3, &r), "Third note,\nsecond line.\n");
    EXPECT_EQ(r, 1);
}

// The sample class comes with its note file: a class note and the notes of
// two students, in the note file's own form (written again by the note
// writer, record by record, it is the same bytes).
TEST(NoteFile, TheSampleClassHasAClassNoteAndTwoStudentNotes) {
    GradebookFile file{};
    std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s/sample.tly", TALLY_EXAMPLES);
    std::snprintf(file.note_name, sizeof file.note_name, "%s/sample.TLN", TALLY_EXAMPLES);
    ClassData cls;
    Told() = Report{};
    AllocateTable(cls, &Told());
    ASSERT_EQ(ReadGradebookOnly(cls, &file, &Told()), 1);
    const std::string shipped = read_file_bytes(file.note_name);
    std::string text;
    ASSERT_EQ(FindNoteText(shipped, 0, &text), 1);
    EXPECT_FALSE(TextIsBlank(text.c_str()));
    // The class note's writer ended it with a line feed, and so did the
    // writer of the first record after it.
    ASSERT_GE(text.size(), 2u);
    ASSERT_EQ(text.substr(text.size() - 2), "\n\n");
    std::string again = NoteFileWith("", 0, " ", text.substr(0, text.size() - 2));
    int noted = 0;
    for (int row = 0; row < StudentCount(cls); ++row) {
        int slot = 0;
        ASSERT_EQ(GetNoteSlot(cls, row, &slot), 1);
        if (slot == 0) continue;
        ++noted;
        char name[26] = {};
        GetNameText(cls, row, name, 25);
        SCOPED_TRACE(name);
        std::vector<char> buffer(kStudentNoteReadLimit + 1);
        ASSERT_EQ(ReadNote(&file, slot, buffer.data(), kStudentNoteReadLimit, &Told()), 1);
        EXPECT_FALSE(TextIsBlank(buffer.data()));
        char tag[kNoteTagSize];
        MakeNoteTag(name, tag);
        ASSERT_EQ(FindNoteText(shipped, slot, &text), 1);
        // A record's text ends with the line feed the next record's writer put.
        if (noted < 2) {
            ASSERT_EQ(text.back(), '\n');
            text.pop_back();
        }
        again = NoteFileWith(again, slot, tag, text);
    }
    EXPECT_EQ(noted, 2);
    EXPECT_EQ(again, shipped);
    EXPECT_TRUE(Boxes(Told()).empty());
}
