/*
 * Runs the operations that alter a class, each recording into a Change, and checks that the record
 * can undo and redo them. FillClass builds a class with non-default settings, a row of kCases
 * supplies the operation, and ClassBytes takes snapshots before and after it. One parameterised
 * test drives ReverseChange and ReapplyChange, the other applies the result of InverseChange
 * forward; both compare snapshots byte for byte. The remaining tests cover change names, refused
 * operations and a reverse that runs out of memory budget.
 */
#include "core/class_change.h"

#include "core/averaging.h"
#include "core/class_data.h"
#include "core/dropping.h"
#include "core/gradebook_file.h"
#include "core/report_log.h"
#include "core/roster_import.h"
#include "core/settings_texts.h"
#include "core/statistics.h"
#include "support/fixture_files.h"
#include "system/inspection.h"
#include "system/tagged_memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

namespace {

// Every byte of the class that means something: each field of the record
// (not the padding between them), the count, each student's record, the
// access level and the mark.
template <typename T> void Put(std::string* out, const T& value) {
    // An array argument binds as a whole array, so sizeof covers all its bytes and not just a
    // pointer. The bytes go in raw, with no length or separator.
    out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string ClassBytes(const ClassData& cls) {
    std::string out;
    const ClassRecord& r = cls.record();
    Put(&out, r.total_points);
    Put(&out, r.method);
    Put(&out, r.selection);
    // The fields are listed by hand. A field added to the class record or to ScoreColumn must be
    // added here too, or the tests will not notice when a reverse fails to restore it.
    for (const ScoreColumn& c : r.columns) {
        Put(&out, c.title);
        Put(&out, c.date);
        Put(&out, c.type);
        Put(&out, c.drop);
        Put(&out, c.points);
        Put(&out, c.weight);
    }
    Put(&out, r.grades.values);
    Put(&out, r.grades.top_grade);
    Put(&out, r.default_layout);
    Put(&out, cls.count());
    // Unlike the columns, a student is copied as one block, so bytes after the end of a text count
    // in the comparison as well.
    for (int row = 0; row < cls.count(); ++row)
        Put(&out, cls.student(row));
    Put(&out, cls.access_level());
    Put(&out, cls.scores_changed());
    return out;
}

// Equal bytes, or where they first differ.
::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
    if (a == b) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    // The scan stops at the end of the shorter string. "abc" against "abd" reports byte 2, and so
    // does "ab" against "abc", where only the sizes tell the difference.
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return ::testing::AssertionFailure() << "the class differs from byte " << at << " of "
                                         << a.size() << " (" << b.size() << ")";
}

// Builds a student from texts, cutting those that do not fit their field. An empty name also
// leaves section and grade empty, which is how the blank row in FillClass is made.
StudentRecord Student(const char* name, const char* id, const char* average, const char* score0,
                      const char* score1, int slot) {
    StudentRecord r;
    // snprintf writes only up to the terminator, so clearing first decides what the rest of each
    // array holds. ClassBytes reads those bytes too.
    ClearRecord(&r);
    std::snprintf(r.name, sizeof r.name, "%s", name);
    std::snprintf(r.id, sizeof r.id, "%s", id);
    std::snprintf(r.section, sizeof r.section, "%s", name[0] ? "B1" : "");
    std::snprintf(r.average, sizeof r.average, "%s", average);
    std::snprintf(r.grade, sizeof r.grade, "%s", name[0] ? "C" : "");
    std::snprintf(r.scores[0], sizeof r.scores[0], "%s", score0);
    std::snprintf(r.scores[1], sizeof r.scores[1], "%s", score1);
    r.note_slot = static_cast<unsigned char>(slot);
    return r;
}

// A class that differs from a new class in every setting: students (the
// fourth one blank) with averages, scores, drop marks and notes, two score
// columns, grades, layout, lock level and the mark.
void FillClass(ClassData& cls, int students) {
    // A failed ASSERT here returns from this function only; the calling test carries on.
    ASSERT_EQ(AllocateTable(cls, nullptr), 1);
    ResetClassRecord(cls);
    const StudentRecord rows[] = {
        Student("Young, Yves", "1004", " 71.0", "    80", "  L=50", 3),
        Student("Adams, Ann", "1001", " 90.5", "    95", "    88", 0),
        Student("Moss, May", "1002", "   err", "     X", "    70", 7),
        Student("", "", "", "", "", 0),
        Student("Berg, Bo", "1003", " 64.2", "    60", "    66", 0),
    };
    // A new table already has one row, so the first student is put into row 0 and only the later
    // ones are appended. The five rows repeat for larger counts: with 9 students, rows 3 and 8 are
    // blank, one in the middle and one at the end.
    for (int i = 0; i < students; ++i) {
        if (i == 0)
            ASSERT_EQ(PutRecord(cls, 0, rows[0]), 1);
        else
            ASSERT_EQ(AppendRecord(cls, rows[i % 5], nullptr), 1);
    }
    for (int k = 0; k < 2; ++k) {
        // The column is copied, edited and put back, so the fields not set here keep their values
        // from the reset.
        ScoreColumn c = cls.record().columns[k];
        std::snprintf(c.title, sizeof c.title, "Quiz %d", k + 1);
        c.points = 100.0;
        c.weight = 1.0 + k;
        ASSERT_EQ(PutColumn(cls, k, c), 1);
    }
    // The elements not listed become 0, so only the first two columns are selected.
    short selection[kColumnCount] = {1, 1};
    SetColumnSelection(cls, selection);
    SetAveragingMethod(cls, METHOD_WEIGHTED);
    // These values must differ from those the matching cases set, for example 93.5 here against
    // 12.25 in "total points". A case that sets what is already there fails the check that
    // something changed.
    SetTotalPoints(cls, 93.5);
    SetGradeValue(cls, 4, 3.1f);
    SetTopGrade(cls, 1);
    SetDefaultLayout(cls, LAYOUT_ROSTER);
    // The operations in kCases run at this lock level and are still expected to return 1.
    SetAccessLevel(cls, ACCESS_SCORES_LOCKED);
    // The mark has to be set for the case that clears it to have something to change.
    MarkScoresChanged(cls);
}

// Compares by byte value, with an empty name before the others. The rows of FillClass are not in
// this order, so sorting them does change the class.
int ByName(const StudentRecord* a, const StudentRecord* b) {
    return std::strcmp(a->name, b->name);
}

// One operation to test. The class is filled, then prepared, and only then is the first snapshot
// taken, so a reverse has to lead back to the prepared class and not to the filled one.
struct Case {
    const char* what;
    int students; // in the class before the operation
    std::function<void(ClassData&)> prepare; // the class made ready (not recorded), or null
    ChangeKind kind;   // the name the operation gives its change
    int result;        // what the operation returns
    std::function<int(ClassData&, Change*)> operation;
};

// GoogleTest finds this overload by argument type and shows the operation's name for a failing
// case instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

// A row must really change the class built by FillClass, hand its Change pointer to the operation
// and return the expected result. A row added here is run by both parameterised tests with no
// further code.
const Case kCases[] = {
    {"score cell", 5, nullptr, ChangeKind::set_cell, 1,
     [](ClassData& c, Change* ch) { return SetScoreText(c, 1, 0, "  77", ch); }},
    {"average", 5, nullptr, ChangeKind::set_cell, 1,
     [](ClassData& c, Change* ch) { return SetAverageText(c, 2, " 12", ch); }},
    {"grade", 5, nullptr, ChangeKind::set_cell, 1,
     [](ClassData& c, Change* ch) { return SetGradeText(c, 0, "A+", ch); }},
    {"name cut to 25", 5, nullptr, ChangeKind::set_cell, 1,
     [](ClassData& c, Change* ch) {
         return SetNameText(c, 4, "Abcdefghijklmnopqrstuvwxyz0123", ch);
     }},
    {"id", 5, nullptr, ChangeKind::set_cell, 1,
     [](ClassData& c, Change* ch) { return SetIdText(c, 1, "9", ch); }},
    {"section", 5, nullptr, ChangeKind::set_cell, 1,
     [](ClassData& c, Change* ch) { return SetSectionText(c, 1, "Z", ch); }},
    {"note slot", 5, nullptr, ChangeKind::set_cell, 1,
     [](ClassData& c, Change* ch) { return SetNoteSlot(c, 1, 200, ch); }},
    {"put student", 5, nullptr, ChangeKind::put_student, 1,
     [](ClassData& c, Change* ch) {
         return PutRecord(c, 2, Student("Zed", "7", "", "1", "2", 9), ch);
     }},
    {"append student", 5, nullptr, ChangeKind::append_student, 1,
     [](ClassData& c, Change* ch) {
         return AppendRecord(c, Student("Zed", "7", "", "1", "2", 9), nullptr, ch);
     }},
    {"insert student", 5, nullptr, ChangeKind::insert_student, 1,
     [](ClassData& c, Change* ch) {
         return InsertRecord(c, 1, Student("Zed", "7", "", "1", "2", 9), nullptr, ch);
     }},
    {"delete student", 5, nullptr, ChangeKind::delete_student, 1,
     [](ClassData& c, Change* ch) { return DeleteRecord(c, 2, ch); }},
    {"delete the only student", 1, nullptr, ChangeKind::delete_student, 1,
     [](ClassData& c, Change* ch) { return DeleteRecord(c, 0, ch); }},
    {"sort by name", 5, nullptr, ChangeKind::sort_students, 1,
     [](ClassData& c, Change* ch) { return SortRecords(c, ByName, ch); }},
    {"drop blank students", 9, nullptr, ChangeKind::drop_blank_students, 1,
     [](ClassData& c, Change* ch) { return DropBlankRecords(c, ch); }},
    {"column settings", 5, nullptr, ChangeKind::set_column, 1,
     [](ClassData& c, Change* ch) {
         // Starting from a copy of the column limits the change to type and points; title, date
         // and weight stay as they were.
         ScoreColumn col = c.record().columns[1];
         std::snprintf(col.type, sizeof col.type, "Let");
         col.points = 4.0;
         return PutColumn(c, 1, col, ch);
     }},
    {"column row texts", 5, nullptr, ChangeKind::set_column, 1,
     [](ClassData& c, Change* ch) {
         ColumnRowTexts row;
         // The current texts are read first, so that only title and weight differ when the row is
         // written back.
         GetColumnRow(c, 0, &row);
         std::snprintf(row.title, sizeof row.title, "Final");
         std::snprintf(row.weight, sizeof row.weight, "3");
         return PutColumnRow(c, 0, row, ch);
     }},
    {"letter columns' points", 5,
     [](ClassData& c) {
         // FillClass creates no letter column. This one keeps its 100 points, which gives the
         // operation a value to replace.
         ScoreColumn col = c.record().columns[1];
         std::snprintf(col.type, sizeof col.type, "Let");
         PutColumn(c, 1, col);
     },
     ChangeKind::set_column, 1,
     [](ClassData& c, Change* ch) { return SetLetterColumnPoints(c, ch); }},
    {"averaging method", 5, nullptr, ChangeKind::set_method, 1,
     [](ClassData& c, Change* ch) { return SetAveragingMethod(c, METHOD_GRADEPOINT, ch); }},
    {"total points", 5, nullptr, ChangeKind::set_total_points, 1,
     [](ClassData& c, Change* ch) { return SetTotalPoints(c, 12.25, ch); }},
    {"column selection", 5, nullptr, ChangeKind::set_selection, 1,
     [](ClassData& c, Change* ch) {
         // Compared with the filled class, column 0 is switched off and column 3 on, so the
         // reverse has to restore changes in both directions.
         short selection[kColumnCount] = {0, 1, 0, 1};
         return SetColumnSelection(c, selection, ch);
     }},
    {"letter grade value", 5, nullptr, ChangeKind::set_grade_value, 1,
     [](ClassData& c, Change* ch) { return SetGradeValue(c, 12, 0.5f, ch); }},
    {"letter grade text", 5, nullptr, ChangeKind::set_grade_value, 1,
     [](ClassData& c, Change* ch) { return PutGradeValueText(c, 3, "3.4", ch); }},
    {"top grade", 5, nullptr, ChangeKind::set_top_grade, 1,
     [](ClassData& c, Change* ch) { return SetTopGrade(c, 0, ch); }},
    {"default letter grades", 5, nullptr, ChangeKind::reset_letter_grades, 1,
     [](ClassData& c, Change* ch) { return ResetLetterGrades(c, ch); }},
    {"default layout", 5, nullptr, ChangeKind::set_default_layout, 1,
     [](ClassData& c, Change* ch) { return SetDefaultLayout(c, LAYOUT_SPREADSHEET, ch); }},
    {"lock level", 5, nullptr, ChangeKind::set_lock_level, 1,
     [](ClassData& c, Change* ch) {
         // The result is not taken from the call; the fixed 1 just fits the table's common
         // signature.
         SetAccessLevel(c, ACCESS_ALL_LOCKED, ch);
         return 1;
     }},
    {"scores-changed mark cleared", 5, nullptr, ChangeKind::set_scores_changed, 1,
     [](ClassData& c, Change* ch) {
         ClearScoresChanged(c, ch);
         return 1;
     }},
    {"stored averages", 5, nullptr, ChangeKind::store_averages, 1,
     [](ClassData& c, Change* ch) {
         // Three texts for a class of five, so the call covers fewer rows than there are. "99.999"
         // with its terminator fills the 7 bytes exactly, and the empty text is the other extreme.
         const char texts[3][7] = {"  1.5", "99.999", ""};
         const double total = 7.0;
         return StoreAverages(c, texts, 3, &total, ch);
     }},
    {"averaging", 5, nullptr, ChangeKind::store_averages, 1,
     [](ClassData& c, Change* ch) { return RunAveraging(c, nullptr, ch); }},
    {"compute averages", 5,
     [](ClassData& c) {
         // With no column selected, computing the averages must still change the class and record
         // it as stored averages.
         short none[kColumnCount] = {};
         SetColumnSelection(c, none);
     },
     ChangeKind::store_averages, 1,
     [](ClassData& c, Change* ch) { return ComputeAverages(c, nullptr, ch); }},
    {"z scores", 5, nullptr, ChangeKind::store_averages, 1,
     [](ClassData& c, Change* ch) { return ZScores(c, nullptr, ch); }},
    {"drop low scores", 5, nullptr, ChangeKind::drop_scores, 1,
     [](ClassData& c, Change* ch) { return DropLowScores(c, nullptr, ch); }},
    {"drop high and low", 5, nullptr, ChangeKind::drop_scores, 1,
     [](ClassData& c, Change* ch) { return DropHighAndLow(c, nullptr, ch); }},
    {"un-drop all", 5, nullptr, ChangeKind::drop_scores, 1,
     [](ClassData& c, Change* ch) { return UndropAll(c, ch); }},
    {"clear the class", 5, nullptr, ChangeKind::clear_class, 1,
     [](ClassData& c, Change* ch) { return ClearTable(c, ch); }},
    {"new class record", 5, nullptr, ChangeKind::reset_class, 1,
     [](ClassData& c, Change* ch) { return ResetClassRecord(c, ch); }},
    {"new table over the old", 5, nullptr, ChangeKind::new_table, 1,
     [](ClassData& c, Change* ch) { return AllocateTable(c, nullptr, ch); }},
    {"table released", 5, nullptr, ChangeKind::release_table, 1,
     [](ClassData& c, Change* ch) { return ReleaseTable(c, ch); }},
    {"load from a file", 5, nullptr, ChangeKind::load_class, 1,
     [](ClassData& c, Change* ch) {
         // The structure is zeroed first, so the fields other than the name start out as zero.
         GradebookFile file{};
         std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s",
                       fixture_path("class_v200.tly").c_str());
         return ReadGradebookOnly(c, &file, nullptr, ch);
     }},
    {"roster students added", 5, nullptr, ChangeKind::add_roster_students, 1,
     [](ClassData& c, Change* ch) {
         // Neither the name nor the id occurs in FillClass, so an added student is the expected
         // change.
         RosterStudent s;
         s.name = "New, Nan";
         s.id = "2001";
         RosterCounts counts;
         std::vector<std::string> refusals;
         return AddRosterStudents(c, {s}, &counts, &refusals, nullptr, ch);
     }},
};

