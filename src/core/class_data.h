// The class: its record (columns, averaging method, total points, column
// selection, letter grades, default layout), its student table, the field
// access level and the mark that scores were changed since the averages were
// computed. Its fields are private: a class changes only through the core's
// named operations (student_table.h, class_record.h, field_access.h and the
// computations over them), each of which can give back a Change that says
// what it changed and how to reverse it (class_change.h). Everything else
// reads it through const access.
#pragma once

#include "core/class_record.h"
#include "core/field_access.h"
#include "core/student_table.h"

#include <memory>

struct Change;
struct CellReadingCache;

class ClassData {
  public:
    ClassData();
    // Gives the student table back to the memory budget.
    ~ClassData();
    ClassData(const ClassData&) = delete;
    ClassData& operator=(const ClassData&) = delete;

    const ClassRecord& record() const { return record_; }
    // The number of students, -1 while no table is allocated.
    int count() const { return records_ != nullptr && count_ >= 1 ? count_ : -1; }
    bool has_table() const { return count() >= 1; }
    // Row 0 .. count() - 1.
    const StudentRecord& student(int row) const { return *records_[row]; }
    int access_level() const { return access_level_; }
    int scores_changed() const { return scores_changed_; }

  private:
    // The core's operations reach the fields through it
    // (core/class_data_internal.h, which no other folder may include).
    friend struct ClassDataAccess;

    ClassRecord record_{};
    StudentRecord** records_ = nullptr; // tagged memory: TAG_STUDENT_ARRAY, TAG_STUDENT_RECORD
    short count_ = -1;
    int access_level_ = ACCESS_UNLOCKED;
    int scores_changed_ = 0;
    Change* recorder_ = nullptr; // every step taken is also appended here (RecordChanges)
    // What the score cells read as, by row (core/cell_readings.h); made at
    // the first reading, forgotten row by row as the rows change.
    std::unique_ptr<CellReadingCache> readings_;
};
