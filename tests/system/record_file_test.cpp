#include "system/record_file.h"

#include "support/disk_faults.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class RecordFileTest : public ::testing::Test {
  protected:
    void TearDown() override { sys_fail_writes_after(-1); }
    TempDir dir;
};

TEST_F(RecordFileTest, MadeNewWithTheModeOfItsFileAppendedReadAndCut) {
    const std::string like = dir.file("class.tly");
    write_file_bytes(like, "x");
    ASSERT_EQ(chmod(like.c_str(), 0604), 0);
    const std::string path = dir.file("class.TLJ");
    int err = -1;
    SysRecordFile* f = sys_record_create(path.c_str(), like.c_str(), &err);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(err, 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    ASSERT_EQ(sys_record_append(f, "abc", 3), 1);
    // On the disk's way at once: another reader sees it before any sync.
    EXPECT_EQ(read_file_bytes(path), "abc");
    ASSERT_EQ(sys_record_append(f, "defg", 4), 1);
    EXPECT_EQ(sys_record_sync(f), 1);
    std::string all;
    ASSERT_EQ(sys_record_read_all(f, &all), 1);
    EXPECT_EQ(all, "abcdefg");
    ASSERT_EQ(sys_record_truncate(f, 2), 1);
    ASSERT_EQ(sys_record_append(f, "Z", 1), 1);
    EXPECT_EQ(read_file_bytes(path), "abZ") << "appended after the cut";
    sys_fail_writes_after(0);
    EXPECT_EQ(sys_record_append(f, "Q", 1), -1);
    sys_fail_writes_after(-1);
    EXPECT_EQ(read_file_bytes(path), "abZ");
    sys_record_close(f);
}

// Whatever stands at the name, nothing is made through it.
TEST_F(RecordFileTest, NeverMadeOverOrThroughWhatStandsAtTheName) {
    const std::string target = dir.file("target");
    write_file_bytes(target, "keep");
    const std::string link = dir.file("link.TLJ");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const std::string dangling = dir.file("dangling.TLJ");
    ASSERT_EQ(symlink(dir.file("nothing").c_str(), dangling.c_str()), 0);
    for (const std::string& path : {target, link, dangling}) {
        int err = 0;
        EXPECT_EQ(sys_record_create(path.c_str(), nullptr, &err), nullptr) << path;
        EXPECT_EQ(err, EEXIST) << path;
    }
    EXPECT_EQ(read_file_bytes(target), "keep");
    EXPECT_FALSE(file_exists(dir.file("nothing")));
}

struct Standing {
    const char* what;
    std::function<void(const std::string& path, const std::string& target)> make;
    SysFileCheck check;
};

void PrintTo(const Standing& s, std::ostream* os) {
    *os << s.what;
}

class RecordFileOpen : public RecordFileTest, public ::testing::WithParamInterface<Standing> {};

TEST_P(RecordFileOpen, OpensOnlyARegularFileOfThisUser) {
    if (GetParam().check == SysFileCheck::other_owner && geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user";
    const std::string target = dir.file("target");
    write_file_bytes(target, "journal");
    const std::string path = dir.file("class.TLJ");
    GetParam().make(path, target);
    SysRecordFile* f = reinterpret_cast<SysRecordFile*>(&dir);
    EXPECT_EQ(sys_record_open(path.c_str(), &f), GetParam().check);
    if (GetParam().check == SysFileCheck::ok) {
        ASSERT_NE(f, nullptr);
        std::string all;
        EXPECT_EQ(sys_record_read_all(f, &all), 1);
        EXPECT_EQ(all, "journal");
        sys_record_close(f);
    } else {
        EXPECT_EQ(f, nullptr);
    }
    EXPECT_EQ(read_file_bytes(target), "journal");
}

const Standing kStanding[] = {
    {"regular file",
     [](const std::string& p, const std::string& t) { write_file_bytes(p, read_file_bytes(t)); },
     SysFileCheck::ok},
    {"nothing", [](const std::string&, const std::string&) {}, SysFileCheck::missing},
    {"link", [](const std::string& p, const std::string& t) { ASSERT_EQ(symlink(t.c_str(), p.c_str()), 0); },
     SysFileCheck::link},
    {"FIFO", [](const std::string& p, const std::string&) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
     SysFileCheck::not_regular},
    {"directory", [](const std::string& p, const std::string&) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); },
     SysFileCheck::not_regular},
    {"another user's file",
     [](const std::string& p, const std::string& t) {
         write_file_bytes(p, read_file_bytes(t));
         ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
     },
     SysFileCheck::other_owner},
};

INSTANTIATE_TEST_SUITE_P(WhatStands, RecordFileOpen, ::testing::ValuesIn(kStanding));

TEST_F(RecordFileTest, RenamedOnlyToAnUnusedNameAndALinkItself) {
    const std::string from = dir.file("a");
    const std::string taken = dir.file("b");
    const std::string free_name = dir.file("c");
    write_file_bytes(from, "A");
    write_file_bytes(taken, "B");
    EXPECT_EQ(sys_rename_unused(from.c_str(), taken.c_str()), 0);
    EXPECT_EQ(read_file_bytes(taken), "B");
    EXPECT_EQ(read_file_bytes(from), "A");
    EXPECT_EQ(sys_rename_unused(from.c_str(), free_name.c_str()), 1);
    EXPECT_FALSE(file_exists(from));
    EXPECT_EQ(read_file_bytes(free_name), "A");

    const std::string link = dir.file("link");
    ASSERT_EQ(symlink(taken.c_str(), link.c_str()), 0);
    const std::string moved = dir.file("moved");
    EXPECT_EQ(sys_rename_unused(link.c_str(), moved.c_str()), 1);
    struct stat st;
    ASSERT_EQ(lstat(moved.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file_bytes(taken), "B");
    EXPECT_EQ(sys_rename_unused(dir.file("none").c_str(), dir.file("d").c_str()), -1);
}

} // namespace
