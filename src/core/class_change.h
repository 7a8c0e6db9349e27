// What one operation did to a class, and how to take it back.
//
// Every operation that changes a ClassData takes an optional Change*: when
// given, the operation names itself in it (its ChangeKind, unless the Change
// already has one: an operation made of others keeps the outer name) and
// appends the steps it took, each with what was there before and what is
// there after. The caller may put a text of its own into label ("Sort by
// score") before the call. A failed operation leaves the steps of what it
// did up to the failure (usually none).
//
// ReverseChange takes the steps back, last first, and gives the class as it
// was before the operation, byte for byte; ReapplyChange takes them again,
// first first, and gives the class as it was after. Both assume the class is
// in the state the Change leaves it (or finds it) in: apply a journal of
// Changes in order. Taking a record back in or again out goes through the
// memory budget like any other; 1, or -1 when memory ran out part way.
//
// Changes live on the ordinary heap, not in the memory budget: what the class
// holds under the budget is what it held before.
#pragma once

#include "core/class_record.h"
#include "core/field_access.h"
#include "core/student_table.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

class ClassData;

enum class ChangeKind : unsigned char {
    none,
    set_cell,    // one field of one student
    put_student, // one whole record
    append_student,
    insert_student,
    delete_student,
    sort_students,       // a new order of the records
    drop_blank_students, // every record not in use taken out
    set_column,          // one column's settings
    set_method,          // the averaging method
    set_total_points,
    set_selection,   // the columns taking part in the average
    set_grade_value, // one value of the letter-grade table
    set_top_grade,
    reset_letter_grades,
    set_default_layout,
    set_lock_level,     // the field access level
    set_scores_changed, // the mark set or cleared
    store_averages,     // the computed averages (and total points)
    drop_scores,        // drop marks put into or taken out of score cells
    new_table,
    release_table,
    clear_class,         // the table back to one blank student
    reset_class,         // the record of a new class
    load_class,          // the class read from a gradebook file
    add_roster_students, // the students of an imported roster
    clear_note_slots,
};

// A name for each kind ("Sort students"), for a caller that gives none.
const char* ChangeKindName(ChangeKind kind);

// The class as a whole: what a load, a new table or a clear replaces.
struct ClassSnapshot {
    ClassRecord record{};
    bool has_table = false;
    std::vector<StudentRecord> students;
    int access_level = ACCESS_UNLOCKED;
    int scores_changed = 0;
};

namespace change_step {

// One field of one student, its bytes before and after (the whole field, so
// what follows its terminator comes back too). The note slot is byte 0.
struct Cell {
    int row;
    CellField field;
    int column; // score column 0..23 for CELL_SCORE
    char before[26];
    char after[26];
};
// A record replaced in place.
struct Student {
    int row;
    StudentRecord before;
    StudentRecord after;
};
// A record put in at row (the records from row on move down one) ...
struct Inserted {
    int row;
    StudentRecord record;
};
// ... or taken out of row (the records after it move up one).
struct Removed {
    int row;
    StudentRecord record;
};
// The records reordered: the record at row i after was at row order[i] before.
struct Order {
    std::vector<short> order;
};
struct Column {
    int index;
    ScoreColumn before;
    ScoreColumn after;
};
struct Method {
    short before, after;
};
struct TotalPoints {
    double before, after;
};
struct Selection {
    short before[kColumnCount];
    short after[kColumnCount];
};
// The grade values and the top grade.
struct Grades {
    LetterGradeTable before, after;
};
struct Layout {
    short before, after;
};
// The field access level; taking it back or again tells the watcher as
// SetAccessLevel does.
struct Level {
    int before, after;
};
// The scores-changed mark, told like MarkScoresChanged and ClearScoresChanged.
struct Mark {
    int before, after;
};
// The whole class replaced.
struct Whole {
    std::shared_ptr<const ClassSnapshot> before;
    std::shared_ptr<const ClassSnapshot> after;
};

} // namespace change_step

using ChangeStep =
    std::variant<change_step::Cell, change_step::Student, change_step::Inserted,
                 change_step::Removed, change_step::Order, change_step::Column, change_step::Method,
                 change_step::TotalPoints, change_step::Selection, change_step::Grades,
                 change_step::Layout, change_step::Level, change_step::Mark, change_step::Whole>;

struct Change {
    ChangeKind kind = ChangeKind::none;
    std::string label; // the caller's name for it; empty: ChangeKindName(kind)
    std::vector<ChangeStep> steps;
};

// The label, or the kind's name when there is none.
std::string ChangeText(const Change& change);

// The class as it was before change / after it. 1, or -1 when memory ran out.
int ReverseChange(ClassData& cls, const Change& change);
int ReapplyChange(ClassData& cls, const Change& change);
// The change that takes change back when it is applied forward (its steps
// last first, each with its before and after exchanged): what the change
// journal keeps for an undo. ReapplyChange(cls, InverseChange(c)) does what
// ReverseChange(cls, c) does.
Change InverseChange(const Change& change);

// A recorder for the class: from now on every step any operation takes on
// cls (through its own Change or none) is also appended to into, so that a
// caller sees everything that changed it, whoever made the change. Null
// stops it. ReverseChange and ReapplyChange are not recorded.
void RecordChanges(ClassData& cls, Change* into);
Change* ChangeRecorder(const ClassData& cls);

// The class as a whole.
ClassSnapshot TakeSnapshot(const ClassData& cls);
