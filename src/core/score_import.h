// Scores brought in from a CSV file of the school's online tools (a learning
// platform's gradebook export, a form, a quiz tool).
//
// The file: UTF-8 (a byte-order mark at the start is skipped), RFC 4180
// quoting, CR LF or LF line ends. Its first row names the columns, without
// regard to case or blanks:
//   - an ID column: "ID", "Student ID", "SIS User ID" or "ID number"; where
//     several are there, the one whose values match most of the class's IDs
//     (the first of them when none matches);
//   - a name column: "Name", "Student" (also "Student name", "Full name"),
//     or "Last name" with "First name" (read as "Last, First");
//   - columns that describe the student and hold no score: "Section",
//     "SIS Login ID", "Login ID", "Email", "Email address", "Username",
//     "Institution", "Department", and the platforms' "Last downloaded from
//     this course";
//   - every other titled column is a score column.
// A row whose first cell is "Points Possible" or "Points" is the points row:
// the full marks of each score column. A row whose fields are all blank is
// passed over. Rows are counted from the first row of the file, the header
// included.
//
// Students are matched by ID (the IDs compared as they are, trimmed), or by
// name: the names compared without regard to case, accents (over the PC
// character set: é is e) or runs of blanks, "Lee, Ann" also matching "Ann
// Lee". By default the ID column is used when one is there and at least one
// of its values is an ID of the class; else the name column.
//
// Each score column goes into the class's column whose title is the same
// (without regard to case or blanks; the title cut to the 12 places of a
// column title counts too, so that a file brought in twice finds the
// columns it filled), else into the first free column (blank title and no
// score in any student's cell), which takes the title (cut to 12 places,
// and said so), type "Num" and, from the points row, its points. A score is
// a number (as typed: at most six characters) and is written right-aligned
// in the cell's six places as a typed score is; an empty cell or "-" is no
// score, and the student's cell is left as it is.
#pragma once
#include "core/class_data.h"

#include <string>
#include <vector>

struct Change;

enum class ScoreMatch { automatic, id, name };

struct ScoreImportOptions {
    ScoreMatch match = ScoreMatch::automatic;
    int column = -1;        // 0..23: the class column for a file with one score column
    bool overwrite = false; // a cell holding another score takes the new one
};

// One cell to write.
struct ScoreWrite {
    int row;            // the student table row
    int column;         // the class column, 0..23
    int file_row;       // the row of the file it comes from
    char before[7];     // the cell as it is
    char after[7];      // right-aligned in six places
};

// One score column of the file and where it goes.
struct ScoreColumnPlan {
    int field;             // its place in the file's rows
    std::string title;     // in the file, UTF-8
    int column = -1;       // the class column, -1: none left
    bool fresh = false;    // a free column that takes the title, "Num" and the points
    ScoreColumn settings{}; // a fresh column's settings once written
};

struct ScoreImportPlan {
    std::vector<ScoreColumnPlan> columns;
    std::vector<ScoreWrite> writes;     // in file order
    int unchanged = 0;                  // cells that already hold the score
    int refused = 0;                    // scores refused, and cells kept
    int unmatched = 0;                  // rows that match no student
    bool by_id = true;                  // how the students were matched
    std::vector<std::string> notes;     // what is said about the columns, UTF-8
    std::vector<std::string> problems;  // one line per refusal, kept cell and unmatched row, in file order
    std::string error;                  // why the file was refused whole (nothing changes)
};

// Reads the file's bytes against the class and says what would change. 1,
// or -1 with the reason in plan->error: not UTF-8 text or a NUL byte, a
// quote out of place or never closed, no header, no ID or name column (or
// not the one asked for), no score column, or --column given with more than
// one score column.
int PlanScoreImport(const ClassData& cls, const std::string& bytes,
                    const ScoreImportOptions& options, ScoreImportPlan* plan);

// Takes the plan into the class: the fresh columns' settings, then every
// cell, and the scores-changed mark. The steps go into change (and to the
// class's recorder). 1, or -1 when there is no student table.
int ApplyScoreImport(ClassData& cls, const ScoreImportPlan& plan, Change* change = nullptr);

// The counts' line: "3 written, 1 unchanged, 0 refused, 2 unmatched".
std::string ScoreImportCounts(const ScoreImportPlan& plan);

// A line for one write, as the teacher reads it (UTF-8): the row, the
// student, the column's number and title, the cell before and after.
std::string ScoreWriteLine(const ClassData& cls, const ScoreImportPlan& plan, const ScoreWrite& w);
