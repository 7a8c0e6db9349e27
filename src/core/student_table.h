// The roster in memory: one StudentRecord per student, in roster order, at
// most 300. Every number in a record is kept as the text that was typed or
// computed; the computations convert when they need to.
#pragma once

#include <functional>

struct Report;

constexpr int kMaxStudents = 300;
constexpr int kScoreColumns = 24;

// One student: fixed-width, terminated texts and the note slot.
struct StudentRecord {
    char average[7];               // at most 6 characters
    char grade[3];                 // at most 2
    char name[26];                 // at most 25
    char id[26];                   // at most 25
    char section[3];               // at most 2
    char scores[kScoreColumns][7]; // at most 6 each
    unsigned char note_slot;       // 0: no note
};

// The table: count is -1 while no table is allocated, else 1 to 300.
struct StudentTable {
    StudentRecord** records = nullptr;
    short count = -1;
};

// The program's one table.
StudentTable& TheStudentTable();

// Whole table. Results: 1 success, -1 failure (no table, bad row, full, no memory).
// Where a record cannot be had, the out-of-memory warning goes into report
// (null: dropped).
int AllocateTable(Report* report);
int ReleaseTable();
int ClearTable();
int StudentCount(int* count);
int StudentCount(); // the count itself, -1 when there is no table
int GetRecord(int row, StudentRecord* out);
int PutRecord(int row, StudentRecord record);
int AppendRecord(const StudentRecord& record, Report* report);
int InsertRecord(int position, const StudentRecord& record, Report* report);
int DeleteRecord(int row);
// Comparison of two records for SortRecords: <0 when a comes first, 0 when
// they are equal, >0 when b comes first; it must be a consistent ordering.
// It may carry what it compares by (a column), so no comparison needs a
// value kept aside for it.
using RecordCompare = std::function<int(const StudentRecord* a, const StudentRecord* b)>;
// Reorders the references (the records stay where they are); stable:
// records that compare equal keep their order.
int SortRecords(const RecordCompare& compare);
int DropBlankRecords();
// The lowest note slot from 1 upward that no record holds: 1 and the slot.
// When every number from 1 to 255 is taken: 0, with slot 0 (no free slot).
// -1 (slot 0) when there is no table.
int LowestFreeNoteSlot(int* slot);

// One field. Getters take the caller's buffer size (reduced to the field's
// width) and give an empty text and -1 for a bad row or column.
int GetAverageText(int row, char* buffer, int length);
int GetGradeText(int row, char* buffer, int length);
int GetNameText(int row, char* buffer, int length);
int GetIdText(int row, char* buffer, int length);
int GetSectionText(int row, char* buffer, int length);
// At most length characters: the buffer needs length + 1 places.
int GetScoreText(int row, int column, char* buffer, int length);
int SetAverageText(int row, const char* text);
int SetScoreText(int row, int column, const char* text);
int GetNoteSlot(int row, int* slot);
int SetNoteSlot(int row, int slot);

// One record, in or outside the table.
void ClearRecord(StudentRecord* record);
bool RecordInUse(const StudentRecord& record);
