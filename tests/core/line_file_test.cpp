/*
 * Exercises a text file wrapper, LineFile, through its whole life: open in a mode, read or write
 * lines or raw chunks, then close or discard. Once a file has failed it stays failed: later calls
 * give -1 without a new message, and the close reports the failure again. Messages gather in the
 * shared Told() report, which the tests compare with the exact texts expected. Injected write
 * errors show that a replacing write leaves its target as it was unless the close succeeds. The
 * last part checks the order of the report and the disk error question.
 */
#include "core/line_file.h"

#include "support/disk_faults.h"
#include "support/fixture_files.h"
#include "core/report_log.h"
#include "system/file_system.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The report and the injected write fault outlive a single test, so both are reset before each
// one; -1 switches the fault off.
class LineFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Told() = Report{};
        sys_fail_writes_after(-1);
    }
    // Runs even when an ASSERT leaves a test early, so a fault still set cannot reach the next
    // test.
    void TearDown() override { sys_fail_writes_after(-1); }

    // The names in the temporary directory, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path))
            names.push_back(e.path().filename().string());
        // A directory iterator gives names in no fixed order; sorting makes the comparison with a
        // list dependable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every line ReadLine gives with buffers of size places, up to and
    // including the first failure (shown as "<fail>").
    std::vector<std::string> ReadAll(const std::string& path, int size) {
        std::vector<std::string> lines;
        LineFile f;
        f.report = &Told();
        if (LineFileOpen(&f, path.c_str(), LINE_READ) != 1) return lines;
        // The buffer is 16 places longer than the size passed on and filled with 'Z', so a byte
        // written just past the limit shows up at index size.
        std::vector<char> buf(static_cast<std::size_t>(size) + 16, 'Z');
        // The bound ends the loop even if reading never fails; more than 50 lines would come back
        // without "<fail>".
        for (int guard = 0; guard < 50; ++guard) {
            if (LineFileReadLine(&f, buf.data(), size) != 1) {
                lines.push_back("<fail>");
                break;
            }
            EXPECT_EQ(buf[static_cast<std::size_t>(size)], 'Z') << "wrote past the buffer";
            lines.emplace_back(buf.data());
        }
        LineFileDiscard(&f);
        return lines;
    }

    TempDir dir;
};

// With width 5, "12345" still goes out whole, but the six characters of "123456" are cut to four,
// not five. The texts are arrays, not literals, because the cut writes into them.
TEST_F(LineFileTest, WritesLinesWithCrLfAndCutsLongOnesToWidthLessOne) {
    const std::string path = dir.file("out.txt");
    LineFile f;
    f.report = &Told();
    ASSERT_EQ(LineFileOpen(&f, path.c_str(), LINE_WRITE), 1);
    EXPECT_EQ(LineFileFailed(f), 0);
    char exact[] = "12345";
    char longer[] = "123456";
    char empty[] = "";
    EXPECT_EQ(LineFileWriteLine(&f, exact, 5), 1);
    EXPECT_EQ(LineFileWriteLine(&f, longer, 5), 1);
    EXPECT_STREQ(longer, "1234") << "the cut is made in the caller's text";
    EXPECT_EQ(LineFileWriteLine(&f, empty, 5), 1);
    // Comments have their own limit: of the 100 letters 89 remain, which makes 90 characters with
    // the "#".
    EXPECT_EQ(LineFileWriteComment(&f, std::string(100, 'c').c_str()), 1);
    EXPECT_EQ(LineFileWriteComment(&f, "short"), 1);
    EXPECT_EQ(LineFileClose(&f), 1);
    EXPECT_EQ(LineFileFailed(f), 1) << "a closed file counts as failed";
    EXPECT_EQ(read_file_bytes(path),
              "12345\r\n1234\r\n\r\n#" + std::string(89, 'c') + "\r\n#short\r\n");
    EXPECT_TRUE(Log(Told()).empty());
}

TEST_F(LineFileTest, ReadsLfOrCrLfAndSkipsCommentLines) {
    const std::string path = dir.file("in.txt");
    // Only one CR before the LF belongs to the line end, so "C\r\r\n" reads as "C\r". An empty
    // line is a line, and "D" counts although no line end follows it.
    write_file_bytes(path, "#head\r\nA\r\nB\n#\n##x\r\n\r\nC\r\r\nD");
    EXPECT_EQ(ReadAll(path, 80), (std::vector<std::string>{"A", "B", "", "C\r", "D", "<fail>"}));
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>{"A file error has occured"});
}

