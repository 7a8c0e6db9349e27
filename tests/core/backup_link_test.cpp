// The backup made at a load as a second name of the gradebook (nothing
// copied): where it is one and where a copy, that a save never writes over
// its bytes, what a crash half-way leaves, and that a link planted at its
// name is replaced, never followed.
#include "core/backup_fixture.h"
#include "core/gradebook_file.h"
#include "core/class_data.h"
#include "core/class_record.h"
#include "core/student_table.h"
#include "core/report_log.h"
#include "support/closed_directory.h"
#include "support/disk_faults.h"
#include "support/fixture_files.h"
#include "system/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Inode {
    dev_t dev = 0;
    ino_t ino = 0;
    nlink_t links = 0;
    bool link = false; // a symbolic link
};

Inode Look(const std::string& path) {
    struct stat st;
    Inode i;
    if (lstat(path.c_str(), &st) != 0) return i;
    i.dev = st.st_dev;
    i.ino = st.st_ino;
    i.links = st.st_nlink;
    i.link = S_ISLNK(st.st_mode);
    return i;
}

bool SameFile(const std::string& a, const std::string& b) {
    const Inode x = Look(a);
    const Inode y = Look(b);
    return x.ino != 0 && x.dev == y.dev && x.ino == y.ino;
}

class BackupLinkTest : public BackupFixture {
  protected:
    GradebookFile Named(const std::string& path) {
        GradebookFile f{};
        std::snprintf(f.gradebook_name, sizeof f.gradebook_name, "%s", path.c_str());
        return f;
    }

    // A change of the class that shows in its file.
    void Change() {
        StudentRecord r{};
        ASSERT_EQ(GetRecord(cls, 0, &r), 1);
        r.name[0] = 'Q';
        ASSERT_EQ(PutRecord(cls, 0, r), 1);
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

};

// Where the backup is the gradebook under a second name, and where a copy:
// in every case it holds the bytes loaded, and nothing is left beside it.
TEST_F(BackupLinkTest, TheBackupIsASecondNameOnlyOfAPlainFileWithNoOtherName) {
    struct Case {
        const char* what;
        std::string loaded_as; // the name the class is loaded by
        std::string other;     // another hard link of the gradebook ("": none)
        bool linked;
    };
    fs::create_directory(dir.file("real"));
    const std::string real = dir.file("real/class.tly");
    const Case cases[] = {
        {"a plain file", "class.tly", "", true},
        {"a file with another name", "class.tly", "copy.tly", false},
        {"a symbolic link to the gradebook", "link.tly", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir.path))
            if (e.path().filename() != "real") fs::remove(e.path());
        std::vector<std::string> expected = {"class.bkh", "class.tly", "real"};
        write_file_bytes(book, original);
        std::string loaded = book;
        if (!c.other.empty()) {
            ASSERT_EQ(link(book.c_str(), dir.file(c.other).c_str()), 0);
            expected.push_back(c.other);
        }
        std::string bkh = backup;
        if (c.loaded_as == "link.tly") {
            fs::remove(book);
            write_file_bytes(real, original);
            fs::create_symlink(real, dir.file("link.tly"));
            loaded = dir.file("link.tly");
            bkh = dir.file("link.bkh");
            expected = {"link.bkh", "link.tly", "real"};
        }
        std::sort(expected.begin(), expected.end());
        GradebookFile f = Named(loaded);
        ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
        EXPECT_TRUE(Boxes(Told()).empty());
        EXPECT_EQ(read_file_bytes(bkh), original);
        EXPECT_FALSE(Look(bkh).link);
        EXPECT_EQ(SameFile(loaded, bkh), c.linked);
        if (c.loaded_as == "link.tly") {
            EXPECT_FALSE(SameFile(real, bkh));
        }
        EXPECT_EQ(Entries(), expected);
        // A second load finds the backup already the gradebook, or copies again.
        ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
        EXPECT_EQ(read_file_bytes(bkh), original);
        EXPECT_EQ(SameFile(loaded, bkh), c.linked);
        EXPECT_EQ(Entries(), expected);
        if (c.linked) {
            EXPECT_EQ(Look(book).links, 2u);
        }
        fs::remove(dir.file("real/class.tly"));
    }
}

