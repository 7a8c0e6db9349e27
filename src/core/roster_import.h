// Students brought in from a roster in CSV (UTF-8; RFC 4180 quoting; CR LF
// or LF line ends; a UTF-8 byte-order mark at the start is skipped).
//
// The columns are named by a header row (the first row of the file), without
// regard to case, blanks, "_" or "-": "Name" (also "Student", "Student
// name", "Full name"), or "Last name" ("Last", "Surname", "Family name")
// with "First name" ("First", "Given name") joined as "Last, First"; "ID"
// ("Student ID", "ID number"); "Section" ("Sec"). Other columns are ignored.
// A roster without a header names its columns in a list instead
// ("name,id,section", "last,first,-,id": "-" or nothing skips a column);
// every row is then a student.
//
// Rows are counted from the first row of the file, the header included; a
// blank line is not a row, and a row whose fields are all blank is passed
// over. Texts are trimmed of blanks and tabs at both ends and converted into
// the PC character set.
#pragma once
#include "core/class_data.h"

#include <string>

struct Change;
struct Report;
#include <vector>

// Which field of a row holds what; -1 none.
struct RosterColumns {
    int name = -1;
    int last = -1;
    int first = -1;
    int id = -1;
    int section = -1;
};

// One student to add, in the PC character set.
struct RosterStudent {
    int row = 0;
    std::string name;
    std::string id;
    std::string section;
};

struct RosterRead {
    std::vector<RosterStudent> students; // the rows that can be added, in file order
    std::vector<std::string> refusals;   // one line per refused row, UTF-8
    std::string error;                   // why the whole file was refused
};

// Reads a list of column names (see above) into out. 1, or 0 with the reason
// in error (an unknown name, a name given twice, no name column).
int ParseRosterColumns(const char* list, RosterColumns* out, std::string* error);

// Reads the roster bytes. columns: null to take the columns from the header
// row. 1 read (students and refusals filled); -1 when the file as a whole is
// refused, with the reason in result->error and no students: it is not UTF-8
// text or holds a NUL byte, a quote is out of place or never closed, or the
// header names no name column. A row is refused (one line naming the row)
// for a name or ID longer than 25 characters or a section longer than 2, a
// character the PC character set has no byte for, a control character, or
// no name.
int ReadRoster(const std::string& bytes, const RosterColumns* columns, RosterRead* result);

struct RosterCounts {
    int added = 0;
    int skipped = 0;
    int refused = 0;
};

// Adds the students to the student table below the students there (a class
// that is one blank record gets its first student in that record). A student
// whose ID is already in the class, or, for a student without an ID, whose
// name is, is skipped (also when an earlier row of the roster added it).
// Once the class holds 300 students every further one is refused ("the class
// is full"). Refusals are appended to refusals; the out-of-memory warning of
// a student that could not be added goes into report (null drops it). 1,
// or -1 when there is no student table.
int AddRosterStudents(ClassData& cls, const std::vector<RosterStudent>& students,
                      RosterCounts* counts, std::vector<std::string>* refusals, Report* report,
                      Change* change = nullptr);
