// Replacing a small file through a new one beside it, reading small files,
// and telling whether two names are the same file.
#include "system/small_files.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

TEST(SmallFiles, ReplaceKeepsThePermissionsAndLeavesNoTemporaryFile) {
    TempDir dir;
    std::string path = dir.file("TLY.PDF");
    write_file_bytes(path, "old");
    // Mode 0604 is unlikely to be a new file's default, so finding it again below shows that the
    // old file's permissions were carried over.
    chmod(path.c_str(), 0604);
    EXPECT_EQ(sys_replace_file(path.c_str(), "0 0 0 0 1 -1 "), 1);
    EXPECT_EQ(read_file_bytes(path), "0 0 0 0 1 -1 ");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    int entries = 0;
    // The iterator skips . and .. but gives other names with a leading dot, so a leftover
    // .TLY.PDF.*.tmp would make the count 2.
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(SmallFiles, ReplaceFailsOverADirectoryAndInAMissingDirectory) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("TLY.PDF"));
    EXPECT_EQ(sys_replace_file(dir.file("TLY.PDF").c_str(), "x"), -1);
    EXPECT_EQ(sys_replace_file(dir.file("none/TLY.PDF").c_str(), "x"), -1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("TLY.PDF")));
}

TEST(SmallFiles, ReadRefusesAFifoWithoutWaitingAndReadsAFile) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::string text;
    // Opening a FIFO for reading normally blocks until a writer comes. None does here, so a call
    // that waited would hang the test.
    EXPECT_EQ(sys_read_small_file(dir.file("fifo").c_str(), &text, 100), -1);
    write_file_bytes(dir.file("f"), "1 2 3");
    EXPECT_EQ(sys_read_small_file(dir.file("f").c_str(), &text, 100), 1);
    EXPECT_EQ(text, "1 2 3");
    // A file over the limit fails as a whole instead of being cut: five bytes against a limit of
    // 2.
    EXPECT_EQ(sys_read_small_file(dir.file("f").c_str(), &text, 2), -1);
}

TEST(SmallFiles, SameFileByIdentityOrByNameWithoutRegardToCase) {
    TempDir dir;
    write_file_bytes(dir.file("class.tly"), "x");
    std::string other = dir.path + "/./class.tly";
    EXPECT_EQ(sys_same_file(dir.file("class.tly").c_str(), other.c_str()), 1);
    // Neither name exists, so there is no identity to compare and the spelling decides, with case
    // ignored.
    EXPECT_EQ(sys_same_file(dir.file("class.bkh").c_str(), dir.file("CLASS.BKH").c_str()), 1);
    EXPECT_EQ(sys_same_file(dir.file("class.tly").c_str(), dir.file("class.txt").c_str()), 0);
    write_file_bytes(dir.file("b.tly"), "x");
    // Equal contents do not make two files the same.
    EXPECT_EQ(sys_same_file(dir.file("class.tly").c_str(), dir.file("b.tly").c_str()), 0);
}

} // namespace

namespace {

TEST(SmallFiles, ReplaceRemovesWhatAKilledReplaceLeftUnlessItIsHeld) {
    TempDir dir;
    const std::string path = dir.file("TLY.PDF");
    write_file_bytes(path, "old");
    const std::string stale = dir.file(".TLY.PDF.0123456789abcdef.tmp");
    const std::string held = dir.file(".TLY.PDF.00112233445566ff.tmp");
    // The same pattern for another target, which replacing TLY.PDF must leave alone.
    const std::string other = dir.file(".OTHER.PDF.0123456789abcdef.tmp");
    for (const std::string& p : {stale, held, other})
        write_file_bytes(p, "half");
    const int fd = open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A flock belongs to the open file description, so it also counts against a separate open of
    // the file within this process. It has to last until the checks are done, as closing fd
    // releases it.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_EQ(sys_replace_file(path.c_str(), "new"), 1);
    EXPECT_EQ(read_file_bytes(path), "new");
    EXPECT_FALSE(file_exists(stale));
    EXPECT_TRUE(file_exists(held));
    EXPECT_TRUE(file_exists(other));
    close(fd);
}

} // namespace
