/*
 * Gathers the fields libcsv reports in row until the row's end moves them to rows, and separately
 * finds the first line of a text that is not acceptable UTF-8.
 */
#include "core/csv_rows.h"

#include "core/cp437.h"

#include <utility>

void CsvRowsOnField(void* data, std::size_t len, void* rows) {
    auto* p = static_cast<CsvRows*>(rows);
    // A null field is stored as an empty string, so the fields after it keep their places.
    p->row.emplace_back(data ? static_cast<const char*>(data) : "", data ? len : 0);
}

void CsvRowsOnRow(int, void* rows) {
    auto* p = static_cast<CsvRows*>(rows);
    p->rows.push_back(std::move(p->row));
    // A moved-from vector has no guaranteed content; clearing it makes the next row start empty.
    p->row.clear();
}

int FirstLineNotUtf8(const std::string& bytes, std::string* what) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    int line = 1;
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Plain ASCII (most of any roster) needs no decoding.
        if (s[i] >= 0x20 && s[i] < 0x80) {
            ++i;
            continue;
        }
        // Needs its own test, since the decoder accepts a NUL as a valid character.
        if (s[i] == '\0') {
            *what = "a NUL byte";
            return line;
        }
        char32_t cp = 0;
        const int n = utf8_decode_one(s + i, bytes.size() - i, &cp);
        // A character cut short by the end of the text counts as wrong too.
        if (n <= 0) {
            *what = "bytes that are not UTF-8";
            return line;
        }
        if (cp == '\n') ++line;
        i += static_cast<std::size_t>(n);
    }
    return 0;
}
