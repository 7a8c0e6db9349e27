// Writing a file over itself, for a folder that takes no new file: nothing
// reaches the file before the whole new content is there, the part beyond
// the old length goes first, and a failure at any write leaves the old
// content whole.
#include "system/file_system.h"

#include "support/disk_faults.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

struct InPlaceCase {
    const char* what;
    std::string old_bytes;
    std::string new_bytes;
    long writes_before_fault; // -1: none
    bool flushed;             // false: closed without a flush
    bool keeps_old;
};

void PrintTo(const InPlaceCase& c, std::ostream* os) {
    *os << c.what;
}

class InPlace : public ::testing::TestWithParam<InPlaceCase> {
  protected:
    void TearDown() override { sys_fail_writes_after(-1); }
};

TEST_P(InPlace, TheOldContentIsWholeUntilTheNewOneIsWritten) {
    const InPlaceCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("class.tly");
    write_file_bytes(path, c.old_bytes);
    SysFile* f = sys_open_in_place(path.c_str());
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(sys_write(f, c.new_bytes.data(), c.new_bytes.size()), 1);
    EXPECT_EQ(read_file_bytes(path), c.old_bytes) << "nothing is written before the flush";
    sys_fail_writes_after(c.writes_before_fault);
    const int flushed = c.flushed ? sys_flush_and_sync(f) : 1;
    sys_fail_writes_after(-1);
    sys_close(f);
    if (c.keeps_old) {
        if (c.flushed) {
            EXPECT_EQ(flushed, -1);
        }
        EXPECT_EQ(read_file_bytes(path), c.old_bytes);
    } else {
        EXPECT_EQ(flushed, 1);
        EXPECT_EQ(read_file_bytes(path), c.new_bytes);
    }
}

const std::string kShort = "2\r\nold\r\n";
const std::string kLong = "3\r\n" + std::string(9000, 'n') + "\r\nnew\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, InPlace,
    ::testing::Values(
        InPlaceCase{"longer", kShort, kLong, -1, true, false},
        InPlaceCase{"shorter", kLong, kShort, -1, true, false},
        InPlaceCase{"same_length", "abc", "xyz", -1, true, false},
        InPlaceCase{"closed_without_a_flush", kShort, kLong, -1, false, true},
        InPlaceCase{"full_disk_at_the_tail", kShort, kLong, 0, true, true},
        InPlaceCase{"full_disk_over_the_old_bytes", kShort, kLong, 1, true, true},
        InPlaceCase{"failure_over_the_old_bytes_of_a_shorter_one", kLong, kShort, 0, true, true}),
    [](const ::testing::TestParamInfo<InPlaceCase>& i) { return std::string(i.param.what); });

} // namespace
