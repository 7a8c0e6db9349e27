/*
 * Carries out, records and takes back changes to a class, one step at a time. TakeStep runs a step
 * through StepApplier and, once it has worked, NoteStep appends it to the caller's Change and the
 * class's recorder. ReverseChange and ReapplyChange send stored steps through the same applier,
 * with the recorder set aside. Steps name rows by number, so they fit only the state they were
 * taken in and must be replayed in order. The student table is an array of kMaxStudents pointers
 * to separately allocated records, and its count is -1 while there is none.
 */
#include "core/class_data.h"

#include "core/class_change.h"
#include "core/class_data_internal.h"
#include "system/tagged_memory.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <variant>

using A = ClassDataAccess;

ClassData::ClassData() = default;

ClassData::~ClassData() {
    recorder_ = nullptr; // nothing is recorded of the class going away
    if (records_) ReleaseTable(*this);
}

namespace {

// The bytes are not set here: each caller tests for null and then copies a whole record over them.
StudentRecord* NewRecord() {
    return static_cast<StudentRecord*>(tagged_alloc(TAG_STUDENT_RECORD, sizeof(StudentRecord)));
}

bool ValidRow(const ClassData& cls, int row) {
    return cls.has_table() && row >= 0 && row < cls.count();
}

// The new record is allocated and filled before any pointer moves, so running out of memory leaves
// the table as it was. Pointers shift from the end down so that none is overwritten before it is
// copied: with count 3 and row 1, slot 2 goes to 3, slot 1 to 2, and the new record takes slot 1.
int InsertAt(ClassData& cls, int row, const StudentRecord& record) {
    StudentRecord** records = A::Records(cls);
    short& count = A::Count(cls);
    // A row equal to count is allowed and appends. A full table is refused because the array has
    // only kMaxStudents slots.
    if (!cls.has_table() || row < 0 || row > count || count >= kMaxStudents) return -1;
    StudentRecord* fresh = NewRecord();
    if (!fresh) return -1;
    std::memcpy(fresh, &record, sizeof record);
    for (int i = count; i > row; --i)
        records[i] = records[i - 1];
    records[row] = fresh;
    ++count;
    return 1;
}

int RemoveAt(ClassData& cls, int row) {
    StudentRecord** records = A::Records(cls);
    short& count = A::Count(cls);
    // The last remaining record cannot be removed, since a count below 1 reads as having no table
    // at all.
    if (!ValidRow(cls, row) || count < 2) return -1;
    // Freed before the shift, which overwrites this slot. With count 4 and row 1, slots 2 and 3
    // then move to 1 and 2, and slot 3 becomes null.
    tagged_free(TAG_STUDENT_RECORD, records[row]);
    for (int i = row; i < count - 1; ++i)
        records[i] = records[i + 1];
    records[count - 1] = nullptr;
    --count;
    return 1;
}

// Moves pointers only; the records stay where they are in memory. With order {2, 0, 1}, forward
// turns A B C into C A B, and backward turns C A B into A B C again. The order must name each row
// exactly once, or going forward would put one record in two slots.
int Reorder(ClassData& cls, const std::vector<short>& order, bool forward) {
    const int count = cls.count();
    // Without a table count is -1, which no length equals, so the pointer range below is never
    // built from it.
    if (static_cast<int>(order.size()) != count) return -1;
    StudentRecord** records = A::Records(cls);
    // A copy of the old arrangement is needed because the loop overwrites slots it has yet to
    // read.
    std::vector<StudentRecord*> now(records, records + count);
    for (int i = 0; i < count; ++i) {
        const int from = order[static_cast<std::size_t>(i)];
        if (from < 0 || from >= count) return -1;
        if (forward)
            records[i] = now[static_cast<std::size_t>(from)];
        else
            records[from] = now[static_cast<std::size_t>(i)];
    }
    return 1;
}

// The level is stored before the watcher is told. The watcher is told even when the level is
// unchanged, so a caller that wants silence must compare first, as RestoreSnapshot does.
void SetLevel(ClassData& cls, int level) {
    A::Level(cls) = level;
    TellFieldAccess(2, AccessLevelFlag(level));
}

void SetMark(ClassData& cls, int mark) {
    A::Mark(cls) = mark;
    TellFieldAccess(1, mark ? '*' : ' ');
}

// Applies one step; forward gives its after state, else its before state.
struct StepApplier {
    ClassData& cls;
    bool forward;

