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

class ClassData;           // core/class_data.h: the class that holds the table
struct Change;             // core/class_change.h: what an operation changed

// The fields of a record, as one cell of the class.
enum CellField : unsigned char {
    CELL_AVERAGE,
    CELL_GRADE,
    CELL_NAME,
    CELL_ID,
    CELL_SECTION,
    CELL_SCORE,
    CELL_NOTE_SLOT,
};

// The table of a class: its count is -1 while no table is allocated, else 1
// to 300. Every operation that changes it takes the class and an optional
// Change, which it names and where it puts the steps it took
// (core/class_change.h).

// Whole table. Results: 1 success, -1 failure (no table, bad row, full, no memory).
// Where a record cannot be had, the out-of-memory warning goes into report
// (null: dropped).
int AllocateTable(ClassData& cls, Report* report, Change* change = nullptr);
int ReleaseTable(ClassData& cls, Change* change = nullptr);
int ClearTable(ClassData& cls, Change* change = nullptr);
int StudentCount(const ClassData& cls); // the count itself, -1 when there is no table
int GetRecord(const ClassData& cls, int row, StudentRecord* out);
int PutRecord(ClassData& cls, int row, StudentRecord record, Change* change = nullptr);
int AppendRecord(ClassData& cls, const StudentRecord& record, Report* report,
                 Change* change = nullptr);
int InsertRecord(ClassData& cls, int position, const StudentRecord& record, Report* report,
                 Change* change = nullptr);
int DeleteRecord(ClassData& cls, int row, Change* change = nullptr);
// Comparison of two records for SortRecords: <0 when a comes first, 0 when
// they are equal, >0 when b comes first; it must be a consistent ordering.
// It may carry what it compares by (a column), so no comparison needs a
// value kept aside for it.
using RecordCompare = std::function<int(const StudentRecord* a, const StudentRecord* b)>;
// Reorders the references (the records stay where they are); stable:
// records that compare equal keep their order.
int SortRecords(ClassData& cls, const RecordCompare& compare, Change* change = nullptr);
// The same, with a comparison of two rows of the table as it stands before
// the sort (so that a caller can read what each record sorts by once, into
// a list by row, and compare from there).
using RowCompare = std::function<int(int a, int b)>;
int SortRecordsByRow(ClassData& cls, const RowCompare& compare, Change* change = nullptr);
int DropBlankRecords(ClassData& cls, Change* change = nullptr);
// The lowest note slot from 1 upward that no record holds: 1 and the slot.
// When every number from 1 to 255 is taken: 0, with slot 0 (no free slot).
// -1 (slot 0) when there is no table.
int LowestFreeNoteSlot(const ClassData& cls, int* slot);

// One field. Getters take the caller's buffer size (reduced to the field's
// width) and give an empty text and -1 for a bad row or column.
int GetAverageText(const ClassData& cls, int row, char* buffer, int length);
int GetGradeText(const ClassData& cls, int row, char* buffer, int length);
int GetNameText(const ClassData& cls, int row, char* buffer, int length);
int GetIdText(const ClassData& cls, int row, char* buffer, int length);
int GetSectionText(const ClassData& cls, int row, char* buffer, int length);
// At most length characters: the buffer needs length + 1 places.
int GetScoreText(const ClassData& cls, int row, int column, char* buffer, int length);
// Setting a cell keeps the first characters of text that fit the field
// (its size less the terminator). column counts for CELL_SCORE only; for
// CELL_NOTE_SLOT use SetNoteSlot. 1, or -1 for a bad row, column or text.
int SetCellText(ClassData& cls, int row, CellField field, int column, const char* text,
                Change* change = nullptr);
int SetAverageText(ClassData& cls, int row, const char* text, Change* change = nullptr);
int SetGradeText(ClassData& cls, int row, const char* text, Change* change = nullptr);
int SetNameText(ClassData& cls, int row, const char* text, Change* change = nullptr);
int SetIdText(ClassData& cls, int row, const char* text, Change* change = nullptr);
int SetSectionText(ClassData& cls, int row, const char* text, Change* change = nullptr);
int SetScoreText(ClassData& cls, int row, int column, const char* text, Change* change = nullptr);
int GetNoteSlot(const ClassData& cls, int row, int* slot);
int SetNoteSlot(ClassData& cls, int row, int slot, Change* change = nullptr);
// The computed averages of rows 0 .. rows - 1 (texts[row], each cut to six
// characters like SetAverageText), and with total_points (null: left as it
// is) the class's total points. 1, or -1 with nothing changed when there is
// no table or rows is out of range.
int StoreAverages(ClassData& cls, const char (*texts)[7], int rows, const double* total_points,
                  Change* change = nullptr);

// One record, in or outside the table.
void ClearRecord(StudentRecord* record);
bool RecordInUse(const StudentRecord& record);
