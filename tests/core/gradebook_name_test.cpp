/*
 * Checks how a typed gradebook name is turned into the current one: completing the extension,
 * matching letter case against the disk, refusing bad names with a message box, and deriving the
 * note file's name. The tests run against real files in a temporary directory that the fixture
 * fills before each test. The name functions rewrite the caller's text in place, so the tests look
 * at the text, the two names in GradebookFile and the boxes collected in Told(). Later tests go on
 * to load a gradebook through its typed name, and table-driven ones cover the helpers that strip a
 * directory and check characters.
 */
#include "core/gradebook_name.h"
#include "core/class_data.h"

#include "core/class_record.h"
#include "core/student_table.h"
#include "support/closed_directory.h"
#include "support/fixture_files.h"
#include "core/report_log.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The names that count as current before a check. A refusal must leave both as they are, so they
// differ from any path in the temporary directory.
const char kPrevious[] = "/previous/class.tly";
const char kPreviousNote[] = "/previous/class.TLN";

// Starts each test with an empty class, a known current name and a small set of files whose names
// differ in letter case.
class GradebookNameTest : public ::testing::Test {
  protected:
    ClassData cls; // the class the test works on

    void SetUp() override {
        Told() = Report{};
        // A negative count is taken to mean that the class has no table yet, so the table is
        // allocated before it is cleared below.
        if (StudentCount(cls) < 0) {
            ASSERT_EQ(AllocateTable(cls, &Told()), 1);
        }
        ClearTable(cls);
        ResetClassRecord(cls);
        std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s", kPrevious);
        std::snprintf(file.note_name, sizeof file.note_name, "%s", kPreviousNote);
        write_file_bytes(dir.file("class.tly"), "gradebook");
        // The gradebook and its note file are spelled in different case on purpose: the note name
        // has to come from the disk, not from the typed or completed name.
        write_file_bytes(dir.file("Other.Tly"), "gradebook");
        write_file_bytes(dir.file("other.tln"), "its notes");
        write_file_bytes(dir.file("CAPS.TLY"), "gradebook");
        write_file_bytes(dir.file("report.txt"), "text");
        // A dot in a directory name must not be taken for the start of an extension.
        std::filesystem::create_directory(dir.file("dotted.v2"));
        write_file_bytes(dir.file("dotted.v2/book.tly"), "gradebook");
    }

    // Lists everything below the temporary directory by relative path. Directory iteration has no
    // fixed order, so the list is sorted to make two listings comparable.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path))
            names.push_back(std::filesystem::relative(e.path(), dir.path).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    GradebookFile file{};
};

// One row of the table: what is typed in which mode, and the result, text, note name and boxes
// expected from it.
struct NameCase {
    int mode;
    const char* typed; // relative to the temporary directory
    int result;
    const char* name; // the completed name, relative; for 0 the text as left
    const char* note; // relative; null when refused
    std::vector<std::string> boxes;
};

// How a case is named in the test output.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << "mode " << c.mode << ", \"" << c.typed << "\"";
}

class GradebookNameCaseTest : public GradebookNameTest,
                              public ::testing::WithParamInterface<NameCase> {};

// The text is checked for refused names too, since completion may already have happened: "missing"
// is refused but comes back as "missing.tly", while "report.txt" is refused and left as typed.
TEST_P(GradebookNameCaseTest, NameIsCompletedCheckedAndMadeCurrent) {
    const NameCase& c = GetParam();
    char text[kGradebookNameSize];
    std::snprintf(text, sizeof text, "%s", dir.file(c.typed).c_str());
    const auto entries = Entries();
    EXPECT_EQ(CheckGradebookName(&file, c.mode, text, sizeof text, &Told()), c.result);
    EXPECT_EQ(Boxes(Told()), c.boxes);
    EXPECT_EQ(std::string(text), dir.file(c.name));
    // The note name is null in the refused rows, so it may be used only in this branch.
    if (c.result == 1) {
        EXPECT_EQ(std::string(file.gradebook_name), dir.file(c.name));
        EXPECT_EQ(std::string(file.note_name), dir.file(c.note));
    } else {
        EXPECT_STREQ(file.gradebook_name, kPrevious);
        EXPECT_STREQ(file.note_name, kPreviousNote);
    }
    // Limited to loading because an accepted new name leaves a note file behind, which would
    // change the listing.
    if (c.mode == NAME_LOAD) {
        EXPECT_EQ(Entries(), entries) << "a check for loading makes no file";
    }
}

