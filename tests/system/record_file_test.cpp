/*
 * Drives a file of appended records through its sys_record_ calls and compares what a second
 * reader finds at the path with the bytes appended so far. While the file is open, zero bytes may
 * follow the records, so checks made then trim them or allow for them; after a close or a cut the
 * raw bytes must be the records alone. A record goes in by a single append, or by asking for room,
 * filling it and committing. The later tests put other things at the name and check what creating,
 * opening and renaming answer and leave untouched.
 */
#include "system/record_file.h"

#include "support/disk_faults.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file's bytes without the zero bytes kept after the records while it is
// open (the records written here end in none).
std::string records_of(const std::string& path) {
    // Trailing zeros go, so "abc" followed by zeros gives "abc"; an empty file or one of zeros
    // alone gives an empty string. A record that ended in a zero byte would come back short, hence
    // the rule above.
    std::string bytes = read_file_bytes(path);
    const std::size_t last = bytes.find_last_not_of('\0');
    bytes.resize(last == std::string::npos ? 0 : last + 1);
    return bytes;
}

class RecordFileTest : public ::testing::Test {
  protected:
    // The write fault is set by a free function, not on one file, and a failed ASSERT leaves a
    // test before its own reset. Lifting it here keeps it out of the next test.
    void TearDown() override { sys_fail_writes_after(-1); }
    TempDir dir;
};

