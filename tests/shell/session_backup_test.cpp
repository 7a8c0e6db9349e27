// The program's class, opened as the program opens it, holds the old backup
// its load replaced in the Session, and lets it go at the first save.
#include "core/class_lock.h"
#include "core/gradebook_file.h"
#include "core/gradebook_name.h"
#include "core/student_table.h"
#include "support/fixture_files.h"
#include "ui/session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/stat.h>

namespace {

TEST(SessionBackup, TheOpenClassHoldsTheReplacedBackupUntilItsFirstSave) {
    TempDir dir;
    const std::string book = dir.file("class.tly");
    write_file_bytes(book, read_file_bytes(fixture_path("class_v200.tly")));
    Session s;
    ASSERT_EQ(AllocateTable(s.cls, nullptr), 1);
    EXPECT_EQ(s.gradebook.replaced_backup, &s.replaced_backup);
    const auto open = [&] {
        char name[kGradebookNameSize];
        std::snprintf(name, sizeof name, "%s", book.c_str());
        Report report;
        return OpenNamedGradebook(s.cls, &s.gradebook, name, sizeof name, &report);
    };
    ASSERT_EQ(open(), 1);
    EXPECT_FALSE(s.replaced_backup.held()); // no backup stood there
    ASSERT_EQ(SaveGradebook(s.cls, &s.gradebook, nullptr), 1);
    struct stat old_backup;
    ASSERT_EQ(stat(dir.file("class.bkh").c_str(), &old_backup), 0);
    ReleaseClassLock(&s.gradebook);
    ASSERT_EQ(open(), 1);
    ASSERT_TRUE(s.replaced_backup.held());
    struct stat held;
    ASSERT_EQ(fstat(s.replaced_backup.descriptor(), &held), 0);
    EXPECT_EQ(held.st_ino, old_backup.st_ino);
    ASSERT_EQ(SaveGradebook(s.cls, &s.gradebook, nullptr), 1);
    EXPECT_FALSE(s.replaced_backup.held());
    ReleaseClassLock(&s.gradebook);
}

} // namespace