TEST_F(LineFileTest, ReadingPastTheEndFailsOnceAndStaysFailed) {
    const std::string path = dir.file("in.txt");
    write_file_bytes(path, "only\r\n#trailing comment\r\n");
    LineFile f;
    f.report = &Told();
    ASSERT_EQ(LineFileOpen(&f, path.c_str(), LINE_READ), 1);
    char buf[16];
    EXPECT_EQ(LineFileReadLine(&f, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "only");
    // The read skips the trailing comment, finds nothing behind it and fails; a comment is never
    // mistaken for a last line.
    EXPECT_EQ(LineFileReadLine(&f, buf, sizeof buf), -1);
    EXPECT_EQ(LineFileFailed(f), 1);
    EXPECT_EQ(LineFileReadLine(&f, buf, sizeof buf), -1);
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>{"A file error has occured"})
        << "a failed file refuses further reads silently";
    EXPECT_EQ(LineFileClose(&f), -1) << "close reports the earlier failure";
}

// One file content, the buffer size to read it with, and the lines expected, ending with the
// "<fail>" that ReadAll adds.
struct CutCase {
    const char* bytes;
    int size;
    std::vector<std::string> lines;
};

// How a case is named in the test output.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.size << " bytes of " << ::testing::PrintToString(std::string(c.bytes));
}

class LineFileCutTest : public LineFileTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(LineFileCutTest, LongLineIsCutAndItsRestNeverBecomesTheNextLine) {
    const CutCase& c = GetParam();
    const std::string path = dir.file("cut.txt");
    write_file_bytes(path, c.bytes);
    EXPECT_EQ(ReadAll(path, c.size), c.lines);
}

// A size counts the terminating NUL: with 5, "0123456789" gives "0123" and the other six
// characters are dropped up to the line end. With 2, "def" gives "d" and "ef" is dropped at the
// end of the file. With 1 only the NUL fits, so the line reads as empty.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LineFileCutTest,
    ::testing::Values(CutCase{"0123456789\r\nnext\r\n", 5, {"0123", "next", "<fail>"}},
                      CutCase{"0123\r\nnext\r\n", 5, {"0123", "next", "<fail>"}},
                      CutCase{"01234\r\nnext\r\n", 5, {"0123", "next", "<fail>"}},
                      // A comment longer than the buffer: its rest would read as "99".
                      CutCase{"#comment 99\r\nvalue\r\n", 8, {"value", "<fail>"}},
                      CutCase{"abc\r\n#x\r\ndef", 2, {"a", "d", "<fail>"}},
                      CutCase{"1234567\n", 1, {"", "<fail>"}}));

TEST_F(LineFileTest, NulAndBinaryBytesStayInsideTheBuffer) {
    const std::string path = dir.file("bin.txt");
    // The length 7 is needed, as the constructor would otherwise stop at the NUL inside. Each NUL
    // reads back as a blank, so the 1000 of them become nine blanks in a buffer of 10.
    std::string bytes("a\0b\xff\x01\r\n", 7);
    bytes += std::string(1000, '\0') + "\n";
    write_file_bytes(path, bytes);
    const auto lines = ReadAll(path, 10);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "a b\xff\x01");
    EXPECT_EQ(lines[1], std::string(9, ' '));
}

TEST_F(LineFileTest, OpenFailuresAreToldAndLaterWritesFailSilently) {
    LineFile f;
    f.report = &Told();
    // A failed open leaves the object free for another try: the three attempts on f each give
    // their own message.
    EXPECT_EQ(LineFileOpen(&f, dir.file("missing.txt").c_str(), LINE_READ), 0);
    EXPECT_EQ(LineFileOpen(&f, dir.file("no/such/dir.txt").c_str(), LINE_WRITE), 0);
    EXPECT_EQ(LineFileOpen(&f, "", LINE_READ), 0);
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>(3, "Can't open file"));
    char text[] = "x";
    EXPECT_EQ(LineFileWriteLine(&f, text, 10), -1);
    EXPECT_EQ(LineFileWriteComment(&f, "x"), -1);
    EXPECT_EQ(LineFileWriteChunk(&f, "x", 1), -1);
    char buf[8];
    EXPECT_EQ(LineFileReadLine(&f, buf, sizeof buf), -1);
    EXPECT_EQ(Boxes(Told()).size(), 3u);
    EXPECT_EQ(LineFileClose(&f), -1);
    // Discard gives 1 even where the close just before it gave -1.
    EXPECT_EQ(LineFileDiscard(&f), 1);
}