TEST_F(RecordFileTest, MadeNewWithTheModeOfItsFileAppendedReadAndCut) {
    const std::string like = dir.file("class.tly");
    write_file_bytes(like, "x");
    // A mode that differs from the usual 0644 or 0600, so that finding it on the new file shows it
    // was taken from class.tly.
    ASSERT_EQ(chmod(like.c_str(), 0604), 0);
    const std::string path = dir.file("class.TLJ");
    // Starts at a value that is not success, so the 0 below must have been stored by the call.
    int err = -1;
    SysRecordFile* f = sys_record_create(path.c_str(), like.c_str(), &err);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(err, 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    ASSERT_EQ(sys_record_append(f, "abc", 3), 1);
    // On the disk's way at once: another reader sees it before any sync,
    // followed by the zero bytes of the room kept for the next records.
    EXPECT_EQ(records_of(path), "abc");
    ASSERT_EQ(sys_record_append(f, "defg", 4), 1);
    EXPECT_EQ(records_of(path), "abcdefg") << "copied into the room";
    EXPECT_EQ(sys_record_sync(f), 1);
    std::string all;
    ASSERT_EQ(sys_record_read_all(f, &all), 1);
    EXPECT_EQ(all, "abcdefg") << "the records alone, not the room";
    ASSERT_EQ(sys_record_truncate(f, 2), 1);
    // Read raw, without records_of: the cut takes the room away with the records, leaving exactly
    // two bytes.
    EXPECT_EQ(read_file_bytes(path), "ab");
    ASSERT_EQ(sys_record_append(f, "Z", 1), 1);
    EXPECT_EQ(records_of(path), "abZ") << "appended after the cut";
    sys_fail_writes_after(0);
    EXPECT_EQ(sys_record_append(f, "Q", 1), -1);
    sys_fail_writes_after(-1);
    // The failed append must leave no part of its record behind.
    EXPECT_EQ(records_of(path), "abZ");
    sys_record_close(f);
    EXPECT_EQ(read_file_bytes(path), "abZ") << "closed, the records alone";
}

// Records of every size, past the room made at a time and past a record
// larger than it: each one is there for another reader as soon as it is
// appended, in order (synced between them or not), and the file closed
// holds them alone. Opened again, the records go on after the last.
TEST_F(RecordFileTest, EveryRecordIsThereAtOnceAcrossTheRoomMadeForThem) {
    const std::string path = dir.file("class.TLJ");
    SysRecordFile* f = sys_record_create(path.c_str(), nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    std::string expected;
    // One byte below, at and above 4096, then records far larger, with small ones after them. The
    // odd sizes are synced in the loop, the even ones are not, so both ways alternate.
    const std::size_t sizes[] = {1, 104, 4095, 4096, 4097, 60000, 200000, 7, 104, 300000, 3};
    char fill = 'a';
    for (std::size_t n : sizes) {
        const std::string record(n, fill);
        // Each record has its own letter, so one that is misplaced or overwritten shows. No letter
        // is a zero byte, which lets the check below take the first nonzero byte past the records
        // as an error.
        fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
        ASSERT_EQ(sys_record_append(f, record.data(), record.size()), 1) << n;
        expected += record;
        const std::string seen = read_file_bytes(path);
        // Must come first: a search that starts past the end of a short file finds nothing and
        // would pass.
        ASSERT_GE(seen.size(), expected.size()) << n;
        EXPECT_EQ(seen.substr(0, expected.size()), expected) << n;
        EXPECT_EQ(seen.find_first_not_of('\0', expected.size()), std::string::npos)
            << "zero bytes after the records, " << n;
        // Synced between records too: the pages written back take the next
        // records as before.
        if (n % 2 == 1) {
            EXPECT_EQ(sys_record_sync(f), 1) << n;
        }
    }
    EXPECT_EQ(sys_record_sync(f), 1);
    sys_record_close(f);
    EXPECT_EQ(read_file_bytes(path), expected);

    SysRecordFile* again = nullptr;
    ASSERT_EQ(sys_record_open(path.c_str(), &again), SysFileCheck::ok);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(sys_record_append(again, "0123456789", 10), 1);
        expected += "0123456789";
    }
    EXPECT_EQ(records_of(path), expected);
    sys_record_close(again);
    EXPECT_EQ(read_file_bytes(path), expected);
}

// A record made in the room where it goes: no record until it is
// committed, then one like any appended; room for more than is kept, a
// file not yet mapped and one just cut give none (the records then go with
// sys_record_append); a write the tests make fail gives -1 and no room.
TEST_F(RecordFileTest, ARecordMadeInTheRoomIsARecordOnceCommitted) {
    const std::string path = dir.file("class.TLJ");
    SysRecordFile* f = sys_record_create(path.c_str(), nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    // Any non-null value will do, here its own address: the null below then shows that the call
    // cleared it.
    char* at = reinterpret_cast<char*>(&at);
    EXPECT_EQ(sys_record_room(f, 5, &at), 0) << "nothing mapped before the first record";
    EXPECT_EQ(at, nullptr);
    ASSERT_EQ(sys_record_append(f, "abc", 3), 1);
    ASSERT_EQ(sys_record_room(f, 5, &at), 1);
    ASSERT_NE(at, nullptr);
    std::memcpy(at, "hello", 5);
    std::string all;
    // The five bytes are already in place, yet only the three of "abc" count until the commit.
    ASSERT_EQ(sys_record_read_all(f, &all), 1);
    EXPECT_EQ(all, "abc") << "not a record before it is committed";
    sys_record_commit(f, 5);
    EXPECT_EQ(records_of(path), "abchello") << "in the file's pages at once";
    ASSERT_EQ(sys_record_append(f, "XY", 2), 1);
    EXPECT_EQ(records_of(path), "abchelloXY") << "the next record after it";

    std::string expected = "abchelloXY";
    std::size_t made = 0;
    // Records of 3 bytes ("r0;") to 7 ("r19999;"), 128890 bytes in all. An answer of 0 is no
    // fault: that record goes by sys_record_append, and the order must hold across both ways.
    for (int i = 0; i < 20000; ++i) { // across the room made at a time
        const std::string record = "r" + std::to_string(i) + ";";
        const int room = sys_record_room(f, record.size(), &at);
        ASSERT_GE(room, 0) << i;
        ASSERT_EQ(room == 1, at != nullptr) << i;
        if (room == 1) {
            std::memcpy(at, record.data(), record.size());
            sys_record_commit(f, record.size());
            ++made;
        } else {
            ASSERT_EQ(sys_record_append(f, record.data(), record.size()), 1);
        }
        expected += record;
    }
    // Fewer than 1000 of the 20000 may fall back to an append; without this the loop would pass
    // even if room were never given.
    EXPECT_GT(made, 19000u);
    EXPECT_EQ(records_of(path), expected);
    EXPECT_EQ(sys_record_room(f, 1u << 20, &at), 0) << "more than the room kept";
    EXPECT_EQ(at, nullptr);

    sys_fail_writes_after(0);
    EXPECT_EQ(sys_record_room(f, 1, &at), -1);
    EXPECT_EQ(at, nullptr);
    sys_fail_writes_after(-1);

    ASSERT_EQ(sys_record_truncate(f, 3), 1);
    EXPECT_EQ(sys_record_room(f, 1, &at), 0) << "cut: not mapped again until a record";
    // The cut left "abc"; this append makes room available again, and "ef" goes in through it,
    // giving "abcdef".
    ASSERT_EQ(sys_record_append(f, "d", 1), 1);
    ASSERT_EQ(sys_record_room(f, 2, &at), 1);
    std::memcpy(at, "ef", 2);
    sys_record_commit(f, 2);
    EXPECT_EQ(sys_record_sync(f), 1);
    sys_record_close(f);
    EXPECT_EQ(read_file_bytes(path), "abcdef") << "closed, the records alone";
}

// Whatever stands at the name, nothing is made through it.
TEST_F(RecordFileTest, NeverMadeOverOrThroughWhatStandsAtTheName) {
    const std::string target = dir.file("target");
    write_file_bytes(target, "keep");
    const std::string link = dir.file("link.TLJ");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // Points at a name that does not exist: a create that followed the link would make "nothing",
    // which is checked at the end.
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

// One thing that can stand at the name: make puts it at path, target being a file that already
// holds "journal", and check is the answer expected from opening it.
struct Standing {
    const char* what;
    std::function<void(const std::string& path, const std::string& target)> make;
    SysFileCheck check;
};

// Found by GoogleTest through the argument's namespace, so a failure shows the name of the case.
void PrintTo(const Standing& s, std::ostream* os) {
    *os << s.what;
}

// Takes only the parameter interface, since RecordFileTest already brings the test base;
// TestWithParam would bring a second one.
class RecordFileOpen : public RecordFileTest, public ::testing::WithParamInterface<Standing> {};

TEST_P(RecordFileOpen, OpensOnlyARegularFileOfThisUser) {
    if (GetParam().check == SysFileCheck::other_owner && geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user";
    const std::string target = dir.file("target");
    write_file_bytes(target, "journal");
    const std::string path = dir.file("class.TLJ");
    GetParam().make(path, target);
    // Not null and never used as a file: a refused open must set it to null.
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
    // Holds for the link too, where path leads to this very file.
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
         // Same content as the regular file case, so the owner alone makes the difference.
         write_file_bytes(p, read_file_bytes(t));
         ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
     },
     SysFileCheck::other_owner},
};

// With no name function given, the cases are numbered 0 to 5; their texts hold blanks, which test
// names may not.
INSTANTIATE_TEST_SUITE_P(WhatStands, RecordFileOpen, ::testing::ValuesIn(kStanding));

// Three answers: 1 for renamed, 0 for a name already taken, with both files left as they were, and
// -1 when there is nothing to rename.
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
    // lstat looks at the link itself; stat would follow it to "b" and report a regular file.
    ASSERT_EQ(lstat(moved.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file_bytes(taken), "B");
    EXPECT_EQ(sys_rename_unused(dir.file("none").c_str(), dir.file("d").c_str()), -1);
}

} // namespace
