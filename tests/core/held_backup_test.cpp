// The old backup a load replaces is held (its blocks freed later, off the
// load) by the class's holder only, and always let go: at the first save,
// the next load, or when the class is given up. A load with no holder
// holds nothing, and a thousand loads leave no descriptor behind either way.
#include "core/backup_fixture.h"
#include "core/gradebook_file.h"
#include "core/class_data.h"
#include "core/class_lock.h"
#include "core/class_record.h"
#include "core/student_table.h"
#include "core/report_log.h"
#include "support/fixture_files.h"
#include "system/file_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

ino_t InodeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class HeldBackupTest : public BackupFixture {
  public:
    GradebookFile Named(SysHeldFile* holder) {
        GradebookFile f{};
        std::snprintf(f.gradebook_name, sizeof f.gradebook_name, "%s", book.c_str());
        f.replaced_backup = holder;
        return f;
    }

    // The gradebook replaced by a new file of the same class (as a save
    // does, without its syncs): the backup is no longer the gradebook.
    void ReplaceGradebook(int n) {
        const std::string beside = dir.file("beside.tmp");
        write_file_bytes(beside, original + "# written " + std::to_string(n) + "\r\n");
        fs::rename(beside, book);
    }

};

// The file held is the old backup, with no name left; each way of letting
// go closes it, and the backup on the disk is the loaded gradebook.
TEST_F(HeldBackupTest, TheReplacedBackupIsHeldUntilTheClassLetsGo) {
    struct Case {
        const char* what;
        // Lets go; true when the holder then holds another file (a load
        // that replaced a backup again).
        bool (*let_go)(ClassData&, GradebookFile*, HeldBackupTest*);
    };
    const Case cases[] = {
        {"the first save",
         [](ClassData& c, GradebookFile* f, HeldBackupTest*) {
             EXPECT_EQ(SaveGradebook(c, f, &Told()), 1);
             ReleaseClassLock(f); // the new file's lock, taken by the save
             return false;
         }},
        {"the next load of a new gradebook",
         [](ClassData& c, GradebookFile* f, HeldBackupTest* t) {
             t->ReplaceGradebook(99);
             EXPECT_EQ(LoadGradebook(c, f, &Told()), 1);
             return true;
         }},
        {"the class given up", [](ClassData&, GradebookFile* f, HeldBackupTest*) {
             ReleaseReplacedBackup(f);
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(backup);
        SysHeldFile holder;
        GradebookFile f = Named(&holder);
        ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
        EXPECT_FALSE(holder.held()); // no backup stood there before
        ReplaceGradebook(1);
        const ino_t old_backup = InodeOf(backup);
        const int before = OpenDescriptors();
        ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
        ASSERT_TRUE(holder.held());
        struct stat held;
        ASSERT_EQ(fstat(holder.descriptor(), &held), 0);
        EXPECT_EQ(held.st_ino, old_backup);
        EXPECT_EQ(held.st_nlink, 0u); // no name of it is left
        EXPECT_EQ(InodeOf(backup), InodeOf(book));
        EXPECT_EQ(OpenDescriptors(), before + 1);
        const bool again = c.let_go(cls, &f, this);
        EXPECT_EQ(holder.held(), again);
        EXPECT_EQ(OpenDescriptors(), before + (again ? 1 : 0));
        if (again) {
            ASSERT_EQ(fstat(holder.descriptor(), &held), 0);
            EXPECT_NE(held.st_ino, old_backup); // the first one was let go
            EXPECT_EQ(held.st_nlink, 0u);
        }
        holder.release();
        EXPECT_EQ(OpenDescriptors(), before);
        EXPECT_TRUE(Boxes(Told()).empty());
        Told() = Report{};
    }
}

// A thousand loads, each replacing the backup: with no holder (the batch
// commands, the fuzz target, a class of its own) nothing stays open; with
// one, at most the one old backup, and nothing once it lets go.
TEST_F(HeldBackupTest, AThousandLoadsLeaveNoDescriptorOpen) {
    for (const bool with_holder : {false, true}) {
        SCOPED_TRACE(with_holder ? "a holder" : "no holder");
        const int before = OpenDescriptors();
        int most = before;
        {
            SysHeldFile holder;
            for (int i = 0; i < 1000; ++i) {
                ReplaceGradebook(i);
                GradebookFile f = Named(with_holder ? &holder : nullptr);
                ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1) << i;
                const int now = OpenDescriptors();
                if (now > most) most = now;
            }
            EXPECT_EQ(holder.held(), with_holder);
        }
        EXPECT_EQ(most, before + (with_holder ? 1 : 0));
        EXPECT_EQ(OpenDescriptors(), before);
        EXPECT_EQ(read_file_bytes(backup), read_file_bytes(book));
    }
}

// A holder is moved, never copied: the file goes with the move, and the
// one moved into lets go of what it held.
TEST_F(HeldBackupTest, AMovedHolderTakesTheFileAndLetsGoOfItsOwn) {
    SysHeldFile first;
    SysHeldFile second;
    GradebookFile f = Named(&first);
    ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
    ReplaceGradebook(1);
    ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
    f.replaced_backup = &second;
    ReplaceGradebook(2);
    ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
    ASSERT_TRUE(first.held());
    ASSERT_TRUE(second.held());
    const int before = OpenDescriptors();
    const int fd = second.descriptor();
    first = std::move(second);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(first.descriptor(), fd);
    EXPECT_EQ(OpenDescriptors(), before - 1);
    SysHeldFile third(std::move(first));
    EXPECT_FALSE(first.held());
    EXPECT_EQ(third.descriptor(), fd);
    third.release();
    EXPECT_EQ(OpenDescriptors(), before - 2);
}

} // namespace