TEST_F(LineFileTest, OpeningAnOpenFileIsRefusedAndMarksItFailed) {
    const std::string path = dir.file("twice.txt");
    LineFile f;
    f.report = &Told();
    ASSERT_EQ(LineFileOpen(&f, path.c_str(), LINE_WRITE), 1);
    // The refusal also spoils the file already open: the next write and the close fail, and "lost"
    // never reaches the disk.
    EXPECT_EQ(LineFileOpen(&f, path.c_str(), LINE_WRITE), 0);
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>{"Can't open file"});
    char text[] = "lost";
    EXPECT_EQ(LineFileWriteLine(&f, text, 10), -1);
    EXPECT_EQ(LineFileClose(&f), -1);
    EXPECT_EQ(read_file_bytes(path), "");
}

TEST_F(LineFileTest, WriteErrorIsToldOnceAndFailsTheClose) {
    const std::string path = dir.file("out.txt");
    LineFile f;
    f.report = &Told();
    ASSERT_EQ(LineFileOpen(&f, path.c_str(), LINE_WRITE), 1);
    char a[] = "first";
    char b[] = "second";
    EXPECT_EQ(LineFileWriteLine(&f, a, 10), 1);
    sys_fail_writes_after(0);
    // The error must show in the very call that writes the line, so this test relies on lines not
    // being held back until the close.
    EXPECT_EQ(LineFileWriteLine(&f, b, 10), -1);
    EXPECT_EQ(LineFileWriteLine(&f, b, 10), -1);
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>{"A file error has occured"});
    EXPECT_EQ(LineFileClose(&f), -1);
}

