/*
 * Runs the sys_ file calls against real files, links, FIFOs and pipes and checks both their
 * answers and what is left on disk. Each test gets its own temporary directory from the fixture,
 * which also clears injected faults and the disk-error handler afterwards. File contents are
 * prepared and checked with the fixture helpers, which do not go through the calls under test.
 * Tests that change other process-wide state, such as the current directory or the umask, put it
 * back themselves.
 */
#include "system/file_system.h"

#include "support/disk_faults.h"
#include "support/fixture_files.h"
#include "system/inspection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileSystemTest : public ::testing::Test {
  protected:
    // The faults and the handler are process-wide, and a failed ASSERT leaves a test before its
    // own clean-up lines. Without this reset the next test in the same process would inherit them.
    void TearDown() override {
        sys_fail_writes_after(-1);
        sys_inject_sync_error(0, 0);
        sys_set_disk_error_handler(nullptr);
    }
    TempDir dir;
};

struct ReadLine {
    int result;
    std::string text;
    int cut;
};

// Reads every line of bytes with a buffer of size places, until the result is
// not 1 (that last result is included).
std::vector<ReadLine> read_all(const std::string& path, int size) {
    std::vector<ReadLine> lines;
    SysFile* f = sys_open_read(path.c_str());
    if (!f) return lines;
    // The 8 extra places hold 'Z', so a terminator stored beyond size shows up as text that is too
    // long.
    std::vector<char> buf(static_cast<std::size_t>(size) + 8, 'Z');
    // The limit ends the loop even if the reader never reports the end of the file.
    for (int guard = 0; guard < 100; ++guard) {
        // No expected result is -7, so a call that leaves cut unset fails the comparison.
        int cut = -7;
        int r = sys_read_line(f, buf.data(), size, &cut);
        lines.push_back({r, std::string(buf.data()), cut});
        if (r != 1) break;
    }
    sys_close(f);
    return lines;
}

struct LineCase {
    const char* name;
    std::string bytes;
    int size;
    std::vector<ReadLine> expected;
};

