#include "core/student_table.h"

#include "core/report.h"
#include "system/tagged_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kInUseScanLength = 20; // characters of a field that RecordInUse looks at

bool HaveTable() {
    const StudentTable& t = TheStudentTable();
    return t.records != nullptr && t.count >= 1;
}

bool ValidRow(int row) {
    return HaveTable() && row >= 0 && row < TheStudentTable().count;
}

StudentRecord* NewRecord() {
    return static_cast<StudentRecord*>(tagged_alloc(TAG_STUDENT_RECORD, sizeof(StudentRecord)));
}

void FreeRecord(StudentRecord* record) {
    tagged_free(TAG_STUDENT_RECORD, record);
}

// Copies a record field into the caller's buffer: at most length - 1
// characters once length is reduced to the field's size.
template <std::size_t N>
int GetField(int row, char (StudentRecord::*field)[N], char* buffer, int length) {
    if (!buffer || length < 1) return -1;
    buffer[0] = '\0';
    if (!ValidRow(row)) return -1;
    if (length > static_cast<int>(N)) length = static_cast<int>(N);
    const char* text = TheStudentTable().records[row]->*field;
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
    const std::size_t limit = N < kInUseScanLength ? N : kInUseScanLength;
    for (std::size_t i = 0; i < limit && field[i] != '\0'; ++i)
        if (field[i] != ' ') return true;
    return false;
}

} // namespace

StudentTable& TheStudentTable() {
    static StudentTable table;
    return table;
}

int AllocateTable(Report* report) {
    StudentTable& t = TheStudentTable();
    // A table that is already there is given back first, so nothing leaks.
    if (t.records) ReleaseTable();
    auto** refs = static_cast<StudentRecord**>(
        tagged_alloc(TAG_STUDENT_ARRAY, sizeof(StudentRecord*) * kMaxStudents));
    if (!refs) return -1;
    StudentRecord* first = NewRecord();
    if (!first) {
        tagged_free(TAG_STUDENT_ARRAY, refs);
        if (report) report->MemoryWarning();
        return -1;
    }
    ClearRecord(first);
    refs[0] = first;
    t.records = refs;
    t.count = 1;
    return 1;
}

int ReleaseTable() {
    StudentTable& t = TheStudentTable();
    if (!t.records) return -1;
    for (int i = 0; i < t.count; ++i)
        FreeRecord(t.records[i]);
    tagged_free(TAG_STUDENT_ARRAY, t.records);
    t.records = nullptr;
    t.count = -1;
    return 1;
}

int ClearTable() {
    if (!HaveTable()) return -1;
    StudentTable& t = TheStudentTable();
    for (int i = 1; i < t.count; ++i) {
        FreeRecord(t.records[i]);
        t.records[i] = nullptr;
    }
    t.count = 1;
    ClearRecord(t.records[0]);
    return 1;
}

int StudentCount(int* count) {
    if (!count) return -1;
    *count = HaveTable() ? TheStudentTable().count : -1;
    return HaveTable() ? 1 : -1;
}

int StudentCount() {
    return HaveTable() ? TheStudentTable().count : -1;
}

int GetRecord(int row, StudentRecord* out) {
    if (!out || !ValidRow(row)) return -1;
    *out = *TheStudentTable().records[row];
    return 1;
}

int PutRecord(int row, StudentRecord record) {
    if (!ValidRow(row)) return -1;
    *TheStudentTable().records[row] = record;
    return 1;
}

int AppendRecord(const StudentRecord& record, Report* report) {
    if (!HaveTable()) return -1;
    return InsertRecord(TheStudentTable().count, record, report);
}

int InsertRecord(int position, const StudentRecord& record, Report* report) {
    if (!HaveTable()) return -1;
    StudentTable& t = TheStudentTable();
    if (position < 0 || position > t.count || t.count >= kMaxStudents) return -1;
    StudentRecord* fresh = NewRecord();
    if (!fresh) {
        if (report) report->MemoryWarning();
        return -1;
    }
    *fresh = record;
    for (int i = t.count; i > position; --i)
        t.records[i] = t.records[i - 1];
    t.records[position] = fresh;
    ++t.count;
    return 1;
}