TEST_F(LineFileTest, ReplacingKeepsTheTargetUntilACleanClose) {
    const std::string path = dir.file("book.tly");
    write_file_bytes(path, "old\r\n");
    LineFile f;
    f.report = &Told();
    ASSERT_EQ(LineFileOpen(&f, path.c_str(), LINE_REPLACE), 1);
    char text[] = "new";
    EXPECT_EQ(LineFileWriteLine(&f, text, 10), 1);
    EXPECT_EQ(read_file_bytes(path), "old\r\n") << "the target is not opened for writing";
    EXPECT_EQ(Entries().size(), 2u) << "the new file is written beside it";
    EXPECT_EQ(LineFileClose(&f), 1);
    EXPECT_EQ(read_file_bytes(path), "new\r\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"book.tly"});
}

TEST_F(LineFileTest, ReplacingFileThatFailsOrIsDiscardedLeavesTheTargetAlone) {
    const std::string path = dir.file("book.tly");
    write_file_bytes(path, "old\r\n");
    // The fault strikes at once or somewhat later. The results of the two writes are not checked,
    // since either may succeed; the close has to fail in all three rounds.
    for (long after : {0L, 1L, 3L}) {
        SCOPED_TRACE(after);
        LineFile f;
        f.report = &Told();
        ASSERT_EQ(LineFileOpen(&f, path.c_str(), LINE_REPLACE), 1);
        sys_fail_writes_after(after);
        char a[] = "one";
        char b[] = "two";
        LineFileWriteLine(&f, a, 10);
        LineFileWriteLine(&f, b, 10);
        EXPECT_EQ(LineFileClose(&f), -1);
        sys_fail_writes_after(-1);
        EXPECT_EQ(read_file_bytes(path), "old\r\n");
        EXPECT_EQ(Entries(), std::vector<std::string>{"book.tly"});
    }
    // No fault this time: the line is written well, and ending with a discard instead of a close
    // is what keeps the old text.
    LineFile f;
    f.report = &Told();
    ASSERT_EQ(LineFileOpen(&f, path.c_str(), LINE_REPLACE), 1);
    char text[] = "discarded";
    EXPECT_EQ(LineFileWriteLine(&f, text, 20), 1);
    EXPECT_EQ(LineFileDiscard(&f), 1);
    EXPECT_EQ(read_file_bytes(path), "old\r\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"book.tly"});
}

TEST_F(LineFileTest, ChunksCopyBytesExactly) {
    const std::string from = dir.file("from.bin");
    const std::string to = dir.file("to.bin");
    std::string bytes;
    // 37 is odd, so the first 256 steps give every byte value once, among them NUL, CR, LF and
    // "#", which line reading treats specially and chunks must pass through.
    for (int i = 0; i < 700; ++i)
        bytes += static_cast<char>(i * 37 % 256);
    write_file_bytes(from, bytes);
    LineFile in;
    in.report = &Told();
    LineFile out;
    out.report = &Told();
    ASSERT_EQ(LineFileOpen(&in, from.c_str(), LINE_READ), 1);
    ASSERT_EQ(LineFileOpen(&out, to.c_str(), LINE_REPLACE), 1);
    char buf[255];
    std::vector<int> sizes;
    // Reaching the end by chunks is no failure, unlike with ReadLine: the loop stops and the close
    // of the input still gives 1. The 700 bytes come as 255, 255 and 190.
    for (int n; (n = LineFileReadChunk(&in, buf, sizeof buf)) > 0;) {
        sizes.push_back(n);
        ASSERT_EQ(LineFileWriteChunk(&out, buf, n), 1);
    }
    EXPECT_EQ(sizes, (std::vector<int>{255, 255, 190}));
    EXPECT_EQ(LineFileClose(&in), 1);
    EXPECT_EQ(LineFileClose(&out), 1);
    EXPECT_EQ(read_file_bytes(to), bytes);
}

} // namespace

namespace {

// Shared by the two hooks below and the test, which clears both before it starts.
int g_handler_calls = 0;
std::vector<std::string> g_shown_before_question;

// The report's before_disk_question: what a caller would show now.
void NoteWhatIsShown(Report* report) {
    for (const std::string& text : report->Messages())
        g_shown_before_question.push_back(text);
    // Emptied once copied, so that the report later holds only what was told after the question.
    report->notices.clear();
}

// Answers 0, the cancel, only if the report hook ran first and had something to show.
int CancelTheRetry() {
    ++g_handler_calls;
    // The report was shown before the question was asked.
    return g_shown_before_question.empty() ? 1 : 0;
}

// The disk error window is asked only after the report's notices so far
// could be shown; a cancel is told after it.
TEST_F(LineFileTest, TheReportIsShownBeforeTheDiskErrorQuestion) {
    g_handler_calls = 0;
    g_shown_before_question.clear();
    // The hook sits in the shared report and goes when the next SetUp replaces it.
    Told().before_disk_question = NoteWhatIsShown;
    const DiskErrorHandler previous = sys_set_disk_error_handler(CancelTheRetry);
    LineFile missing;
    missing.report = &Told();
    EXPECT_EQ(LineFileOpen(&missing, dir.file("absent.tly").c_str(), LINE_READ), 0);
    LineFile out;
    out.report = &Told();
    ASSERT_EQ(LineFileOpen(&out, dir.file("new.tly").c_str(), LINE_REPLACE), 1);
    char text[] = "a line";
    sys_inject_write_error(0, EIO);
    EXPECT_EQ(LineFileWriteLine(&out, text, 80), -1);
    // Switched off before the close, so the -1 there comes from the failed write and not from a
    // new fault.
    sys_fail_writes_after(-1);
    EXPECT_EQ(LineFileClose(&out), -1);
    sys_set_disk_error_handler(previous);
    EXPECT_EQ(g_handler_calls, 1);
    EXPECT_EQ(out.retry, 0);
    // The failed open asks no question; its notice waits in the report until the write error
    // brings one. The write error's own message comes after the cancel, so it is found in the
    // report and not here.
    EXPECT_EQ(g_shown_before_question, std::vector<std::string>{"Can't open file"});
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>{"A file error has occured"});
}

} // namespace