const std::vector<std::string> kNone;
const std::vector<std::string> kBadExtension{"File extension must be .TLY!"};

// Typed "CLASS.TLY" becomes "class.tly", the spelling on the disk. "Other.Tly" finds "other.tln",
// but "caps" has no note file and gets "CAPS.TLN". A last component with a dot counts as having an
// extension, so "report." and "dotted.v2" are refused, while "dotted.v2/book" is completed. A new
// name is compared without regard to case, so "Class.TLY" collides with "class.tly". The missing
// directory gives two boxes, in that order.
INSTANTIATE_TEST_SUITE_P(
    Cases, GradebookNameCaseTest,
    ::testing::Values(
        NameCase{NAME_LOAD, "class", 1, "class.tly", "class.TLN", kNone},
        NameCase{NAME_LOAD, "class.tly", 1, "class.tly", "class.TLN", kNone},
        NameCase{NAME_LOAD, "CLASS.TLY", 1, "class.tly", "class.TLN", kNone},
        NameCase{NAME_LOAD, "Other.Tly", 1, "Other.Tly", "other.tln", kNone},
        NameCase{NAME_LOAD, "caps", 1, "CAPS.TLY", "CAPS.TLN", kNone},
        NameCase{NAME_LOAD, "dotted.v2/book", 1, "dotted.v2/book.tly", "dotted.v2/book.TLN", kNone},
        NameCase{NAME_LOAD, "dotted.v2\\book", 1, "dotted.v2/book.tly", "dotted.v2/book.TLN",
                 kNone},
        NameCase{NAME_LOAD, "report.txt", 0, "report.txt", nullptr, kBadExtension},
        NameCase{NAME_LOAD, "report.", 0, "report.", nullptr, kBadExtension},
        NameCase{NAME_LOAD, "dotted.v2", 0, "dotted.v2", nullptr, kBadExtension},
        NameCase{NAME_LOAD, "missing", 0, "missing.tly", nullptr, {"Can't locate file. "}},
        NameCase{NAME_NEW, "fresh", 1, "fresh.tly", "fresh.TLN", kNone},
        NameCase{NAME_NEW, "dotted.v2\\fresh.TLY", 1, "dotted.v2/fresh.TLY", "dotted.v2/fresh.TLN",
                 kNone},
        NameCase{NAME_NEW, "class", 0, "class.tly", nullptr, {"File already exists!"}},
        NameCase{NAME_NEW, "Class.TLY", 0, "Class.TLY", nullptr, {"File already exists!"}},
        NameCase{NAME_NEW, "notes.txt", 0, "notes.txt", nullptr, kBadExtension},
        NameCase{NAME_NEW,
                 "no/such/dir/x",
                 0,
                 "no/such/dir/x.tly",
                 nullptr,
                 {"Can't open file", "Can't open file. "}}));