class ClassChange : public ::testing::TestWithParam<Case> {};

// Each operation: its change named, the class before it back byte for byte
// after the reverse, with the memory budget as it was, and the class after it
// again after reapplying.
TEST_P(ClassChange, ReverseGivesTheClassBeforeAndReapplyTheClassAfter) {
    const Case& c = GetParam();
    WatchedFlags flags;
    ClassData cls;
    FillClass(cls, c.students);
    // Preparation gets no Change, so its edits are not part of what is reversed later.
    if (c.prepare) c.prepare(cls);
    const std::string before = ClassBytes(cls);
    // Undoing a deletion has to take a student record again and undoing an append has to give one
    // back. Comparing the bytes in use for that tag finds a leaked or missing record that the
    // class contents would not show.
    const std::size_t records_before = memory_in_use(TAG_STUDENT_RECORD);
    const char flags_before[2] = {flags.flag1, flags.flag2};

    Change change;
    ASSERT_EQ(c.operation(cls, &change), c.result);
    EXPECT_EQ(change.kind, c.kind);
    EXPECT_FALSE(change.steps.empty());
    const std::string after = ClassBytes(cls);
    // Without this check an operation without effect would pass the rest, since before and after
    // would be equal anyway.
    ASSERT_FALSE(SameBytes(after, before)) << "the operation changed nothing";
    const std::size_t records_after = memory_in_use(TAG_STUDENT_RECORD);
    const char flags_after[2] = {flags.flag1, flags.flag2};

    // The same Change serves for reverse, reapply and a second reverse, so replaying it must not
    // use it up.
    ASSERT_EQ(ReverseChange(cls, change), 1);
    EXPECT_TRUE(SameBytes(ClassBytes(cls), before));
    EXPECT_EQ(memory_in_use(TAG_STUDENT_RECORD), records_before);
    EXPECT_EQ(flags.flag1, flags_before[0]);
    EXPECT_EQ(flags.flag2, flags_before[1]);

    ASSERT_EQ(ReapplyChange(cls, change), 1);
    EXPECT_TRUE(SameBytes(ClassBytes(cls), after));
    EXPECT_EQ(memory_in_use(TAG_STUDENT_RECORD), records_after);
    EXPECT_EQ(flags.flag1, flags_after[0]);
    EXPECT_EQ(flags.flag2, flags_after[1]);

    // Back and forth again: a change can be taken back after it was reapplied.
    ASSERT_EQ(ReverseChange(cls, change), 1);
    // Only the class contents are compared in this last round; memory and flags were checked in
    // the first.
    EXPECT_TRUE(SameBytes(ClassBytes(cls), before));
}

