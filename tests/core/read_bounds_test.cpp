// A file larger than its format allows is refused without being read: a
// note file, a change journal. (A sparse file of gigabytes costs nothing on
// the disk, and reading it whole would take more memory than the program
// may have.)
#include "core/change_journal.h"
#include "core/class_data.h"
#include "core/gradebook_file.h"
#include "core/note_file.h"
#include "core/student_table.h"
#include "support/fixture_files.h"
#include "core/report_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file of size bytes: text at its start, then a hole.
bool sparse_file(const std::string& path, const std::string& text, long long size) {
    write_file_bytes(path, text);
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) return false;
    const bool ok = ftruncate(fd, size) == 0;
    close(fd);
    return ok;
}

TEST(ReadBounds, ANoteFileLargerThanAnyTheProgramWritesIsRefusedUnread) {
    TempDir dir;
    ClassData cls;
    AllocateTable(cls, &Told());
    GradebookFile file{};
    std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s",
                  dir.file("class.tly").c_str());
    std::snprintf(file.note_name, sizeof file.note_name, "%s", dir.file("class.TLN").c_str());
    const struct {
        long long size;
        int read;
    } cases[] = {
        {3LL << 30, 0},        // 3 GB
        {(16LL << 20) + 1, 0}, // just over 16 MB
        {16LL << 20, 1},       // 16 MB: read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Told() = Report{};
        ASSERT_TRUE(sparse_file(file.note_name, "the class note\n", c.size));
        char buffer[100];
        EXPECT_EQ(ReadNote(&file, 0, buffer, 99, &Told()), c.read);
        if (c.read == 1) {
            EXPECT_EQ(std::string(buffer).substr(0, 15), "the class note\n");
            continue;
        }
        EXPECT_EQ(Boxes(Told()), std::vector<std::string>{"Can't open note file"});
        Told() = Report{};
        EXPECT_EQ(WriteNote(cls, &file, 1, "<Adams>", "new", 100, &Told()), -1);
        EXPECT_EQ(DeleteNote(&file, 1, &Told()), -1);
        // Left as it was, and no backup made of it.
        struct stat st;
        ASSERT_EQ(stat(file.note_name, &st), 0);
        EXPECT_EQ(st.st_size, c.size);
        EXPECT_FALSE(file_exists(dir.file("class.bkn")));
    }
}

TEST(ReadBounds, AChangeJournalLargerThanAnyIsKeptAsideUnread) {
    TempDir dir;
    const std::string book = dir.file("class.tly");
    write_file_bytes(book, "gradebook");
    std::string journal;
    ASSERT_EQ(JournalName(book.c_str(), &journal), 1);
    ASSERT_TRUE(sparse_file(journal, "", 3LL << 30));
    Told() = Report{};
    JournalContents contents;
    EXPECT_NE(FindJournal(book.c_str(), &contents, &Told()), JournalFound::changes);
    bool told = false;
    for (const std::string& box : Boxes(Told()))
        if (box.find("larger than any change journal") != std::string::npos) told = true;
    EXPECT_TRUE(told);
}

} // namespace
