// The class as CSV for other programs (a school's information system, a
// learning platform, a spreadsheet): one row per student, UTF-8, LF line
// ends, fields quoted as RFC 4180 asks (only where a field holds a comma, a
// quote, a line end or blanks at either end).
//
// Columns: "Name", "ID", "Section", "Average", "Grade", then one per score
// column chosen, headed by its title ("Score N" for a blank title, N = 1..24).
// Every text is trimmed of blanks at both ends and converted from the PC
// character set. An optional second header row gives the full marks and the
// weight of each score column ("points 100; weight 1"; a letter column's
// full marks are the top grade value, as averaging uses them) and the total
// points of the averages.
#pragma once
#include "core/class_data.h"

#include <string>
#include <vector>

struct CsvExportOptions {
    short columns[24] = {}; // 1: score column i is written
    bool with_points = false;
    // Applied to a copy of each score cell before it is written (for example
    // taking out a drop mark); null writes the cell as it stands.
    int (*cell_filter)(char* text) = nullptr;
    // Every field as it stands, formulas too (CsvFormulaGuarded is not
    // applied).
    bool raw = false;
};

// A field that a spreadsheet would take for a formula (one that starts with
// "=", "+", "-", "@", a tab or a carriage return) with an apostrophe before
// it, which spreadsheets show as text; a plain number ("-3", "+2.5", "-1e3")
// is a number and stays as it is. A field that starts with apostrophes
// before such a character gets one more, so that CsvFormulaUnguarded gives
// every field back exactly.
std::string CsvFormulaGuarded(const std::string& field);
// The field as it was before CsvFormulaGuarded: one apostrophe less where
// apostrophes stand before a formula's first character.
std::string CsvFormulaUnguarded(const std::string& field);

// The CSV text of the student table and the class record into out
// (replaced). Records not in use are left out. The number of student rows
// written, or -1 when there is no student table.
int ExportCsv(const ClassData& cls, const CsvExportOptions& options, std::string* out);

// One field (UTF-8) as it stands in a CSV line: quoted (through libcsv) where
// it holds a comma, a quote, a line end or blanks at either end.
std::string CsvField(const std::string& field);
// Appends one row of fields and its LF to out.
void AppendCsvRow(std::string* out, const std::vector<std::string>& fields);
