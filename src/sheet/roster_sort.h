// The roster's orders: by name (or ID), by average, by the score of one
// column, by section. Each sort reorders the student table with a stable
// sort (students whose keys compare equal keep their order); the dispatcher
// stores the view into the table before and refills it after.
#pragma once

class ClassData;
struct Session;
struct StudentRecord;

// Compares two texts byte by byte as unsigned codes, with a to z taken as A
// to Z (no other character is folded): <0, 0, >0; a text that is a prefix of
// the other compares lower. A null text counts as empty.
int CompareNoCase(const char* a, const char* b);

// The comparisons, each a consistent three-way order (<0: a first).
// By name, or by ID when show_ids is 1; empty first.
int CompareByName(const StudentRecord* a, const StudentRecord* b, int show_ids);
// By section, then as CompareByName.
int CompareBySection(const StudentRecord* a, const StudentRecord* b, int show_ids);
// Averages that do not read as numbers first (in reverse text order), then
// the highest average to the lowest.
int CompareByAverage(const StudentRecord* a, const StudentRecord* b);
// The cells of score column 0..23: cells that do not read as numbers first
// (letter grades from the best, other texts in text order), then the highest
// number to the lowest. A drop mark ("L=70", "H 95") is ignored, so a dropped
// score sorts by its number.
int CompareByScore(const StudentRecord* a, const StudentRecord* b, int column);

// Commands 302, 303, 304, 305. Sort by score refuses (0, with the
// status-line alert "Cursor is not in a score column.") unless the cursor is
// in a score field of the spreadsheet layout. 1 when the roster was sorted.
int Alphabetize(Session& session);
int RankByAverage(Session& session);
int SortByScore(Session& session);
int GroupBySection(Session& session);
// Sort by score on score column 0..23 of a class: each cell is read once,
// then the roster is ordered as CompareByScore orders it. 1 when sorted.
int SortByScoreColumn(ClassData& cls, int column);