TEST_F(FileSystemTest, ReadLineSplitsStripsAndCuts) {
    // A buffer of 5 has room for 4 characters and the terminator. "abcd\r\n" fits uncut because
    // the CR goes with its LF, while "abcde\n" gives "abcd" with cut 1. In "abcd\rx\n" the CR does
    // not stand before the LF, so it counts as text and the line is cut. The NUL case passes its
    // length, 7, because the literal alone would end at the first NUL.
    const std::vector<LineCase> cases = {
        {"lf", "ab\ncd\n", 10, {{1, "ab", 0}, {1, "cd", 0}, {0, "", 0}}},
        {"crlf", "ab\r\ncd\r\n", 10, {{1, "ab", 0}, {1, "cd", 0}, {0, "", 0}}},
        {"mixed ends",
         "ab\r\ncd\nef\r\n",
         10,
         {{1, "ab", 0}, {1, "cd", 0}, {1, "ef", 0}, {0, "", 0}}},
        {"last line without lf", "ab\ncd", 10, {{1, "ab", 0}, {1, "cd", 0}, {0, "", 0}}},
        {"empty lines", "\n\r\nx\n", 10, {{1, "", 0}, {1, "", 0}, {1, "x", 0}, {0, "", 0}}},
        {"empty file", "", 10, {{0, "", 0}}},
        {"long line cut, rest skipped",
         "abcdefghij\nxy\n",
         5,
         {{1, "abcd", 1}, {1, "xy", 0}, {0, "", 0}}},
        {"long crlf line cut",
         "abcdefghij\r\nxy\r\n",
         5,
         {{1, "abcd", 1}, {1, "xy", 0}, {0, "", 0}}},
        {"long last line without lf",
         "ab\nabcdefghij",
         5,
         {{1, "ab", 0}, {1, "abcd", 1}, {0, "", 0}}},
        {"exact fit is not cut", "abcd\nabcd\r\n", 5, {{1, "abcd", 0}, {1, "abcd", 0}, {0, "", 0}}},
        {"one byte too many", "abcde\n", 5, {{1, "abcd", 1}, {0, "", 0}}},
        {"cr beyond the fit with no lf", "abcd\rx\n", 5, {{1, "abcd", 1}, {0, "", 0}}},
        {"lone cr inside is kept", "a\rb\n", 10, {{1, "a\rb", 0}, {0, "", 0}}},
        {"two crs before lf keep one", "a\r\r\n", 10, {{1, "a\r", 0}, {0, "", 0}}},
        {"nul bytes become blanks",
         std::string("a\0b\0\n\0\n", 7),
         10,
         {{1, "a b ", 0}, {1, " ", 0}, {0, "", 0}}},
        {"size one stores nothing", "ab\n\n", 1, {{1, "", 1}, {1, "", 0}, {0, "", 0}}},
        {"cp437 bytes pass", "\xc4\xfb\x10\n", 10, {{1, "\xc4\xfb\x10", 0}, {0, "", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("lines.txt");
        write_file_bytes(path, c.bytes);
        auto got = read_all(path, c.size);
        // An ASSERT, since the loop below uses the same index in both vectors.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            EXPECT_EQ(got[i].result, c.expected[i].result);
            EXPECT_EQ(got[i].text, c.expected[i].text);
            EXPECT_EQ(got[i].cut, c.expected[i].cut);
        }
    }
}

// The line rules of sys_read_line, byte by byte: the reference for files
// read in more than one block.
std::vector<ReadLine> split_lines(const std::string& bytes, int size) {
    std::vector<ReadLine> lines;
    // One place goes to the terminator, so size must be at least 1.
    const std::size_t room = static_cast<std::size_t>(size - 1);
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t lf = bytes.find('\n', at);
        std::string line = bytes.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
        // Without a LF the rest of the bytes is the last line, and moving to the end stops the
        // loop.
        at = lf == std::string::npos ? bytes.size() : lf + 1;
        // A CR is dropped only when a LF ended the line; one at the very end of the file stays in
        // the text.
        if (lf != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        for (char& c : line)
            if (c == '\0') c = ' ';
        // Measured after the CR is gone. With size 3, "abc\r\n" becomes "abc", exceeds the 2
        // places and is returned as "ab" with cut 1; the next line starts after the LF, so the "c"
        // is lost.
        const int cut = line.size() > room ? 1 : 0;
        if (cut) line.resize(room);
        lines.push_back({1, line, cut});
    }
    lines.push_back({0, "", 0});
    return lines;
}

// A file larger than one read block (more than 1 MiB), its lines, CRs and NUL
// bytes at random, so that line ends, a CR and its LF, and long cut lines
// fall across the ends of blocks: read line by line exactly as the rules say.
TEST_F(FileSystemTest, ReadLineAcrossReadBlocks) {
    std::string bytes;
    unsigned seed = 77u;
    // A fixed seed gives the same bytes in each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the result is 15 bits of the new seed, 0 to 32767.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    while (bytes.size() < (1u << 20) * 2 + 5000) {
        const unsigned r = next() % 100;
        // Of the 100 values of r, 8 give a LF, 6 a CR, 2 a NUL and the others a letter.
        bytes += r < 8 ? '\n' : r < 14 ? '\r' : r < 16 ? '\0' : static_cast<char>('a' + r % 26);
        // A run of 700 to 1599 letters, longer than the largest buffer used below, so that cutting
        // is tested at each size.
        if (r == 99 && next() % 8 == 0) bytes += std::string(700 + next() % 900, 'q'); // long
    }
    // The first block ends exactly between a CR and its LF, and (second
    // block) right after a CR that is not followed by a LF.
    const std::size_t block = 1u << 20;
    // Five bytes replace five, so nothing shifts: the CR lands on offset block - 1, the last byte
    // of the first block, and its LF on offset block, the first byte of the second.
    bytes.replace(block - 4, 5, "\nab\r\n");
    // Here the CR is the last byte of the second block and 'z' the first of the third, so the
    // reader must keep the CR as text once it sees what follows.
    bytes.replace(2 * block - 4, 6, "\nab\rz\n");
    const std::string path = dir.file("big.txt");
    write_file_bytes(path, bytes);
    // Size 3 cuts lines of three characters or more; 300 leaves ordinary lines whole and still
    // cuts the long runs.
    for (int size : {3, 80, 300}) {
        SCOPED_TRACE("buffer " + std::to_string(size));
        const auto expected = split_lines(bytes, size);
        SysFile* f = sys_open_read(path.c_str());
        ASSERT_NE(f, nullptr);
        std::vector<char> buf(static_cast<std::size_t>(size));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            int cut = -7;
            const int r = sys_read_line(f, buf.data(), size, &cut);
            // ASSERT stops at the first wrong line; with this many lines, one slip could otherwise
            // print a flood of failures.
            ASSERT_EQ(r, expected[i].result) << "line " << i;
            ASSERT_EQ(std::string(buf.data()), expected[i].text) << "line " << i;
            ASSERT_EQ(cut, expected[i].cut) << "line " << i;
        }
        EXPECT_EQ(sys_close(f), 1);
    }
}

