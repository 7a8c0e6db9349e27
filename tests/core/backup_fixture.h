// A class loaded from a copy of a stored gradebook in a folder of its own,
// for the tests of the backup a load makes beside it (class.bkh).
#pragma once

#include "core/class_data.h"
#include "core/report_log.h"
#include "core/student_table.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <string>

class BackupFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(AllocateTable(cls, &Told()), 1);
        Told() = Report{};
        book = dir.file("class.tly");
        backup = dir.file("class.bkh");
        original = read_file_bytes(fixture_path("class_v200.tly"));
        write_file_bytes(book, original);
    }
    void TearDown() override { ReleaseTable(cls); }

    ClassData cls;
    TempDir dir;
    std::string book, backup, original;
};