    template <typename T> const T& Pick(const T& before, const T& after) const {
        return forward ? after : before;
    }

    int operator()(const change_step::Cell& s) const {
        if (!ValidRow(cls, s.row)) return -1;
        // Only a score field marks the row's cached readings stale; the other fields leave them
        // valid.
        ApplyCellBytes(A::RecordInPlace(cls, s.row, s.field == CELL_SCORE), s.field, s.column,
                       forward ? s.after : s.before);
        return 1;
    }
    int operator()(const change_step::Student& s) const {
        if (!ValidRow(cls, s.row)) return -1;
        // The whole record is replaced, scores included, so the row's cached readings are always
        // marked stale.
        std::memcpy(&A::RecordInPlace(cls, s.row, true), &Pick(s.before, s.after),
                    sizeof(StudentRecord));
        return 1;
    }
    // Inserted and Removed are mirror images: each keeps the full record, so whichever direction
    // puts it back has every byte even though the removal freed the original.
    int operator()(const change_step::Inserted& s) const {
        return forward ? InsertAt(cls, s.row, s.record) : RemoveAt(cls, s.row);
    }
    int operator()(const change_step::Removed& s) const {
        return forward ? RemoveAt(cls, s.row) : InsertAt(cls, s.row, s.record);
    }
    int operator()(const change_step::Order& s) const { return Reorder(cls, s.order, forward); }
    int operator()(const change_step::Column& s) const {
        if (s.index < 0 || s.index >= kColumnCount) return -1;
        std::memcpy(&A::Record(cls).columns[s.index], &Pick(s.before, s.after),
                    sizeof(ScoreColumn));
        return 1;
    }
    int operator()(const change_step::Method& s) const {
        A::Record(cls).method = Pick(s.before, s.after);
        return 1;
    }
    int operator()(const change_step::TotalPoints& s) const {
        A::Record(cls).total_points = Pick(s.before, s.after);
        return 1;
    }
    int operator()(const change_step::Selection& s) const {
        std::memcpy(A::Record(cls).selection, forward ? s.after : s.before,
                    sizeof A::Record(cls).selection);
        return 1;
    }
    int operator()(const change_step::Grades& s) const {
        std::memcpy(&A::Record(cls).grades, &Pick(s.before, s.after), sizeof(LetterGradeTable));
        return 1;
    }
    int operator()(const change_step::Layout& s) const {
        A::Record(cls).default_layout = Pick(s.before, s.after);
        return 1;
    }
    int operator()(const change_step::Level& s) const {
        SetLevel(cls, Pick(s.before, s.after));
        return 1;
    }
    int operator()(const change_step::Mark& s) const {
        SetMark(cls, Pick(s.before, s.after));
        return 1;
    }
    int operator()(const change_step::Whole& s) const {
        const std::shared_ptr<const ClassSnapshot>& snapshot = Pick(s.before, s.after);
        // A step without a snapshot for the wanted side fails and leaves the class alone.
        return snapshot ? RestoreSnapshot(cls, *snapshot) : -1;
    }
};

} // namespace

void BeginChange(Change* change, ChangeKind kind) {
    if (change && change->kind == ChangeKind::none) change->kind = kind;
}

int ApplyStep(ClassData& cls, const ChangeStep& step, bool forward) {
    return std::visit(StepApplier{cls, forward}, step);
}

int TakeStep(ClassData& cls, ChangeStep step, Change* change) {
    const int result = ApplyStep(cls, step, true);
    // Noted only after success, so a Change never holds a step that was not taken. The move must
    // follow ApplyStep, which still reads the step.
    if (result == 1) NoteStep(cls, std::move(step), change);
    return result;
}

bool StepWanted(const ClassData& cls, const Change* change) {
    return change != nullptr || ChangeRecorder(cls) != nullptr;
}

void NoteStep(ClassData& cls, ChangeStep step, Change* change) {
    Change* recorder = A::Recorder(cls);
    // The recorder gets a copy first, because the move below empties the step. When the recorder
    // is the caller's own Change, the step is appended just once.
    if (recorder && recorder != change) recorder->steps.push_back(step);
    if (change) change->steps.push_back(std::move(step));
}

