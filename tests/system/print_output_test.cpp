// Opening a print file: only a regular file, new or existing, is one; what
// else stands at the name is refused at once and left as it was. And the
// start of a file of any size.
#include "system/file_system.h"
#include "system/small_files.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

TEST(PrintOutput, ARegularFileIsOpenedNewEmptiedOrAppendedTo) {
    struct Case {
        const char* old; // null: no file
        int append;
        const char* want;
    } cases[] = {
        {nullptr, 0, "new"}, {nullptr, 1, "new"}, {"old\n", 0, "new"}, {"old\n", 1, "old\nnew"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.old ? k.old : "(none)") + std::to_string(k.append));
        TempDir dir;
        const std::string path = dir.file("out.prn");
        if (k.old) write_file_bytes(path, k.old);
        SysFile* f = sys_open_regular_output(path.c_str(), k.append);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(sys_write(f, "new", 3), 1);
        EXPECT_EQ(sys_close(f), 1);
        EXPECT_EQ(read_file_bytes(path), k.want);
    }
}

TEST(PrintOutput, AFifoADirectoryOrADeviceIsRefusedAtOnce) {
    TempDir dir;
    const std::string fifo = dir.file("pipe.prn");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder"));
    for (int append : {0, 1}) {
        SCOPED_TRACE(append);
        // Nobody reads the FIFO: it must not hold the program.
        EXPECT_EQ(sys_open_regular_output(fifo.c_str(), append), nullptr);
        // A reader there: still no print file.
        int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        EXPECT_EQ(sys_open_regular_output(fifo.c_str(), append), nullptr);
        close(reader);
        EXPECT_EQ(sys_open_regular_output(dir.file("folder").c_str(), append), nullptr);
        EXPECT_EQ(sys_open_regular_output("/dev/null", append), nullptr);
        EXPECT_EQ(sys_last_error(), EINVAL);
    }
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(PrintOutput, TheStartOfAFileOfAnySizeIsRead) {
    TempDir dir;
    const std::string path = dir.file("TLY.PDF");
    const std::string big = "1 0 0 0 1 -1 " + std::string(10000, ' ');
    write_file_bytes(path, big);
    std::string got;
    EXPECT_EQ(sys_read_file_start(path.c_str(), &got, 20), 1);
    EXPECT_EQ(got, big.substr(0, 20));
    EXPECT_EQ(sys_read_file_start(path.c_str(), &got, 1 << 20), 1);
    EXPECT_EQ(got, big);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_EQ(sys_read_file_start(dir.file("fifo").c_str(), &got, 20), -1);
    EXPECT_EQ(sys_read_file_start(dir.file("none").c_str(), &got, 20), -1);
}

} // namespace