// The inverse of each operation's change, applied forward, takes the class
// back as ReverseChange does; and its own inverse takes it on again.
TEST_P(ClassChange, TheInverseAppliedForwardGivesTheClassBefore) {
    const Case& c = GetParam();
    WatchedFlags flags;
    ClassData cls;
    FillClass(cls, c.students);
    if (c.prepare) c.prepare(cls);
    const std::string before = ClassBytes(cls);
    Change change;
    ASSERT_EQ(c.operation(cls, &change), c.result);
    const std::string after = ClassBytes(cls);
    ASSERT_FALSE(SameBytes(after, before)) << "the operation changed nothing";

    // The inverse is a separate Change with as many steps as the original. It is passed to
    // ReapplyChange, so undoing here uses the forward path and not ReverseChange.
    const Change inverse = InverseChange(change);
    EXPECT_EQ(inverse.steps.size(), change.steps.size());
    ASSERT_EQ(ReapplyChange(cls, inverse), 1);
    EXPECT_TRUE(SameBytes(ClassBytes(cls), before));
    // Inverting twice must behave like the original change and lead to the class after the
    // operation.
    ASSERT_EQ(ReapplyChange(cls, InverseChange(inverse)), 1);
    EXPECT_TRUE(SameBytes(ClassBytes(cls), after));
}