// The backup keeps the bytes loaded through every save after the load, and
// the next load links the new gradebook.
TEST_F(BackupLinkTest, TheBackupsBytesSurviveEverySave) {
    GradebookFile f = Named(book);
    ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
    ASSERT_TRUE(SameFile(book, backup));
    Change();
    ASSERT_EQ(SaveGradebook(cls, &f, &Told()), 1);
    const std::string saved = read_file_bytes(book);
    EXPECT_NE(saved, original);
    EXPECT_EQ(read_file_bytes(backup), original);
    EXPECT_FALSE(SameFile(book, backup));
    EXPECT_EQ(Look(backup).links, 1u);
    ASSERT_EQ(SaveGradebook(cls, &f, &Told()), 1);
    EXPECT_EQ(read_file_bytes(backup), original);
    ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
    EXPECT_TRUE(SameFile(book, backup));
    EXPECT_EQ(read_file_bytes(backup), saved);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"class.bkh", "class.tly"}));
}

// A save that must write over the gradebook itself (its folder takes no new
// file since the load) would write over a backup that is the same file: it
// saves nothing, and both keep the bytes loaded.
TEST_F(BackupLinkTest, ASaveInPlaceNeverChangesTheBackup) {
    GradebookFile f = Named(book);
    ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
    ASSERT_TRUE(SameFile(book, backup));
    Change();
    {
        ClosedDirectory closed(dir.path);
        if (!closed.ok()) GTEST_SKIP() << "cannot close a folder here";
        Told() = Report{};
        EXPECT_EQ(SaveGradebook(cls, &f, &Told()), -1);
        EXPECT_TRUE(Has(Told(), "box:File error: No backup!"));
        EXPECT_TRUE(Has(Told(), "box:Disk error: file NOT saved"));
    }
    EXPECT_EQ(read_file_bytes(book), original);
    EXPECT_EQ(read_file_bytes(backup), original);
    // With the folder open again the save goes through, the backup apart.
    ASSERT_EQ(SaveGradebook(cls, &f, &Told()), 1);
    EXPECT_NE(read_file_bytes(book), original);
    EXPECT_EQ(read_file_bytes(backup), original);
}

// A load that ends between making the second name and renaming it over the
// backup leaves the backup of before and the gradebook as they were; the
// name it leaves goes with the other leftovers, and the next load links.
TEST_F(BackupLinkTest, ACrashBetweenLinkAndRenameLeavesTheOldBackup) {
    write_file_bytes(backup, "the backup of an earlier day\r\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sys_end_after_link(1);
        GradebookFile f = Named(book);
        LoadGradebook(cls, &f, nullptr);
        _exit(0); // not reached when the load links
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 75) << "the load did not link";
    EXPECT_EQ(read_file_bytes(backup), "the backup of an earlier day\r\n");
    EXPECT_EQ(read_file_bytes(book), original);
    const std::vector<std::string> left = Entries();
    ASSERT_EQ(left.size(), 3u);
    const std::string temp = dir.file(left[0]);
    EXPECT_EQ(left[0].rfind(".class.bkh.", 0), 0u) << left[0];
    EXPECT_TRUE(SameFile(temp, book));
    EXPECT_EQ(sys_remove_stale_temps(backup.c_str()), 1);
    EXPECT_EQ(read_file_bytes(book), original);
    EXPECT_EQ(Look(book).links, 1u);
    GradebookFile f = Named(book);
    ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
    EXPECT_TRUE(SameFile(book, backup));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"class.bkh", "class.tly"}));
}

// A symbolic link planted at the backup's name is replaced by the backup;
// the file it points at is never written.
TEST_F(BackupLinkTest, ALinkPlantedAtTheBackupsNameIsReplacedNeverFollowed) {
    const std::string victim = dir.file("victim.txt");
    write_file_bytes(victim, "not the class's\n");
    fs::create_symlink(victim, backup);
    GradebookFile f = Named(book);
    ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
    EXPECT_FALSE(Look(backup).link);
    EXPECT_TRUE(SameFile(book, backup));
    EXPECT_EQ(read_file_bytes(victim), "not the class's\n");
    EXPECT_EQ(Look(victim).links, 1u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"class.bkh", "class.tly", "victim.txt"}));
}

} // namespace