void ReserveSteps(ClassData& cls, Change* change, std::size_t count) {
    for (Change* c : {A::Recorder(cls), change}) {
        if (!c) continue;
        // Grown as push_back grows it (a list reserved again and again by a
        // little is not copied each time).
        const std::size_t wanted = c->steps.size() + count;
        // With 100 steps in a capacity of 100 and one more wanted, this reserves 200 rather than
        // 101. If both pointers name the same Change, the second pass finds the room already
        // there.
        if (wanted > c->steps.capacity())
            c->steps.reserve(std::max(wanted, 2 * c->steps.capacity()));
    }
}

void RecordChanges(ClassData& cls, Change* into) {
    A::Recorder(cls) = into;
}

Change* ChangeRecorder(const ClassData& cls) {
    // The accessor takes a non-const class; the cast is only to read the pointer, and nothing is
    // changed.
    return A::Recorder(const_cast<ClassData&>(cls));
}

ClassSnapshot TakeSnapshot(const ClassData& cls) {
    ClassSnapshot s;
    std::memcpy(&s.record, &cls.record(), sizeof s.record);
    s.has_table = cls.has_table();
    // Without a table count() is -1, so the loop does not run and students stays empty.
    for (int row = 0; row < cls.count(); ++row)
        s.students.push_back(cls.student(row));
    s.access_level = cls.access_level();
    s.scores_changed = cls.scores_changed();
    return s;
}

int RestoreSnapshot(ClassData& cls, const ClassSnapshot& snapshot) {
    StudentRecord**& records = A::Records(cls);
    short& count = A::Count(cls);
    // A snapshot with no students is treated like one with no table, so an array with zero records
    // is never left standing.
    if (!snapshot.has_table || snapshot.students.empty()) {
        if (records) ReleaseTable(cls);
    } else {
        const int wanted = static_cast<int>(snapshot.students.size());
        if (!records) {
            records = static_cast<StudentRecord**>(
                tagged_alloc(TAG_STUDENT_ARRAY, sizeof(StudentRecord*) * kMaxStudents));
            if (!records) return -1;
            count = 0;
        }
        // At most one of the two loops runs, and both work at the end of the table, so existing
        // records are reused. Going from 5 to 3 frees slots 4 and 3; going from 2 to 3 fills slot
        // 2. The count moves with each record so that it matches what is allocated at every point.
        for (; count > wanted; --count) {
            tagged_free(TAG_STUDENT_RECORD, records[count - 1]);
            records[count - 1] = nullptr;
        }
        for (; count < wanted; ++count) {
            StudentRecord* fresh = NewRecord();
            if (!fresh) {
                // The count is 0 only when the array was allocated just above, so giving it back
                // returns the class to having no table.
                if (count == 0) {
                    tagged_free(TAG_STUDENT_ARRAY, records);
                    records = nullptr;
                    count = -1;
                }
                return -1;
            }
            records[count] = fresh;
        }
        for (int row = 0; row < wanted; ++row)
            std::memcpy(records[row], &snapshot.students[static_cast<std::size_t>(row)],
                        sizeof(StudentRecord));
    }
    std::memcpy(&A::Record(cls), &snapshot.record, sizeof snapshot.record);
    // These come last, so a restore that ran out of memory never reaches the watcher calls.
    if (cls.access_level() != snapshot.access_level) SetLevel(cls, snapshot.access_level);
    if (cls.scores_changed() != snapshot.scores_changed) SetMark(cls, snapshot.scores_changed);
    return 1;
}