// Each row is combined with each TEST_P of ClassChange, so both tests run once for every case.
INSTANTIATE_TEST_SUITE_P(EveryKind, ClassChange, ::testing::ValuesIn(kCases));

// A Change with no operation's step is what the caller gives it: its label,
// and an operation made of others keeps the outer name.
TEST(ClassChangeNames, TheCallersLabelOrTheKindsName) {
    ClassData cls;
    FillClass(cls, 5);
    Change sort;
    // The label is set before the operation runs and must survive it; ChangeText then prefers it
    // to the text for the kind.
    sort.label = "Sort by score";
    ASSERT_EQ(SortRecords(cls, ByName, &sort), 1);
    EXPECT_EQ(ChangeText(sort), "Sort by score");
    Change load_like;
    ASSERT_EQ(DropBlankRecords(cls, &load_like), 1);
    EXPECT_EQ(load_like.kind, ChangeKind::drop_blank_students) << "not delete_student";
    EXPECT_EQ(ChangeText(load_like), "Drop blank students");
    // FillClass with 5 students has one blank row, so exactly one removal is recorded. The step
    // has the form of a removed student while the kind still names the outer operation.
    ASSERT_EQ(load_like.steps.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<change_step::Removed>(load_like.steps[0]));
}

// An operation that does nothing records nothing, and the class is as it was.
TEST(ClassChangeNames, ARefusedOperationRecordsNoStep) {
    ClassData cls;
    FillClass(cls, 2);
    const std::string before = ClassBytes(cls);
    Change change;
    // With two students the valid rows are 0 and 1, so row 5 is refused. The three calls share one
    // Change, so a step recorded by any of them would show in the check below.
    EXPECT_EQ(SetScoreText(cls, 5, 0, "1", &change), -1);
    // The column passed is a valid one from the class itself, which leaves the index as the reason
    // for the refusal.
    EXPECT_EQ(PutColumn(cls, 24, cls.record().columns[0], &change), -1);
    EXPECT_EQ(DeleteRecord(cls, -1, &change), -1);
    EXPECT_TRUE(change.steps.empty());
    EXPECT_TRUE(SameBytes(ClassBytes(cls), before));
}

// Taking a deleted student back in needs a record from the memory budget:
// with none left the reverse says so and the class keeps what it had.
TEST(ClassChangeNames, AReverseThatNeedsMemoryFailsWhenNoneIsLeft) {
    ClassData cls;
    FillClass(cls, 3);
    Change change;
    ASSERT_EQ(DeleteRecord(cls, 1, &change), 1);
    const std::string after = ClassBytes(cls);
    const std::size_t budget = memory_budget_bytes();
    // Total minus free is what is in use, so the new budget leaves nothing over. With a budget of
    // 1000 and 300 free it becomes 700, all of it taken.
    memory_set_budget(budget - memory_free_bytes());
    // EXPECT and not ASSERT, so that the budget is restored on the next line even if this check
    // fails.
    EXPECT_EQ(ReverseChange(cls, change), -1);
    memory_set_budget(budget);
    // A failed reverse must leave no half-done work behind: the class still equals the one after
    // the deletion.
    EXPECT_TRUE(SameBytes(ClassBytes(cls), after));
    // The failed attempt must not spoil the Change either; the same record works once there is
    // memory again.
    EXPECT_EQ(ReverseChange(cls, change), 1);
    EXPECT_EQ(StudentCount(cls), 3);
}

} // namespace