TEST_F(GradebookNameTest, NewClassLeavesNoGradebookAndAnEmptyNoteFile) {
    // The old note file differs in case from the name typed below, so it must be found by a search
    // that ignores case and then emptied.
    write_file_bytes(dir.file("NEWCLASS.tln"), "notes of a class that was deleted");
    char text[kGradebookNameSize];
    std::snprintf(text, sizeof text, "%s", dir.file("newclass").c_str());
    ASSERT_EQ(CheckGradebookName(&file, NAME_NEW, text, sizeof text, &Told()), 1);
    EXPECT_EQ(std::string(file.note_name), dir.file("NEWCLASS.tln"));
    EXPECT_FALSE(file_exists(dir.file("newclass.tly")));
    EXPECT_EQ(read_file_bytes(dir.file("NEWCLASS.tln")), "");
    // The existing note file is reused; a second one differing only in case would leave two
    // candidates for the same class.
    EXPECT_FALSE(file_exists(dir.file("newclass.TLN")));

    std::snprintf(text, sizeof text, "%s", dir.file("second").c_str());
    ASSERT_EQ(CheckGradebookName(&file, NAME_NEW, text, sizeof text, &Told()), 1);
    EXPECT_FALSE(file_exists(dir.file("second.tly")));
    EXPECT_TRUE(file_exists(dir.file("second.TLN")));
    EXPECT_TRUE(Boxes(Told()).empty());
}

TEST_F(GradebookNameTest, LongPathsAreKeptWholeAndOnlyAPathBeyondTheLimitIsRefused) {
    // Far beyond the 79 characters of a short name buffer: kept whole.
    const std::string deep = dir.file(std::string(150, 'd'));
    std::filesystem::create_directory(deep);
    // Each component stays under the 255 bytes Linux file systems commonly allow, 200 plus 4 for
    // the extension, so only the whole path is long.
    const std::string whole = deep + "/" + std::string(200, 'n');
    write_file_bytes(whole + ".tly", "gradebook");
    // The eight extra bytes let the text itself hold more than kGradebookNameSize characters, so
    // the refusal further down comes from the limit on names and not from a cut in this buffer.
    std::vector<char> text(kGradebookNameSize + 8);
    std::snprintf(text.data(), text.size(), "%s", whole.c_str());
    EXPECT_EQ(CheckGradebookName(&file, NAME_LOAD, text.data(), static_cast<int>(text.size()), &Told()), 1);
    EXPECT_EQ(std::string(file.gradebook_name), whole + ".tly");
    EXPECT_EQ(std::string(file.note_name), whole + ".TLN");
    EXPECT_TRUE(Boxes(Told()).empty());

    // A path longer than the system's limit does not fit the names.
    std::string too_long = dir.path;
    while (too_long.size() < static_cast<std::size_t>(kGradebookNameSize))
        too_long += "/" + std::string(200, 'x');
    // The loop stops at kGradebookNameSize characters or more; the cut to the buffer's size less
    // the null still leaves at least that many.
    std::snprintf(text.data(), text.size(), "%s", too_long.substr(0, text.size() - 1).c_str());
    EXPECT_EQ(CheckGradebookName(&file, NAME_LOAD, text.data(), static_cast<int>(text.size()), &Told()), 0);
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>{"Can't open file. "});
    // The refused path leaves the name accepted just before in place.
    EXPECT_EQ(std::string(file.gradebook_name), whole + ".tly");

    // The caller's text must hold the completed name as well.
    Told() = Report{};
    // The box from the refusal above is cleared first, or the list compared at the end would hold
    // two.
    std::string shortname = dir.file("class");
    std::vector<char> small(shortname.begin(), shortname.end());
    // The buffer fits the typed path and its null exactly, leaving no room for the four characters
    // of ".tly".
    small.push_back('\0');
    EXPECT_EQ(CheckGradebookName(&file, NAME_LOAD, small.data(), static_cast<int>(small.size()), &Told()),
              0);
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>{"Can't open file. "});
}

// Makes a file impossible to write even for the superuser, and undoes it.
class ImmutableFile {
  public:
    explicit ImmutableFile(const std::string& path) : path_(path) {
        // Permission bits do not stop the superuser from writing, so root needs the immutable
        // flag; for other users mode 0444 is enough.
        if (geteuid() != 0) {
            ok_ = chmod(path.c_str(), 0444) == 0;
            return;
        }
        ok_ = SetFlag(true);
    }
    // An immutable file cannot be deleted even by root, so the flag has to go before the temporary
    // directory can be cleaned up. The object is local to the test and so is destroyed before the
    // fixture's directory.
    ~ImmutableFile() {
        if (geteuid() == 0)
            SetFlag(false);
        else
            chmod(path_.c_str(), 0644);
    }
    bool ok() const { return ok_; }

