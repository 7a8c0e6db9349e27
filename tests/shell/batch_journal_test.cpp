// The batch commands and a class's change journal: --average refuses a class
// whose journal holds unsaved changes for it, and no batch command changes
// the journal.
#include "shell/batch_commands.h"

#include "core/change_journal.h"
#include "core/class_data.h"
#include "core/gradebook_file.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class BatchJournal : public ::testing::Test {
  protected:
    void SetUp() override {
        gradebook = dir.file("grades.tly");
        write_file_bytes(gradebook, read_file_bytes(fixture_path("grades_numeric.tly")));
        journal_path = dir.file("grades.TLJ");
    }
    // A change to the class, in its journal, the class left unsaved.
    void JournalAChange() {
        ClassData cls;
        ASSERT_EQ(AllocateTable(cls, nullptr), 1);
        GradebookFile file{};
        std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s", gradebook.c_str());
        ASSERT_EQ(ReadGradebookOnly(cls, &file, nullptr), 1);
        Journal journal;
        ASSERT_EQ(JournalBegin(journal, gradebook.c_str(), nullptr), 1);
        Change change;
        ASSERT_EQ(SetScoreText(cls, 0, 0, "    12", &change), 1);
        ASSERT_EQ(JournalAppend(journal, change), 1);
    }
    int Average(std::string* err) {
        BatchRequest r;
        r.command = BATCH_AVERAGE;
        r.files = {gradebook.c_str()};
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        const int status = RunBatchCommand(r);
        ::testing::internal::GetCapturedStdout();
        *err = ::testing::internal::GetCapturedStderr();
        return status;
    }
    TempDir dir;
    std::string gradebook;
    std::string journal_path;
};

TEST_F(BatchJournal, AverageRefusesAClassWithUnsavedChangesInItsJournal) {
    JournalAChange();
    const std::string class_bytes = read_file_bytes(gradebook);
    const std::string journal_bytes = read_file_bytes(journal_path);
    std::string err;
    EXPECT_EQ(Average(&err), BATCH_REFUSED);
    EXPECT_EQ(err, "tallyslate: " + gradebook +
                       ": unsaved changes are waiting in its change journal; open it to recover "
                       "them first; not averaged\n");
    EXPECT_EQ(read_file_bytes(gradebook), class_bytes);
    EXPECT_EQ(read_file_bytes(journal_path), journal_bytes);
}

// A journal of another version of the file, or of no whole change, holds
// nothing pending: the class is averaged and the journal left as it is.
TEST_F(BatchJournal, AverageGoesOnWhenTheJournalIsOfAnotherVersion) {
    JournalAChange();
    const std::string journal_bytes = read_file_bytes(journal_path);
    write_file_bytes(gradebook, read_file_bytes(gradebook) + "\r\n");
    std::string err;
    EXPECT_EQ(Average(&err), BATCH_OK) << err;
    EXPECT_EQ(read_file_bytes(journal_path), journal_bytes);
}

TEST_F(BatchJournal, AverageGoesOnWhenTheJournalHoldsNoWholeChange) {
    JournalAChange();
    const std::string header = read_file_bytes(journal_path).substr(0, kJournalHeaderSize);
    write_file_bytes(journal_path, header);
    std::string err;
    EXPECT_EQ(Average(&err), BATCH_OK) << err;
    EXPECT_EQ(read_file_bytes(journal_path), header);
}

} // namespace