// The switch has no default; a new ChangeKind without a case here would be named by the empty
// string at the end.
const char* ChangeKindName(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::none:
        return "";
    case ChangeKind::set_cell:
        return "Set a cell";
    case ChangeKind::put_student:
        return "Change a student";
    case ChangeKind::append_student:
        return "Add a student";
    case ChangeKind::insert_student:
        return "Insert a student";
    case ChangeKind::delete_student:
        return "Delete a student";
    case ChangeKind::sort_students:
        return "Sort students";
    case ChangeKind::drop_blank_students:
        return "Drop blank students";
    case ChangeKind::set_column:
        return "Set a column";
    case ChangeKind::set_method:
        return "Set the averaging method";
    case ChangeKind::set_total_points:
        return "Set total points";
    case ChangeKind::set_selection:
        return "Select columns";
    case ChangeKind::set_grade_value:
        return "Set a letter grade";
    case ChangeKind::set_top_grade:
        return "Set the top grade";
    case ChangeKind::reset_letter_grades:
        return "Reset letter grades";
    case ChangeKind::set_default_layout:
        return "Set the default layout";
    case ChangeKind::set_lock_level:
        return "Lock fields";
    case ChangeKind::set_scores_changed:
        return "Mark scores changed";
    case ChangeKind::store_averages:
        return "Store averages";
    case ChangeKind::drop_scores:
        return "Drop scores";
    case ChangeKind::new_table:
        return "New student table";
    case ChangeKind::release_table:
        return "Release the student table";
    case ChangeKind::clear_class:
        return "Clear the class";
    case ChangeKind::reset_class:
        return "New class";
    case ChangeKind::load_class:
        return "Load the class";
    case ChangeKind::add_roster_students:
        return "Import a roster";
    case ChangeKind::clear_note_slots:
        return "Clear note slots";
    }
    return "";
}

std::string ChangeText(const Change& change) {
    return change.label.empty() ? std::string(ChangeKindName(change.kind)) : change.label;
}

namespace {

// The recorder set aside while a change is taken back or again.
class RecorderAside {
  public:
    explicit RecorderAside(ClassData& cls) : cls_(cls), saved_(A::Recorder(cls)) {
        A::Recorder(cls) = nullptr;
    }
    // Runs on every way out, the early -1 included, so the recorder is always put back.
    ~RecorderAside() { A::Recorder(cls_) = saved_; }
    RecorderAside(const RecorderAside&) = delete;
    RecorderAside& operator=(const RecorderAside&) = delete;

  private:
    ClassData& cls_;
    Change* saved_;
};

} // namespace

int ReverseChange(ClassData& cls, const Change& change) {
    RecorderAside aside(cls);
    // Last first matters because later steps rely on the rows earlier ones made. If a record was
    // inserted at row 2 and then a cell set in it, the cell must be undone while row 2 is still
    // that record. A failing step stops the loop, and the steps already undone stay undone.
    for (auto step = change.steps.rbegin(); step != change.steps.rend(); ++step)
        if (ApplyStep(cls, *step, false) != 1) return -1;
    return 1;
}

namespace {

// One step with its before and after exchanged.
struct Inverted {
    // Serves each step type with a before and an after; the overloads below take precedence for
    // the three that have none. A new step type without that pair needs its own overload. For a
    // Whole step only the shared pointers change places, so no snapshot is copied.
    template <typename Step> ChangeStep operator()(const Step& s) const {
        Step t = s;
        std::swap(t.before, t.after);
        return t;
    }
    ChangeStep operator()(const change_step::Inserted& s) const {
        return change_step::Removed{s.row, s.record};
    }
    ChangeStep operator()(const change_step::Removed& s) const {
        return change_step::Inserted{s.row, s.record};
    }
    ChangeStep operator()(const change_step::Order& s) const {
        // After: the record at row i was at row order[i] before; so before,
        // the record at row order[i] is the one at row i after.
        change_step::Order t;
        t.order.assign(s.order.size(), 0);
        // For order {2, 0, 1} this gives {1, 2, 0}; applied forward to C A B, that yields A B C.
        for (std::size_t i = 0; i < s.order.size(); ++i) {
            const short from = s.order[i];
            if (from >= 0 && static_cast<std::size_t>(from) < s.order.size())
                t.order[static_cast<std::size_t>(from)] = static_cast<short>(i);
        }
        return t;
    }
};

} // namespace

Change InverseChange(const Change& change) {
    Change inverse;
    inverse.kind = change.kind;
    inverse.label = change.label;
    for (auto step = change.steps.rbegin(); step != change.steps.rend(); ++step)
        inverse.steps.push_back(std::visit(Inverted{}, *step));
    return inverse;
}

int ReapplyChange(ClassData& cls, const Change& change) {
    RecorderAside aside(cls);
    for (const ChangeStep& step : change.steps)
        if (ApplyStep(cls, step, true) != 1) return -1;
    return 1;
}