  private:
    bool SetFlag(bool on) { return set_immutable_flag(path_, on); }
    std::string path_;
    bool ok_ = false;
};

TEST_F(GradebookNameTest, FileThatCannotBeWrittenIsRefusedForLoading) {
    const std::string path = dir.file("locked.tly");
    write_file_bytes(path, "gradebook");
    ImmutableFile locked(path);
    // Setting the flag can fail, for example on a file system without support for it; the test
    // then has nothing to check.
    if (!locked.ok()) GTEST_SKIP() << "cannot make a file unwritable here";
    char text[kGradebookNameSize];
    std::snprintf(text, sizeof text, "%s", dir.file("locked").c_str());
    EXPECT_EQ(CheckGradebookName(&file, NAME_LOAD, text, sizeof text, &Told()), 0);
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>{"Can't access file. "});
    EXPECT_STREQ(file.gradebook_name, kPrevious);
}

TEST_F(GradebookNameTest, OpenNamedGradebookLoadsDropsBlanksAndMakesTheNameCurrent) {
    // The older fixture with a blank student among its two.
    std::string bytes = read_file_bytes(fixture_path("class_v150.tly"));
    // The student count stands on a line of its own; raising it from 2 to 3 makes room for the
    // blank record added below.
    const std::size_t count = bytes.find("\r\n2\r\n");
    ASSERT_NE(count, std::string::npos);
    bytes.replace(count, 5, "\r\n3\r\n");
    const std::size_t last = bytes.rfind("  75.0");
    ASSERT_NE(last, std::string::npos);
    // The blank record, 238 spaces, goes right after the line holding the last "  75.0"; adding 2
    // steps over that line's ending.
    bytes.insert(bytes.find("\r\n", last) + 2, std::string(238, ' ') + "\r\n");
    write_file_bytes(dir.file("Roster.TLY"), bytes);

    char text[kGradebookNameSize];
    std::snprintf(text, sizeof text, "%s", dir.file("roster").c_str());
    ASSERT_EQ(OpenNamedGradebook(cls, &file, text, sizeof text, &Told()), 1);
    EXPECT_EQ(std::string(text), dir.file("Roster.TLY"));
    EXPECT_EQ(std::string(file.gradebook_name), dir.file("Roster.TLY"));
    EXPECT_EQ(std::string(file.note_name), dir.file("Roster.TLN"));
    // The file announced three students; the blank one is dropped on loading.
    EXPECT_EQ(StudentCount(cls), 2);
    EXPECT_TRUE(Boxes(Told()).empty());
    // Loading also leaves a backup beside the gradebook, named after the spelling on the disk.
    EXPECT_TRUE(file_exists(dir.file("Roster.bkh")));
    EXPECT_EQ(GetAveragingMethod(cls), METHOD_GRADEPOINT);
}

// Both refusals report into the same Told() without a reset between them, so their boxes are
// expected together, in call order.
TEST_F(GradebookNameTest, OpenNamedGradebookWithARefusedNameChangesNothing) {
    char text[kGradebookNameSize];
    std::snprintf(text, sizeof text, "%s", dir.file("report.txt").c_str());
    EXPECT_EQ(OpenNamedGradebook(cls, &file, text, sizeof text, &Told()), 0);
    std::snprintf(text, sizeof text, "%s", dir.file("nobody").c_str());
    EXPECT_EQ(OpenNamedGradebook(cls, &file, text, sizeof text, &Told()), 0);
    EXPECT_EQ(Boxes(Told()),
              (std::vector<std::string>{"File extension must be .TLY!", "Can't locate file. "}));
    EXPECT_STREQ(file.gradebook_name, kPrevious);
}

// The size is the room offered for the bare name, its null included.
struct BareCase {
    const char* path;
    int size;
    int result;
    const char* bare;
};

// How a case is named in the test output.
void PrintTo(const BareCase& c, std::ostream* os) {
    *os << "\"" << c.path << "\" in " << c.size;
}