// Lines and raw chunks read from one file take up where the other left off.
TEST_F(FileSystemTest, ReadChunkContinuesAfterLines) {
    const std::string path = dir.file("mixed.txt");
    // The 9000 letters make the rest much longer than one chunk of 255, so it takes many calls to
    // collect.
    write_file_bytes(path, std::string("one\r\ntwo\n") + std::string(9000, 'x') + "end");
    SysFile* f = sys_open_read(path.c_str());
    ASSERT_NE(f, nullptr);
    char line[16];
    ASSERT_EQ(sys_read_line(f, line, sizeof line, nullptr), 1);
    EXPECT_STREQ(line, "one");
    std::string rest;
    char chunk[255];
    for (int n; (n = sys_read_chunk(f, chunk, sizeof chunk)) > 0;)
        rest.append(chunk, static_cast<std::size_t>(n));
    // Starting at "two" shows that the line read took the CR and LF of "one" with it and lost
    // nothing it may have read ahead.
    EXPECT_EQ(rest, std::string("two\n") + std::string(9000, 'x') + "end");
    // After the chunks have reached the end, the line reader reports the end as well.
    EXPECT_EQ(sys_read_line(f, line, sizeof line, nullptr), 0);
    EXPECT_EQ(sys_close(f), 1);
}

TEST_F(FileSystemTest, ReadLineRejectsBadArguments) {
    const std::string path = dir.file("a.txt");
    write_file_bytes(path, "abc\n");
    SysFile* f = sys_open_read(path.c_str());
    ASSERT_NE(f, nullptr);
    char buf[8];
    EXPECT_EQ(sys_read_line(f, nullptr, 8, nullptr), -1);
    // Size 0 has no place even for the terminator; size 1 is accepted, as the "size one" case
    // above shows.
    EXPECT_EQ(sys_read_line(f, buf, 0, nullptr), -1);
    EXPECT_EQ(sys_read_line(nullptr, buf, 8, nullptr), -1);
    // Nothing was consumed by the refused calls; a null cut pointer is allowed.
    EXPECT_EQ(sys_read_line(f, buf, 8, nullptr), 1);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(sys_close(f), 1);
}

TEST_F(FileSystemTest, OpenReadOfMissingFileFails) {
    EXPECT_EQ(sys_open_read(dir.file("none.txt").c_str()), nullptr);
    // Must be asked straight after the failed open, before another call can change the error.
    EXPECT_EQ(sys_last_error(), ENOENT);
    EXPECT_EQ(sys_open_read(""), nullptr);
    // Opening for writing creates a file but no missing directories.
    EXPECT_EQ(sys_open_write(dir.file("no/such/dir.txt").c_str()), nullptr);
}

TEST_F(FileSystemTest, ChunksCopyBytesExactly) {
    // The length is given because the text holds a NUL: 10 bytes up to the LF, 3 special bytes and
    // 17 of tail make 30. The loop then adds the byte values 0 to 199.
    std::string bytes("line one\r\n\0\x0f\xff tail without end", 30);
    for (int i = 0; i < 200; ++i)
        bytes += static_cast<char>(i);
    const std::string from = dir.file("from.bin");
    const std::string to = dir.file("to.bin");
    write_file_bytes(from, bytes);
    SysFile* in = sys_open_read(from.c_str());
    SysFile* out = sys_open_write(to.c_str());
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    char buf[7];
    int n;
    int chunks = 0;
    while ((n = sys_read_chunk(in, buf, sizeof buf)) > 0) {
        EXPECT_EQ(sys_write(out, buf, static_cast<std::size_t>(n)), 1);
        ++chunks;
    }
    // The loop ends on zero or less, so this tells a plain end of file from a negative result.
    EXPECT_EQ(n, 0);
    // Rounds up: 230 bytes in chunks of 7 are 236 / 7 = 33 calls, the last one bringing 6 bytes.
    EXPECT_EQ(chunks, static_cast<int>((bytes.size() + 6) / 7));
    EXPECT_EQ(sys_close(in), 1);
    EXPECT_EQ(sys_flush_and_sync(out), 1);
    EXPECT_EQ(sys_close(out), 1);
    EXPECT_EQ(read_file_bytes(to), bytes);
}

