// The rows of a CSV text as libcsv hands them over, and the check that the
// text is UTF-8 without a NUL byte, shared by the roster and score imports.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct CsvRows {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row; // the row being read
};

// libcsv's callbacks, with a CsvRows as their data.
void CsvRowsOnField(void* data, std::size_t len, void* rows);
void CsvRowsOnRow(int end, void* rows);

// Where the bytes are not UTF-8 text: the line number (what is wrong in
// what), or 0 when they are.
int FirstLineNotUtf8(const std::string& bytes, std::string* what);