class BareFileNameTest : public ::testing::TestWithParam<BareCase> {};

TEST_P(BareFileNameTest, NameAndExtensionWithoutTheDirectory) {
    const BareCase& c = GetParam();
    char out[64];
    // Filling the buffer with a marker shows a write past the given size: with size 5,
    // "longname.tly" becomes "long" plus a null in out[4], and out[5] must still be 'Z'. Sizes
    // must stay below 64 for that check to be inside the buffer.
    std::memset(out, 'Z', sizeof out);
    EXPECT_EQ(BareFileName(c.path, out, c.size), c.result);
    EXPECT_STREQ(out, c.bare);
    EXPECT_EQ(out[c.size], 'Z');
}

// Both kinds of slash end a directory. A path ending in one gives an empty name and still
// succeeds; a name that had to be cut gives -1.
INSTANTIATE_TEST_SUITE_P(
    Paths, BareFileNameTest,
    ::testing::Values(BareCase{"/home/t/grades/Class1.TLY", 40, 1, "Class1.TLY"},
                      BareCase{"class1.tly", 40, 1, "class1.tly"},
                      BareCase{"sub\\dir\\x.tly", 40, 1, "x.tly"}, BareCase{"a.b/c", 40, 1, "c"},
                      BareCase{"/home/t/", 40, 1, ""}, BareCase{"", 40, 1, ""},
                      BareCase{"/x/longname.tly", 5, -1, "long"}));

struct TextCase {
    std::string text;
    int result;
    const char* converted; // the text afterwards
    const char* message;   // null: none
};

// How a case is named in the test output.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << "\"" << c.text << "\"";
}

class CheckFileNameTextTest : public ::testing::TestWithParam<TextCase> {
  protected:
    void SetUp() override { Told() = Report{}; }
};

TEST_P(CheckFileNameTextTest, TypedNameIsCheckedAndBackslashesBecomeSlashes) {
    const TextCase& c = GetParam();
    // The check converts backslashes in place, so it gets a writable copy ending in a null.
    std::vector<char> text(c.text.begin(), c.text.end());
    text.push_back('\0');
    EXPECT_EQ(CheckFileNameText(text.data(), &Told()), c.result);
    // A null conversion means the text must come back unchanged. That includes refusals:
    // "a-b\c.tly" keeps its backslash.
    EXPECT_EQ(std::string(text.data()), c.converted ? std::string(c.converted) : c.text);
    if (c.message) {
        EXPECT_EQ(Boxes(Told()), std::vector<std::string>{c.message});
    } else {
        EXPECT_TRUE(Boxes(Told()).empty());
    }
}

const char kInvalidChars[] = "Invalid characters in filename";

// The limit is 256 characters: 256 pass and 257 do not. The 300 spaces are both too long and
// invalid, yet give only "Invalid filename", so length is judged before characters. Empty text is
// accepted here.
INSTANTIATE_TEST_SUITE_P(
    Texts, CheckFileNameTextTest,
    ::testing::Values(TextCase{"CLASS1.tly", 1, nullptr, nullptr},
                      TextCase{"grades\\fall_95\\c1.tly", 1, "grades/fall_95/c1.tly", nullptr},
                      TextCase{"grades/fall:95/c1.TLY", 1, nullptr, nullptr},
                      TextCase{"", 1, nullptr, nullptr},
                      TextCase{"my class.tly", 0, nullptr, kInvalidChars},
                      TextCase{"a-b\\c.tly", 0, nullptr, kInvalidChars},
                      TextCase{"caf\x82.tly", 0, nullptr, kInvalidChars},
                      TextCase{"tab\t.tly", 0, nullptr, kInvalidChars},
                      TextCase{std::string(256, 'a'), 1, nullptr, nullptr},
                      TextCase{std::string(257, 'a'), 0, nullptr, "Invalid filename"},
                      TextCase{std::string(300, ' '), 0, nullptr, "Invalid filename"}));

} // namespace