TEST_F(FileSystemTest, WriteTruncatesAndAppendAdds) {
    const std::string path = dir.file("w.txt");
    write_file_bytes(path, "old content that is long\n");
    SysFile* f = sys_open_write(path.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(sys_write_text(f, "new\r\n"), 1);
    // Writing zero bytes is a success and adds nothing.
    EXPECT_EQ(sys_write(f, "", 0), 1);
    EXPECT_EQ(sys_close(f), 1);
    EXPECT_EQ(read_file_bytes(path), "new\r\n");

    f = sys_open_append(path.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(sys_write_text(f, "more"), 1);
    EXPECT_EQ(sys_close(f), 1);
    EXPECT_EQ(read_file_bytes(path), "new\r\nmore");
    // 5 bytes of "new\r\n" and 4 of "more".
    EXPECT_EQ(sys_file_size(path.c_str()), 9);

    // Append creates a missing file.
    const std::string fresh = dir.file("fresh.txt");
    f = sys_open_append(fresh.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(sys_write_text(f, "x"), 1);
    EXPECT_EQ(sys_close(f), 1);
    EXPECT_EQ(read_file_bytes(fresh), "x");
}

TEST_F(FileSystemTest, InjectedWriteFailureStopsAtTheCountedCall) {
    const std::string path = dir.file("inj.txt");
    SysFile* f = sys_open_write(path.c_str());
    ASSERT_NE(f, nullptr);
    // The two successful writes bring the count to 0, where it stays, so "three " and "four " both
    // fail. Only the call with -1 lets "five" through, and the file holds no trace of the refused
    // texts.
    sys_fail_writes_after(2);
    EXPECT_EQ(sys_write_text(f, "one "), 1);
    EXPECT_EQ(sys_write_text(f, "two "), 1);
    EXPECT_EQ(sys_write_text(f, "three "), -1);
    EXPECT_EQ(sys_last_error(), ENOSPC);
    EXPECT_EQ(sys_write_text(f, "four "), -1);
    sys_fail_writes_after(-1);
    EXPECT_EQ(sys_write_text(f, "five"), 1);
    EXPECT_EQ(sys_close(f), 1);
    EXPECT_EQ(read_file_bytes(path), "one two five");

    // Zero fails the very next write.
    f = sys_open_write(path.c_str());
    ASSERT_NE(f, nullptr);
    sys_fail_writes_after(0);
    EXPECT_EQ(sys_write_text(f, "x"), -1);
    sys_fail_writes_after(-1);
    EXPECT_EQ(sys_close(f), 1);
    EXPECT_EQ(read_file_bytes(path), "");
}

// The handler takes no arguments, so the test sets its answer and reads its call count through
// these globals.
int g_handler_calls = 0;
int g_handler_answer = 0;
int counting_handler() {
    ++g_handler_calls;
    // The injected fault lasts until it is cleared; without this the retried write would meet it
    // again.
    if (g_handler_answer == 1) sys_fail_writes_after(-1); // the device is back
    return g_handler_answer;
}

TEST_F(FileSystemTest, DeviceErrorsAskTheHandler) {
    const std::string path = dir.file("dev.txt");
    SysFile* f = sys_open_write(path.c_str());
    ASSERT_NE(f, nullptr);

    // No handler: the failure cancels at once.
    sys_inject_write_error(0, EIO);
    EXPECT_EQ(sys_write_text(f, "a"), -1);
    EXPECT_EQ(sys_last_error(), EIO);

    // Setting a handler returns the one before it, here none.
    EXPECT_EQ(sys_set_disk_error_handler(counting_handler), nullptr);
    g_handler_calls = 0;
    g_handler_answer = 0; // cancel
    EXPECT_EQ(sys_write_text(f, "b"), -1);
    EXPECT_EQ(g_handler_calls, 1);

    g_handler_answer = 1; // retry after the fault was cleared
    // The fault set above is still in force: the first try fails, the handler clears it and
    // answers 1, and the write is tried again and succeeds.
    EXPECT_EQ(sys_write_text(f, "c"), 1);
    EXPECT_EQ(g_handler_calls, 2);

    // An ordinary failure never reaches the handler.
    sys_inject_write_error(0, ENOSPC);
    // The handler would still answer 1 here, so the unchanged call count shows that it was not
    // asked at all.
    EXPECT_EQ(sys_write_text(f, "d"), -1);
    EXPECT_EQ(g_handler_calls, 2);
    sys_fail_writes_after(-1);

    EXPECT_EQ(sys_set_disk_error_handler(nullptr), counting_handler);
    EXPECT_EQ(sys_close(f), 1);
    // Only the retried write reached the file; "a", "b" and "d" left nothing.
    EXPECT_EQ(read_file_bytes(path), "c");
}

TEST_F(FileSystemTest, DeviceErrorClassification) {
    // A full disk (ENOSPC), a missing file and a refused permission do not count as device errors,
    // and neither does 0, no error. The handler is asked only about the first kind, as
    // DeviceErrorsAskTheHandler shows.
    struct {
        int err;
        int device;
    } cases[] = {{EIO, 1},    {ENXIO, 1},  {ENOMEDIUM, 1}, {ETIMEDOUT, 1},
                 {ENOENT, 0}, {EACCES, 0}, {ENOSPC, 0},    {0, 0}};
    for (auto c : cases)
        EXPECT_EQ(sys_is_device_error(c.err), c.device) << c.err;
}

TEST_F(FileSystemTest, RenameReplacesTheTarget) {
    const std::string a = dir.file("new.tmp");
    const std::string b = dir.file("class.tly");
    write_file_bytes(a, "new");
    write_file_bytes(b, "old");
    // The target exists already and is replaced in one call, with no need to remove it first.
    EXPECT_EQ(sys_rename(a.c_str(), b.c_str()), 1);
    EXPECT_EQ(read_file_bytes(b), "new");
    EXPECT_EQ(sys_exists(a.c_str()), 0);
    // A missing source fails and leaves the target alone.
    EXPECT_EQ(sys_rename(a.c_str(), b.c_str()), -1);
    EXPECT_EQ(sys_last_error(), ENOENT);
    EXPECT_EQ(read_file_bytes(b), "new");
}

TEST_F(FileSystemTest, RemoveExistsAndDirectoryTests) {
    const std::string f = dir.file("f.txt");
    write_file_bytes(f, "1234");
    EXPECT_EQ(sys_exists(f.c_str()), 1);
    EXPECT_EQ(sys_exists(dir.path.c_str()), 1);
    EXPECT_EQ(sys_is_directory(dir.path.c_str()), 1);
    EXPECT_EQ(sys_is_directory(f.c_str()), 0);
    EXPECT_EQ(sys_file_size(f.c_str()), 4);
    EXPECT_EQ(sys_writable(f.c_str()), 1);
    EXPECT_EQ(sys_remove(f.c_str()), 1);
    EXPECT_EQ(sys_exists(f.c_str()), 0);
    EXPECT_EQ(sys_is_directory(f.c_str()), 0);
    // The yes/no questions answer 0 for a missing file, but the size must be -1, as 0 is the size
    // of an empty file.
    EXPECT_EQ(sys_file_size(f.c_str()), -1);
    EXPECT_EQ(sys_writable(f.c_str()), 0);
    EXPECT_EQ(sys_remove(f.c_str()), -1);
    EXPECT_EQ(sys_exists(nullptr), 0);
}

TEST_F(FileSystemTest, ReadOnlyFileIsNotWritable) {
    // Permission bits do not hold back the superuser, so the checks below would fail for that
    // user.
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const std::string f = dir.file("ro.txt");
    write_file_bytes(f, "x");
    ASSERT_EQ(chmod(f.c_str(), 0444), 0);
    EXPECT_EQ(sys_writable(f.c_str()), 0);
    EXPECT_EQ(sys_open_write(f.c_str()), nullptr);
    EXPECT_EQ(sys_last_error(), EACCES);
}

TEST_F(FileSystemTest, CurrentDirectoryRoundTrip) {
    char before[4096];
    ASSERT_EQ(sys_get_cwd(before, sizeof before), 1);
    // The current directory belongs to the whole process, so the test must go back before the
    // temporary directory is removed and other tests run.
    ASSERT_EQ(sys_chdir(dir.path.c_str()), 1);
    char now[4096];
    EXPECT_EQ(sys_get_cwd(now, sizeof now), 1);
    char real[4096];
    // The system reports the current directory with links resolved, and /tmp may itself be a link,
    // so the comparison needs the resolved path.
    ASSERT_NE(realpath(dir.path.c_str(), real), nullptr);
    EXPECT_STREQ(now, real);
    char tiny[3];
    // Three places cannot hold the path; the call must fail rather than return a shortened one.
    EXPECT_EQ(sys_get_cwd(tiny, sizeof tiny), -1);
    EXPECT_EQ(sys_chdir(dir.file("missing").c_str()), -1);
    EXPECT_EQ(sys_chdir(before), 1);
    EXPECT_EQ(sys_get_cwd(now, sizeof now), 1);
    EXPECT_STREQ(now, before);
}

TEST_F(FileSystemTest, DirectoryListingIsSortedWithParentFirst) {
    write_file_bytes(dir.file("b.tly"), "");
    write_file_bytes(dir.file("A.TLY"), "");
    write_file_bytes(dir.file("notes.tln"), "");
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("-dash").c_str(), 0755), 0);
    // Links are listed by what they lead to: "link" counts as a directory, "file-link" does not,
    // and "gone", whose target is missing, is still listed, as a non-directory.
    ASSERT_EQ(symlink("sub", dir.file("link").c_str()), 0);
    ASSERT_EQ(symlink("b.tly", dir.file("file-link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.file("gone").c_str()), 0);

    std::vector<SysDirEntry> entries(3); // replaced, not appended to
    ASSERT_EQ(sys_list_directory(dir.path.c_str(), &entries), 1);
    std::vector<std::pair<std::string, int>> got;
    for (const auto& e : entries)
        got.emplace_back(e.name, e.is_directory);
    // Names go by byte value, so capitals come before small letters. '-' (0x2d) sorts before '.'
    // (0x2e), so "-dash" would precede ".." in a plain sort; the parent has to be put first
    // separately.
    const std::vector<std::pair<std::string, int>> want = {
        {"..", 1},   {"-dash", 1},     {"A.TLY", 0}, {"b.tly", 0}, {"file-link", 0},
        {"gone", 0}, {"link", 1}, {"notes.tln", 0}, {"sub", 1}};
    EXPECT_EQ(got, want);

    // The root has no parent to go up to, so its listing carries no ".." entry.
    ASSERT_EQ(sys_list_directory("/", &entries), 1);
    ASSERT_FALSE(entries.empty());
    for (const auto& e : entries) {
        EXPECT_STRNE(e.name, "..");
        EXPECT_STRNE(e.name, ".");
    }
    EXPECT_EQ(sys_list_directory(dir.file("missing").c_str(), &entries), -1);
}

TEST_F(FileSystemTest, PatternsIgnoreCase) {
    // The pattern must cover the whole name: "a.tlyx" has a letter too many, and "tly" lacks the
    // dot that "*.tly" asks for.
    struct {
        const char* name;
        const char* pattern;
        int match;
    } cases[] = {{"class.tly", "*.tly", 1}, {"CLASS.TLY", "*.tly", 1}, {"a.Tly", "*.TLY", 1},
                 {"a.tlyx", "*.tly", 0},    {"tly", "*.tly", 0},       {"x.tln", "*.tly", 0},
                 {"TLY.PDF", "tly.pdf", 1}};
    for (auto c : cases)
        EXPECT_EQ(sys_name_matches(c.name, c.pattern), c.match) << c.name;
}

TEST_F(FileSystemTest, CaseInsensitiveLookupFindsExistingSpelling) {
    write_file_bytes(dir.file("Class.TLY"), "");
    // Needs a file system that tells case apart, since this file and EXACT.TLN must exist side by
    // side. For "Exact.tln", which matches neither exactly, 'E' (0x45) comes before 'e' (0x65), so
    // EXACT.TLN is the answer.
    write_file_bytes(dir.file("exact.tln"), "");
    write_file_bytes(dir.file("EXACT.TLN"), "");
    char out[512];

    struct {
        std::string asked;
        int result;
        std::string found;
    } cases[] = {
        {dir.file("class.tly"), 1, dir.file("Class.TLY")},
        {dir.file("CLASS.tly"), 1, dir.file("Class.TLY")},
        {dir.file("Class.TLY"), 1, dir.file("Class.TLY")},
        {dir.file("exact.tln"), 1, dir.file("exact.tln")}, // exact spelling preferred
        {dir.file("Exact.tln"), 1, dir.file("EXACT.TLN")}, // first in byte order
        {dir.file("class.bkh"), 0, dir.file("class.bkh")}, // new files keep their spelling
        {dir.path + "/NOPE/class.tly", 0, dir.path + "/NOPE/class.tly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(sys_find_case_insensitive(c.asked.c_str(), out, sizeof out), c.result);
        EXPECT_EQ(std::string(out), c.found);
    }

    // The directory part is taken as given, not folded.
    std::string upper_dir = dir.path;
    for (char& ch : upper_dir)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    const std::string asked = upper_dir + "/class.tly";
    EXPECT_EQ(sys_find_case_insensitive(asked.c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), asked);

    // A bare name is looked up in the current directory.
    char before[4096];
    ASSERT_EQ(sys_get_cwd(before, sizeof before), 1);
    ASSERT_EQ(sys_chdir(dir.path.c_str()), 1);
    EXPECT_EQ(sys_find_case_insensitive("CLASS.tly", out, sizeof out), 1);
    // The answer has the form of the question: a bare name brings back a bare name, with no
    // directory in front.
    EXPECT_STREQ(out, "Class.TLY");
    ASSERT_EQ(sys_chdir(before), 1);

    // The result must fit.
    char small[8];
    EXPECT_EQ(sys_find_case_insensitive(dir.file("class.tly").c_str(), small, sizeof small), -1);
    // On failure the buffer is left empty, so no part of a path can be taken for a result.
    EXPECT_STREQ(small, "");
}

// Uses lstat, so a link would be judged itself and not its target. The mask drops the file type
// and keeps the permission, set-id and sticky bits; 0 also stands for a failed lstat.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

TEST_F(FileSystemTest, NewFileBesideHasAnUnguessableNameAndTheOwnersPermissions) {
    const std::string target = dir.file("class.tly");
    write_file_bytes(target, "old");
    // chmod is not subject to the umask, so the target has exactly 0640, whatever the umask of the
    // test run.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    std::string a, b;
    SysFile* fa = sys_create_beside(target.c_str(), target.c_str(), &a);
    SysFile* fb = sys_create_beside(target.c_str(), target.c_str(), &b);
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    EXPECT_NE(a, b);
    for (const std::string& t : {a, b}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(t.rfind(dir.file(".class.tly."), 0), 0u) << "in the gradebook's directory";
        // After the prefix come 16 characters that differ from file to file and the 4 of ".tmp".
        EXPECT_EQ(t.size(), dir.file(".class.tly.").size() + 16 + 4);
        EXPECT_EQ(t.find(std::to_string(getpid())), std::string::npos);
        EXPECT_EQ(mode_of(t), 0640u);
    }
    EXPECT_EQ(sys_close(fa), 1);
    EXPECT_EQ(sys_close(fb), 1);

    // A new class (nothing to take the permissions from): the umask.
    const mode_t old_mask = umask(027);
    std::string c;
    SysFile* fc = sys_create_beside(dir.file("new.tly").c_str(), dir.file("new.tly").c_str(), &c);
    // The umask is process-wide, so it is put back before an ASSERT can leave the test.
    umask(old_mask);
    ASSERT_NE(fc, nullptr);
    EXPECT_EQ(mode_of(c), 0640u);
    sys_close(fc);
}

TEST_F(FileSystemTest, CreatingANewFileNeverFollowsALinkPlantedAtItsName) {
    const std::string victim = dir.file("victim.txt");
    write_file_bytes(victim, "precious");
    const std::string name = dir.file("period3.TLN");
    ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
    // The name is taken, even if only by a link, so creation must fail; following the link would
    // have put the victim's content at risk.
    EXPECT_EQ(sys_create_new(name.c_str(), nullptr), nullptr);
    EXPECT_EQ(read_file_bytes(victim), "precious");
    // A dangling link as well.
    const std::string dangling = dir.file("dangling.tly");
    ASSERT_EQ(symlink(dir.file("made-through-link").c_str(), dangling.c_str()), 0);
    EXPECT_EQ(sys_create_new(dangling.c_str(), nullptr), nullptr);
    // The target did not exist before, so finding it now would mean that the link had been
    // followed.
    EXPECT_FALSE(file_exists(dir.file("made-through-link")));
}

TEST_F(FileSystemTest, OnlyRegularFilesAreOpenedForReadingAndNothingBlocks) {
    const std::string fifo = dir.file("fifo.tly");
    // A plain open for reading waits for a writer, so a wrong open would hang this test rather
    // than fail it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(sys_open_read(fifo.c_str()), nullptr) << "a FIFO with no writer would block";
    const std::string zero = dir.file("zero.tly");
    // /dev/zero delivers NUL bytes without end, so reading it to the end would never finish. The
    // link shows that the kind of the target decides, not that of the name.
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    EXPECT_EQ(sys_open_read(zero.c_str()), nullptr);
    EXPECT_EQ(sys_open_read(dir.path.c_str()), nullptr);
    EXPECT_EQ(sys_open_in_place(fifo.c_str()), nullptr);
    int lock = -1, holder = 0;
    EXPECT_EQ(sys_lock_file(fifo.c_str(), &lock, &holder), -1);
    // A link to a regular file is followed.
    write_file_bytes(dir.file("real.tly"), "x\n");
    ASSERT_EQ(symlink(dir.file("real.tly").c_str(), dir.file("link.tly").c_str()), 0);
    SysFile* f = sys_open_read(dir.file("link.tly").c_str());
    ASSERT_NE(f, nullptr);
    sys_close(f);
}

TEST_F(FileSystemTest, LeftoversOfAKilledSaveAreRemovedButNotOneBeingWritten) {
    const std::string target = dir.file("class.tly");
    write_file_bytes(target, "old");
    std::string held;
    SysFile* writing = sys_create_beside(target.c_str(), target.c_str(), &held);
    ASSERT_NE(writing, nullptr);
    // The form of a temporary name: a dot, the target's name, 16 hexadecimal digits and ".tmp".
    // The look-alike below differs only in its last digit, X, which is not hexadecimal, and so
    // must survive.
    const std::string stale = dir.file(".class.tly.0123456789abcdef.tmp");
    write_file_bytes(stale, "half a save");
    const std::string other = dir.file(".other.tly.0123456789abcdef.tmp");
    write_file_bytes(other, "another class");
    const std::string look_alike = dir.file(".class.tly.0123456789abcdeX.tmp");
    write_file_bytes(look_alike, "not ours");
    EXPECT_EQ(sys_remove_stale_temps(target.c_str()), 1);
    EXPECT_FALSE(file_exists(stale));
    EXPECT_TRUE(file_exists(held)) << "a save in progress holds its file";
    EXPECT_TRUE(file_exists(other));
    EXPECT_TRUE(file_exists(look_alike));
    sys_close(writing);
    // Closing the file ended the hold on it, so the same sweep that spared it before now removes
    // it.
    EXPECT_EQ(sys_remove_stale_temps(target.c_str()), 1);
    EXPECT_FALSE(file_exists(held));
}

TEST_F(FileSystemTest, ALockedFileNamesItsHolder) {
    const std::string path = dir.file("class.tly");
    write_file_bytes(path, "x");
    int first = -1, holder = -7;
    ASSERT_EQ(sys_lock_file(path.c_str(), &first, &holder), 1);
    EXPECT_GE(first, 0);
    int second = -1;
    // The lock is refused even to the process that holds it, so one process can play both sides
    // here. The second handle stays -1, and holder receives the process id of the first.
    EXPECT_EQ(sys_lock_file(path.c_str(), &second, &holder), 0);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(holder, getpid());
    const std::string who = sys_process_owner_text(holder);
    EXPECT_NE(who.find("(process " + std::to_string(getpid()) + ")"), std::string::npos) << who;
    // Process id 0 stands for an unknown holder and gets a general text without a number.
    EXPECT_EQ(sys_process_owner_text(0), "another program");
    sys_unlock(first);
    EXPECT_EQ(sys_lock_file(path.c_str(), &second, &holder), 1);
    sys_unlock(second);
}

int g_sync_handler_calls = 0;
// Answers 1 without clearing a fault, and counts the calls so that the test can show when it is
// asked.
int answer_retry() {
    ++g_sync_handler_calls;
    return 1;
}

// After a failed fsync Linux may mark the unwritten pages as clean, so a second fsync can succeed
// although the data never reached the disk. A retry in place would therefore prove nothing; the
// whole file has to be written again.
TEST_F(FileSystemTest, AFailedSyncIsNeverRetriedInPlace) {
    sys_set_disk_error_handler(answer_retry);
    g_sync_handler_calls = 0;
    std::string temp;
    SysFile* f = sys_create_beside(dir.file("a.tly").c_str(), nullptr, &temp);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(sys_write_text(f, "data"), 1);
    // One failure only: it is used up by the next sync, so the last sync in this test succeeds.
    sys_inject_sync_error(1, EIO);
    EXPECT_EQ(sys_flush_and_sync(f), -1);
    EXPECT_EQ(sys_last_error(), EIO);
    EXPECT_EQ(g_sync_handler_calls, 0) << "the caller decides to write the whole file again";
    EXPECT_EQ(sys_ask_retry(EIO), 1);
    // ENOSPC is no device error, so the answer is 0 without asking; the count of 1 below comes
    // from the EIO question alone.
    EXPECT_EQ(sys_ask_retry(ENOSPC), 0);
    EXPECT_EQ(g_sync_handler_calls, 1);
    EXPECT_EQ(sys_flush_and_sync(f), 1);
    sys_close(f);
}

TEST_F(FileSystemTest, PathsResolveThroughLinksWhole) {
    // The 120-character name makes the resolved path long, so a result cut short would not match.
    const std::string deep = dir.file(std::string(120, 'd'));
    std::filesystem::create_directory(deep);
    write_file_bytes(deep + "/real.tly", "x");
    ASSERT_EQ(symlink((deep + "/real.tly").c_str(), dir.file("link.tly").c_str()), 0);
    std::string out;
    ASSERT_EQ(sys_resolve_path(dir.file("link.tly").c_str(), &out), 1);
    // Compared with the canonical path because the temporary directory may itself lie behind a
    // link.
    EXPECT_EQ(out, std::filesystem::canonical(deep + "/real.tly").string());
    // The last part may be missing, as for a file about to be created: its directory is resolved
    // and the name added. A missing directory, tested last, is a failure.
    ASSERT_EQ(sys_resolve_path((deep + "/new.tly").c_str(), &out), 1);
    EXPECT_EQ(out, std::filesystem::canonical(deep).string() + "/new.tly");
    EXPECT_EQ(sys_resolve_path(dir.file("no/such/new.tly").c_str(), &out), -1);
}

TEST_F(FileSystemTest, PipeWritesReachTheCommand) {
    const std::string out = dir.file("piped.txt");
    const std::string command = "cat > '" + out + "'";
    SysFile* p = sys_open_pipe_write(command.c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sys_write_text(p, "to the printer\r\n\f"), 1);
    // A pipe cannot be synced to a disk (fsync refuses it), yet the call must report success once
    // the data is flushed.
    EXPECT_EQ(sys_flush_and_sync(p), 1);
    EXPECT_EQ(sys_close(p), 1);
    // The file can be read at once only because closing the pipe waits for the command to end.
    EXPECT_EQ(read_file_bytes(out), "to the printer\r\n\f");

    // A command that fails is reported when the pipe is closed.
    p = sys_open_pipe_write("cat > /dev/null; exit 3");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sys_close(p), -1);
}

} // namespace