int DeleteRecord(int row) {
    if (!ValidRow(row)) return -1;
    StudentTable& t = TheStudentTable();
    if (t.count == 1) {
        ClearRecord(t.records[0]);
        return 1;
    }
    FreeRecord(t.records[row]);
    for (int i = row; i < t.count - 1; ++i)
        t.records[i] = t.records[i + 1];
    t.records[t.count - 1] = nullptr;
    --t.count;
    return 1;
}

int SortRecords(const RecordCompare& compare) {
    if (!HaveTable() || !compare) return -1;
    StudentTable& t = TheStudentTable();
    // A stable sort: records that compare equal keep their order. The
    // comparison is read as "a before b" only when it is below 0, so it must
    // be a consistent three-way comparison.
    std::stable_sort(
        t.records, t.records + t.count,
        [&compare](const StudentRecord* a, const StudentRecord* b) { return compare(a, b) < 0; });
    return 1;
}

int DropBlankRecords() {
    if (!HaveTable() || TheStudentTable().count <= 1) return -1;
    for (int row = TheStudentTable().count - 1; row >= 0; --row)
        if (!RecordInUse(*TheStudentTable().records[row])) DeleteRecord(row);
    return 1;
}

int LowestFreeNoteSlot(int* slot) {
    if (!slot) return -1;
    *slot = 0;
    if (!HaveTable()) return -1;
    bool used[256] = {};
    used[0] = true;
    const StudentTable& t = TheStudentTable();
    for (int i = 0; i < t.count; ++i)
        used[t.records[i]->note_slot] = true;
    for (int n = 1; n < 256; ++n) {
        if (!used[n]) {
            *slot = n;
            return 1;
        }
    }
    return 0; // every slot from 1 to 255 is taken
}

int GetAverageText(int row, char* buffer, int length) {
    return GetField(row, &StudentRecord::average, buffer, length);
}

int GetGradeText(int row, char* buffer, int length) {
    return GetField(row, &StudentRecord::grade, buffer, length);
}

int GetNameText(int row, char* buffer, int length) {
    return GetField(row, &StudentRecord::name, buffer, length);
}

int GetIdText(int row, char* buffer, int length) {
    return GetField(row, &StudentRecord::id, buffer, length);
}

int GetSectionText(int row, char* buffer, int length) {
    return GetField(row, &StudentRecord::section, buffer, length);
}

int GetScoreText(int row, int column, char* buffer, int length) {
    if (!buffer || length < 0) return -1;
    buffer[0] = '\0';
    if (!ValidRow(row) || column < 0 || column >= kScoreColumns) return -1;
    constexpr int kCap = static_cast<int>(sizeof(StudentRecord::scores[0]));
    if (length > kCap) length = kCap;
    const char* text = TheStudentTable().records[row]->scores[column];
    std::size_t n = strnlen(text, static_cast<std::size_t>(length));
    if (n > static_cast<std::size_t>(kCap - 1)) n = kCap - 1; // the field's own terminator
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return 1;
}

int SetAverageText(int row, const char* text) {
    if (!text || !ValidRow(row)) return -1;
    StoreText(TheStudentTable().records[row]->average, text);
    return 1;
}

int SetScoreText(int row, int column, const char* text) {
    if (!text || !ValidRow(row) || column < 0 || column >= kScoreColumns) return -1;
    StoreText(TheStudentTable().records[row]->scores[column], text);
    return 1;
}

int GetNoteSlot(int row, int* slot) {
    if (!slot) return -1;
    *slot = 0;
    if (!ValidRow(row)) return -1;
    *slot = TheStudentTable().records[row]->note_slot;
    return 1;
}

int SetNoteSlot(int row, int slot) {
    if (!ValidRow(row)) return -1;
    TheStudentTable().records[row]->note_slot = static_cast<unsigned char>(slot);
    return 1;
}

void ClearRecord(StudentRecord* record) {
    if (record) std::memset(record, 0, sizeof *record);
}

bool RecordInUse(const StudentRecord& record) {
    if (record.note_slot != 0) return true;
    if (FieldHasContent(record.average) || FieldHasContent(record.grade) ||
        FieldHasContent(record.name) || FieldHasContent(record.id))
        return true;
    for (const auto& score : record.scores)
        if (FieldHasContent(score)) return true;
    return false;
}
