// What a write killed half-way leaves beside a class: the next write of the
// same file removes it (unless a running program still holds it), and the
// check that a new class can be made never puts an empty file at its name.
#include "core/gradebook_name.h"
#include "core/class_data.h"
#include "core/gradebook_file.h"
#include "core/note_file.h"
#include "core/student_table.h"
#include "support/fixture_files.h"
#include "core/report_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A leftover of a killed write of name: ".<name>.<16 hex digits>.tmp".
std::string leftover(const TempDir& dir, const std::string& name, const char* hex) {
    const std::string path = dir.file("." + name + "." + hex + ".tmp");
    write_file_bytes(path, "half a file");
    return path;
}

struct NoteClass {
    ClassData cls;
    TempDir dir;
    GradebookFile file{};
    NoteClass() {
        Told() = Report{};
        std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s",
                      dir.file("class.tly").c_str());
        std::snprintf(file.note_name, sizeof file.note_name, "%s", dir.file("class.TLN").c_str());
        write_file_bytes(file.note_name, "class note\n");
        AllocateTable(cls, &Told());
    }
};

TEST(Leftovers, ANoteWriteRemovesWhatKilledNoteWritesLeftAndKeepsOneThatIsHeld) {
    for (const char* op : {"write", "delete"}) {
        SCOPED_TRACE(op);
        NoteClass c;
        const std::string note = leftover(c.dir, "class.TLN", "0123456789abcdef");
        const std::string backup = leftover(c.dir, "class.bkn", "fedcba9876543210");
        // A write of another program in progress: held under its lock.
        const std::string held = leftover(c.dir, "class.TLN", "00112233445566ff");
        const int fd = open(held.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX), 0);
        // Another class's leftover is not this one's.
        const std::string other = leftover(c.dir, "other.TLN", "0123456789abcdef");
        if (std::strcmp(op, "write") == 0)
            WriteNote(c.cls, &c.file, 0, " ", "new class note", 100, &Told());
        else
            ASSERT_EQ(DeleteNote(&c.file, 1, &Told()), 1);
        EXPECT_FALSE(file_exists(note));
        EXPECT_FALSE(file_exists(backup));
        EXPECT_TRUE(file_exists(held));
        EXPECT_TRUE(file_exists(other));
        close(fd);
    }
}

TEST(Leftovers, ANewNoteFileRemovesWhatAKilledOneLeft) {
    NoteClass c;
    const std::string note = leftover(c.dir, "class.TLN", "0123456789abcdef");
    unlink(c.file.note_name);
    ASSERT_EQ(EnsureNoteFile(c.cls, &c.file, &Told(), Answer::yes), 1);
    EXPECT_FALSE(file_exists(note));
    EXPECT_EQ(read_file_bytes(c.file.note_name), "");
}

// Every name created in the directory while the new name is checked: a
// program killed at any point leaves at most what was created and not yet
// removed, so nothing may be created under the gradebook's own name.
TEST(Leftovers, CheckingANewClassNameCreatesNothingUnderTheGradebooksName) {
    TempDir dir;
    const std::string stale = leftover(dir, "fresh.tly", "0123456789abcdef");
    const int in = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(in, 0);
    ASSERT_GE(inotify_add_watch(in, dir.path.c_str(), IN_CREATE), 0);
    GradebookFile file{};
    char text[kGradebookNameSize];
    std::snprintf(text, sizeof text, "%s", dir.file("fresh").c_str());
    Told() = Report{};
    ASSERT_EQ(CheckGradebookName(&file, NAME_NEW, text, sizeof text, &Told()), 1);
    std::vector<std::string> created;
    alignas(inotify_event) char buf[8192];
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            if (e->len) created.emplace_back(e->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    close(in);
    ASSERT_FALSE(created.empty()); // the check does make files: the watch sees them
    for (const std::string& name : created)
        EXPECT_NE(name, "fresh.tly");
    EXPECT_FALSE(file_exists(dir.file("fresh.tly")));
    EXPECT_FALSE(file_exists(stale)); // a killed check's leftover goes too
    EXPECT_TRUE(file_exists(dir.file("fresh.TLN")));
}

} // namespace
