/*
 * Holds the operations on the roster: an array of references to separately allocated student
 * records, whose rows other code reads and edits. Allocating, releasing and clearing the table
 * work on the memory directly and note a pair of snapshots, one from before and one from after.
 * The edits to cells, records and row order instead build a change_step value that holds what is
 * to be done, and hand it to TakeStep, whose result they return or test. An operation that changes
 * the table begins its change before it checks its arguments, so a refused call has begun one too.
 * While a table exists it keeps at least one record, and several functions here rely on that.
 */
#include "core/student_table.h"

#include "core/class_data_internal.h"
#include "core/report.h"
#include "system/tagged_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

using A = ClassDataAccess;

// Matters for the name and the ID, which are 26 bytes: text that starts after 20 spaces is not
// seen there. The shorter fields are scanned whole.
constexpr int kInUseScanLength = 20; // characters of a field that RecordInUse looks at

bool ValidRow(const ClassData& cls, int row) {
    return cls.has_table() && row >= 0 && row < cls.count();
}

// Copies a record field into the caller's buffer: at most length - 1
// characters once length is reduced to the field's size.
template <std::size_t N>
int GetField(const ClassData& cls, int row, const char (StudentRecord::*field)[N], char* buffer,
             int length) {
    // The buffer is emptied before the row is checked, so a bad row still leaves the caller a
    // terminated text.
    if (!buffer || length < 1) return -1;
    buffer[0] = '\0';
    if (!ValidRow(cls, row)) return -1;
    // Keeps strnlen inside the field. For a grade (3 bytes) and a buffer of 80, length becomes 3
    // and at most 2 characters are copied.
    if (length > static_cast<int>(N)) length = static_cast<int>(N);
    const char* text = cls.student(row).*field;
    std::size_t n = strnlen(text, static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return 1;
}

// Stores the first size - 1 characters of text in a field, terminated.
template <std::size_t N> void StoreText(char (&field)[N], const char* text) {
    std::size_t n = strnlen(text, N - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}

// True when one of the first 20 characters of the field (up to its
// terminator) is not a space.
template <std::size_t N> bool FieldHasContent(const char (&field)[N]) {
    // Takes the smaller of field size and scan length, so a short field is not read past its end:
    // 7 for a score, 20 for a name.
    const std::size_t limit = N < kInUseScanLength ? N : kInUseScanLength;
    for (std::size_t i = 0; i < limit && field[i] != '\0'; ++i)
        if (field[i] != ' ') return true;
    return false;
}

// The bytes of one field of a record and how many there are.
char* FieldBytes(StudentRecord& r, CellField field, int column, std::size_t* size) {
    // column is used for CELL_SCORE alone and is not checked here, so callers must pass one from 0
    // to 23. The note slot is handed out as a single raw byte, not as text.
    switch (field) {
    case CELL_AVERAGE:
        *size = sizeof r.average;
        return r.average;
    case CELL_GRADE:
        *size = sizeof r.grade;
        return r.grade;
    case CELL_NAME:
        *size = sizeof r.name;
        return r.name;
    case CELL_ID:
        *size = sizeof r.id;
        return r.id;
    case CELL_SECTION:
        *size = sizeof r.section;
        return r.section;
    case CELL_SCORE:
        *size = sizeof r.scores[0];
        return r.scores[column];
    case CELL_NOTE_SLOT:
        break;
    }
    *size = sizeof r.note_slot;
    return reinterpret_cast<char*>(&r.note_slot);
}

// The step that gives a field the bytes of after (a copy of the record's
// field changed by the caller).
// The bytes a field of a record holds, its terminator's included.
std::size_t FieldSize(CellField field) {
    // These sizes must agree with the ones FieldBytes reports. SetCellText cuts by this function
    // while the step's bytes are copied by the other, so a new field needs a case in both.
    switch (field) {
    case CELL_AVERAGE:
        return sizeof StudentRecord::average;
    case CELL_GRADE:
        return sizeof StudentRecord::grade;
    case CELL_NAME:
        return sizeof StudentRecord::name;
    case CELL_ID:
        return sizeof StudentRecord::id;
    case CELL_SECTION:
        return sizeof StudentRecord::section;
    case CELL_SCORE:
        return sizeof StudentRecord::scores[0];
    case CELL_NOTE_SLOT:
        break;
    }
    return 1;
}

// Both before and after start as the full current bytes of the field. The caller then overwrites
// part of after, and whatever it does not touch, such as bytes behind a shorter text's terminator,
// stays equal on both sides.
change_step::Cell CellStep(const ClassData& cls, int row, CellField field, int column) {
    change_step::Cell step{row, field, column, {}, {}};
    std::size_t size = 0;
    // Only read: the record is not changed through it.
    const char* bytes =
        FieldBytes(const_cast<StudentRecord&>(cls.student(row)), field, column, &size);
    std::memcpy(step.before, bytes, size);
    std::memcpy(step.after, bytes, size);
    return step;
}

// Leans on the order of CellField: the five text fields come first, up to CELL_SECTION, and the
// note slot lies after CELL_SCORE, so it is refused. An enumerator added before CELL_SECTION would
// be accepted as a text field.
bool ValidField(CellField field, int column) {
    if (field == CELL_SCORE) return column >= 0 && column < kScoreColumns;
    return field <= CELL_SECTION;
}

} // namespace

// Writes the field's full width, bytes behind the terminator included, so bytes must point to at
// least that many (26 for a name, 1 for the note slot). Row and column are the caller's to check.
void ApplyCellBytes(StudentRecord& record, CellField field, int column, const char* bytes) {
    std::size_t size = 0;
    char* target = FieldBytes(record, field, column, &size);
    std::memcpy(target, bytes, size);
}

int AllocateTable(ClassData& cls, Report* report, Change* change) {
    BeginChange(change, ChangeKind::new_table);
    std::shared_ptr<const ClassSnapshot> before;
    // Must come before the old table is released, or the snapshot would show a class without its
    // students.
    if (StepWanted(cls, change)) before = std::make_shared<const ClassSnapshot>(TakeSnapshot(cls));
    // A table that is already there is given back first, so nothing leaks.
    if (A::Records(cls)) ReleaseTable(cls);
    // Room for all 300 references is taken at once. InsertRecord refuses a 301st student, which
    // keeps the count within this array.
    auto** refs = static_cast<StudentRecord**>(
        tagged_alloc(TAG_STUDENT_ARRAY, sizeof(StudentRecord*) * kMaxStudents));
    int result = -1;
    if (refs) {
        auto* first =
            static_cast<StudentRecord*>(tagged_alloc(TAG_STUDENT_RECORD, sizeof(StudentRecord)));
        if (!first) {
            // Without a first record the array is given back too, so the class is left with no
            // table rather than with an empty one.
            tagged_free(TAG_STUDENT_ARRAY, refs);
            if (report) report->MemoryWarning();
        } else {
            // Gives the record empty texts and note slot 0 before the class can reach it. A new
            // table therefore starts as one blank student, not as zero students.
            ClearRecord(first);
            refs[0] = first;
            A::Records(cls) = refs;
            A::Count(cls) = 1;
            result = 1;
        }
    }
    // A failed allocation is also noted when there was a table before, because that table has been
    // released by now and the class did change. With no table before and none after there is
    // nothing to note.
    if (before && (result == 1 || before->has_table))
        NoteStep(cls, change_step::Whole{before, std::make_shared<const ClassSnapshot>(TakeSnapshot(cls))},
                 change);
    return result;
}

int ReleaseTable(ClassData& cls, Change* change) {
    BeginChange(change, ChangeKind::release_table);
    if (!A::Records(cls)) return -1;
    std::shared_ptr<const ClassSnapshot> before;
    if (StepWanted(cls, change)) before = std::make_shared<const ClassSnapshot>(TakeSnapshot(cls));
    // A reference to the class's own pointer, so that setting it to null below takes the table out
    // of the class and not just out of a local copy.
    StudentRecord**& records = A::Records(cls);
    // The records go before the array, which holds the only references used here to reach them.
    for (int i = 0; i < A::Count(cls); ++i)
        tagged_free(TAG_STUDENT_RECORD, records[i]);
    tagged_free(TAG_STUDENT_ARRAY, records);
    records = nullptr;
    A::Count(cls) = -1;
    if (before)
        NoteStep(cls, change_step::Whole{before, std::make_shared<const ClassSnapshot>(TakeSnapshot(cls))},
                 change);
    return 1;
}

int ClearTable(ClassData& cls, Change* change) {
    BeginChange(change, ChangeKind::clear_class);
    if (!cls.has_table()) return -1;
    std::shared_ptr<const ClassSnapshot> before;
    if (StepWanted(cls, change)) before = std::make_shared<const ClassSnapshot>(TakeSnapshot(cls));
    StudentRecord** records = A::Records(cls);
    // Starts at 1: record 0 and the array are kept and reused, so clearing needs no new table
    // allocation and leaves the one blank student that a new table has.
    for (int i = 1; i < A::Count(cls); ++i) {
        tagged_free(TAG_STUDENT_RECORD, records[i]);
        records[i] = nullptr;
    }
    A::Count(cls) = 1;
    ClearRecord(records[0]);
    if (before)
        NoteStep(cls, change_step::Whole{before, std::make_shared<const ClassSnapshot>(TakeSnapshot(cls))},
                 change);
    return 1;
}

int StudentCount(const ClassData& cls) {
    return cls.count();
}

int GetRecord(const ClassData& cls, int row, StudentRecord* out) {
    if (!out || !ValidRow(cls, row)) return -1;
    *out = cls.student(row);
    return 1;
}

// Replaces the entire record, note slot included, so a caller that wants to change part of it
// should start from GetRecord. The step carries the old record and the new one.
int PutRecord(ClassData& cls, int row, StudentRecord record, Change* change) {
    BeginChange(change, ChangeKind::put_student);
    if (!ValidRow(cls, row)) return -1;
    return TakeStep(cls, change_step::Student{row, cls.student(row), record}, change);
}

int AppendRecord(ClassData& cls, const StudentRecord& record, Report* report, Change* change) {
    BeginChange(change, ChangeKind::append_student);
    if (!cls.has_table()) return -1;
    // A position equal to the count is valid for InsertRecord and means behind the last student.
    return InsertRecord(cls, cls.count(), record, report, change);
}

int InsertRecord(ClassData& cls, int position, const StudentRecord& record, Report* report,
                 Change* change) {
    BeginChange(change, ChangeKind::insert_student);
    if (!cls.has_table()) return -1;
    // A full table or a bad position is refused here without a warning. Only a step that fails
    // further down is reported as lack of memory.
    if (position < 0 || position > cls.count() || cls.count() >= kMaxStudents) return -1;
    if (TakeStep(cls, change_step::Inserted{position, record}, change) != 1) {
        if (report) report->MemoryWarning();
        return -1;
    }
    return 1;
}

int DeleteRecord(ClassData& cls, int row, Change* change) {
    BeginChange(change, ChangeKind::delete_student);
    if (!ValidRow(cls, row)) return -1;
    // The last remaining student is blanked instead of removed, which keeps the count at 1 or
    // more. The row can only be 0 here, since ValidRow has passed.
    if (cls.count() == 1) {
        StudentRecord blank;
        ClearRecord(&blank);
        return TakeStep(cls, change_step::Student{0, cls.student(0), blank}, change);
    }
    return TakeStep(cls, change_step::Removed{row, cls.student(row)}, change);
}

int SortRecordsByRow(ClassData& cls, const RowCompare& compare, Change* change) {
    BeginChange(change, ChangeKind::sort_students);
    if (!cls.has_table() || !compare) return -1;
    const int count = cls.count();
    // The new order as rows of the table as it stands: a stable sort, so
    // rows that compare equal keep their order. The comparison is read as
    // "a before b" only when it is below 0, so it must be a consistent
    // three-way comparison.
    change_step::Order step;
    // Entry i names the present row that belongs at place i. If rows 0, 1, 2 hold C, A, B and are
    // sorted by letter, the list goes from 0, 1, 2 to 1, 2, 0.
    step.order.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        step.order[static_cast<std::size_t>(i)] = static_cast<short>(i);
    // Only the list of row numbers moves while comparing. The table stays as it is until TakeStep,
    // so compare may read rows by number throughout the sort.
    std::stable_sort(step.order.begin(), step.order.end(),
                     [&compare](short a, short b) { return compare(a, b) < 0; });
    return TakeStep(cls, std::move(step), change);
}

int SortRecords(ClassData& cls, const RecordCompare& compare, Change* change) {
    if (!compare) {
        BeginChange(change, ChangeKind::sort_students);
        return -1;
    }
    // Turns row numbers into records for the caller's comparison. Capturing by reference is
    // enough, as the sort is finished before this call returns.
    return SortRecordsByRow(
        cls,
        [&cls, &compare](int a, int b) { return compare(&cls.student(a), &cls.student(b)); },
        change);
}

int DropBlankRecords(ClassData& cls, Change* change) {
    BeginChange(change, ChangeKind::drop_blank_students);
    if (!cls.has_table() || cls.count() <= 1) return -1;
    // Runs from the last row down, so a removal shifts only rows already looked at. If three rows
    // are all blank, rows 2 and 1 are removed, and row 0, by then the only one, is blanked by
    // DeleteRecord and stays.
    for (int row = cls.count() - 1; row >= 0; --row)
        if (!RecordInUse(cls.student(row))) DeleteRecord(cls, row, change);
    return 1;
}

int LowestFreeNoteSlot(const ClassData& cls, int* slot) {
    if (!slot) return -1;
    *slot = 0;
    if (!cls.has_table()) return -1;
    // One entry for each value an unsigned char can hold, so any note_slot is a valid index. Entry
    // 0 means no note and is marked as taken. With slots 1, 2 and 4 in use the search gives 3.
    bool used[256] = {};
    used[0] = true;
    for (int i = 0; i < cls.count(); ++i)
        used[cls.student(i).note_slot] = true;
    for (int n = 1; n < 256; ++n) {
        if (!used[n]) {
            *slot = n;
            return 1;
        }
    }
    return 0; // every slot from 1 to 255 is taken
}

int GetAverageText(const ClassData& cls, int row, char* buffer, int length) {
    return GetField(cls, row, &StudentRecord::average, buffer, length);
}

int GetGradeText(const ClassData& cls, int row, char* buffer, int length) {
    return GetField(cls, row, &StudentRecord::grade, buffer, length);
}

int GetNameText(const ClassData& cls, int row, char* buffer, int length) {
    return GetField(cls, row, &StudentRecord::name, buffer, length);
}

int GetIdText(const ClassData& cls, int row, char* buffer, int length) {
    return GetField(cls, row, &StudentRecord::id, buffer, length);
}

int GetSectionText(const ClassData& cls, int row, char* buffer, int length) {
    return GetField(cls, row, &StudentRecord::section, buffer, length);
}

int GetScoreText(const ClassData& cls, int row, int column, char* buffer, int length) {
    // Unlike in the other getters, length counts characters without the terminator, so 0 is
    // accepted and gives an empty text. A length of 3 on "87.5" copies "87." and writes four
    // bytes.
    if (!buffer || length < 0) return -1;
    buffer[0] = '\0';
    if (!ValidRow(cls, row) || column < 0 || column >= kScoreColumns) return -1;
    constexpr int kCap = static_cast<int>(sizeof(StudentRecord::scores[0]));
    if (length > kCap) length = kCap;
    const char* text = cls.student(row).scores[column];
    std::size_t n = strnlen(text, static_cast<std::size_t>(length));
    // With length capped at 7, strnlen could count seven characters if the field had no
    // terminator; this holds the copy to six.
    if (n > static_cast<std::size_t>(kCap - 1)) n = kCap - 1; // the field's own terminator
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return 1;
}

int SetCellText(ClassData& cls, int row, CellField field, int column, const char* text,
                Change* change) {
    BeginChange(change, ChangeKind::set_cell);
    if (!text || !ValidRow(cls, row) || !ValidField(field, column)) return -1;
    if (field == CELL_NOTE_SLOT) return -1;
    // text is copied into the step before TakeStep runs, so it may point into the table itself. An
    // average given as "87.12345" is cut to "87.123". A step is taken even when the cell already
    // holds the same text.
    change_step::Cell step = CellStep(cls, row, field, column);
    // The text goes into the field as StoreText puts it there: cut to the
    // field's room and terminated, the bytes after the terminator as they
    // were.
    const std::size_t n = strnlen(text, FieldSize(field) - 1);
    std::memcpy(step.after, text, n);
    step.after[n] = '\0';
    return TakeStep(cls, step, change);
}

int SetAverageText(ClassData& cls, int row, const char* text, Change* change) {
    return SetCellText(cls, row, CELL_AVERAGE, 0, text, change);
}

int SetGradeText(ClassData& cls, int row, const char* text, Change* change) {
    return SetCellText(cls, row, CELL_GRADE, 0, text, change);
}

int SetNameText(ClassData& cls, int row, const char* text, Change* change) {
    return SetCellText(cls, row, CELL_NAME, 0, text, change);
}

int SetIdText(ClassData& cls, int row, const char* text, Change* change) {
    return SetCellText(cls, row, CELL_ID, 0, text, change);
}

int SetSectionText(ClassData& cls, int row, const char* text, Change* change) {
    return SetCellText(cls, row, CELL_SECTION, 0, text, change);
}

int SetScoreText(ClassData& cls, int row, int column, const char* text, Change* change) {
    return SetCellText(cls, row, CELL_SCORE, column, text, change);
}

// A result of 1 with slot 0 means the student has no note; -1 with slot 0 means the row is bad.
int GetNoteSlot(const ClassData& cls, int row, int* slot) {
    if (!slot) return -1;
    *slot = 0;
    if (!ValidRow(cls, row)) return -1;
    *slot = cls.student(row).note_slot;
    return 1;
}

int SetNoteSlot(ClassData& cls, int row, int slot, Change* change) {
    BeginChange(change, ChangeKind::set_cell);
    if (!ValidRow(cls, row)) return -1;
    change_step::Cell step = CellStep(cls, row, CELL_NOTE_SLOT, 0);
    // Only the low eight bits are kept, so slot should be from 0 to 255, the range
    // LowestFreeNoteSlot works in.
    step.after[0] = static_cast<char>(static_cast<unsigned char>(slot));
    return TakeStep(cls, step, change);
}

int StoreAverages(ClassData& cls, const char (*texts)[7], int rows, const double* total_points,
                  Change* change) {
    BeginChange(change, ChangeKind::store_averages);
    // rows is checked against the count, which also keeps it within the 300 entries of changes
    // below.
    if (!cls.has_table() || !texts || rows < 0 || rows > cls.count()) return -1;
    // An average that comes out as it stands is no change: no step is taken
    // for it (the field's bytes after the text, as SetCellText leaves them,
    // included).
    bool changes[kMaxStudents];
    std::size_t count = 0;
    for (int row = 0; row < rows; ++row) {
        const char(&now)[7] = cls.student(row).average;
        const char* text = texts[row];
        std::size_t i = 0;
        // Compares at most six characters, the part that would be stored. A field "100.00" and a
        // text "100.001" match for all six and count as unchanged; a field "85.5" and a text "85"
        // match for two, but the field goes on, so that row is a change.
        while (i < sizeof now - 1 && text[i] && now[i] == text[i])
            ++i;
        // Equal up to the text's end (at most 6 characters), and the field
        // ends there too.
        changes[row] = !((i == sizeof now - 1 || !text[i]) && now[i] == '\0');
        count += changes[row] ? 1 : 0;
    }
    // The first pass only counts, so that the steps can be asked for in one go: one per changed
    // average and one more for the total points.
    ReserveSteps(cls, change, count + 1);
    for (int row = 0; row < rows; ++row)
        if (changes[row]) SetAverageText(cls, row, texts[row], change);
    if (total_points) SetTotalPoints(cls, *total_points, change);
    return 1;
}

void ClearRecord(StudentRecord* record) {
    // The record is nothing but character arrays and one byte, so zero bytes make each text empty
    // and the note slot 0.
    if (record) std::memset(record, 0, sizeof *record);
}

bool RecordInUse(const StudentRecord& record) {
    // A note alone keeps a student in use. The section is not looked at, so a row holding nothing
    // but a section counts as blank, and DropBlankRecords drops it.
    if (record.note_slot != 0) return true;
    if (FieldHasContent(record.average) || FieldHasContent(record.grade) ||
        FieldHasContent(record.name) || FieldHasContent(record.id))
        return true;
    for (const auto& score : record.scores)
        if (FieldHasContent(score)) return true;
    return false;
}
