/*
 * Turns the student table into CSV text. Header rows go through AppendExportRow, while student
 * fields go through AppendTrimmedField, which writes simple text directly and must give the same
 * bytes as the longer way through CsvFormulaGuarded and CsvField. A change to the guarding or
 * quoting rules therefore has to be made in both. The guard comes before the quoting, so its
 * apostrophe stands inside the quotes. CsvFormulaUnguarded takes the guard off again.
 */
#include "core/csv_export.h"

#include "core/class_record.h"
#include "core/student_table.h"
#include "core/cp437.h"

#include <csv.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The text without blanks at either end, as UTF-8.
std::string Trimmed(const char* cp437) {
    std::string s = cp437;
    const std::size_t first = s.find_first_not_of(' ');
    // A text of blanks alone has no first character to cut from and gives an empty field.
    if (first == std::string::npos) return {};
    const std::size_t last = s.find_last_not_of(' ');
    return cp437_to_utf8(s.substr(first, last - first + 1));
}

bool NeedsQuotes(const std::string& field) {
    if (field.empty()) return false;
    if (field.front() == ' ' || field.back() == ' ') return true;
    return field.find_first_of(",\"\r\n") != std::string::npos;
}

std::string Number(double value) {
    char text[40];
    // %g keeps six significant digits and drops trailing zeros: 100.0 gives "100" and 87.5 gives
    // "87.5".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

namespace {

bool StartsFormula(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// A sign, digits with at most one point (at least one digit), and an
// optional exponent: what every spreadsheet reads as a number.
bool PlainNumber(const std::string& s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && Digit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && Digit(s[i])) {
            ++i;
            ++digits;
        }
    }
    // A sign or a point alone is not a number.
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < n && Digit(s[i])) {
            ++i;
            ++exponent;
        }
        if (exponent == 0) return false;
    }
    // Anything left over makes it a formula: "-3+2" stops after "-3", at 2 of 4 characters.
    return i == n;
}

// Apostrophes, then a formula's first character.
bool ApostrophesBeforeFormula(const std::string& s) {
    const std::size_t first = s.find_first_not_of('\'');
    return first != 0 && first != std::string::npos && StartsFormula(s[first]);
}

} // namespace

std::string CsvFormulaGuarded(const std::string& field) {
    if (field.empty()) return field;
    // "=A1" becomes "'=A1", and "'=A1" becomes "''=A1"; "-3" stays, but "-3+2" becomes "'-3+2".
    // Without the second condition "=A1" and "'=A1" would give the same text and could not be told
    // apart afterwards.
    if ((StartsFormula(field[0]) && !PlainNumber(field)) || ApostrophesBeforeFormula(field))
        return "'" + field;
    return field;
}

std::string CsvFormulaUnguarded(const std::string& field) {
    if (!ApostrophesBeforeFormula(field)) return field;
    // rest is not empty here, since a formula's character follows the apostrophes. "''-3" still
    // loses one apostrophe, because its rest "'-3" is a text that was guarded.
    const std::string rest = field.substr(1);
    // "'-3" came from "-3" only if "-3" were guarded, which a number is not.
    if (rest[0] != '\'' && PlainNumber(rest)) return field;
    return rest;
}

std::string CsvField(const std::string& field) {
    if (!NeedsQuotes(field)) return field;
    // The first call, with no buffer, only returns the length with the outer quotes and doubled
    // inner ones; the second fills a string of that size.
    const std::size_t need = csv_write(nullptr, 0, field.data(), field.size());
    std::string quoted(need, '\0');
    csv_write(quoted.data(), quoted.size(), field.data(), field.size());
    return quoted;
}

namespace {

// Appends a field of the class (PC characters, at most max bytes, blanks at
// either end taken off) to out as Trimmed, AppendExportRow and CsvField
// would: printable ASCII that needs neither quotes nor a formula's guard
// straight from the record, anything else through the conversion.
void AppendTrimmedField(std::string* out, const char* text, std::size_t max, bool raw) {
    // The count is held to max, so a field that fills its array without a NUL is not read past its
    // end.
    std::size_t end = strnlen(text, max);
    std::size_t begin = 0;
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    // A leading apostrophe also leaves the direct way, because a formula's character may follow
    // it. So does "-3", which the longer way then recognizes as a number.
    bool plain = begin == end || raw || (!StartsFormula(text[begin]) && text[begin] != '\'');
    bool quoted = false; // a comma or a quote: the field goes in quotes
    // The loop stops at the first character that is not plain. quoted may then be incomplete, but
    // it is used only while plain holds.
    for (std::size_t i = begin; i < end && plain; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        plain = c >= 0x20 && c < 0x7F;
        if (c == ',' || c == '"') quoted = true;
    }
    if (plain && !quoted) {
        out->append(text + begin, end - begin);
        return;
    }
    if (plain) { // as CsvField quotes it: in quotes, a quote doubled
        *out += '"';
        for (std::size_t i = begin; i < end; ++i) {
            if (text[i] == '"') *out += '"';
            *out += text[i];
        }
        *out += '"';
        return;
    }
    // Conversion comes before the guard, so control bytes are already glyphs when it looks: a tab
    // byte is U+25CB by then and a carriage return U+266A, and neither is guarded or quoted.
    const std::string utf8 = cp437_to_utf8(std::string(text + begin, end - begin));
    *out += CsvField(raw ? utf8 : CsvFormulaGuarded(utf8));
}

void AppendExportRow(std::string* out, std::vector<std::string> fields, bool raw) {
    if (!raw)
        for (std::string& f : fields)
            f = CsvFormulaGuarded(f);
    AppendCsvRow(out, fields);
}

} // namespace

void AppendCsvRow(std::string* out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) *out += ',';
        *out += CsvField(fields[i]);
    }
    *out += '\n';
}

int ExportCsv(const ClassData& cls, const CsvExportOptions& options, std::string* out) {
    const int count = StudentCount(cls);
    // Returns before out is cleared, so the caller's text is left as it was.
    if (count < 1 || !out) return -1;
    out->clear();
    std::vector<std::string> row = {"Name", "ID", "Section", "Average", "Grade"};
    for (int i = 0; i < kColumnCount; ++i) {
        if (!options.columns[i]) continue;
        ScoreColumn column;
        GetColumn(cls, i, &column);
        std::string title = Trimmed(column.title);
        // A blank title in the third column, i = 2, gives "Score 3".
        row.push_back(title.empty() ? "Score " + std::to_string(i + 1) : title);
    }
    AppendExportRow(out, row, options.raw);
    if (options.with_points) {
        // Under Average: what the averages are out of.
        row = {"Points and weight", "", "", "points " + Number(GetTotalPoints(cls)), ""};
        for (int i = 0; i < kColumnCount; ++i) {
            if (!options.columns[i]) continue;
            ScoreColumn column;
            GetColumn(cls, i, &column);
            const double points = column.type[0] == 'N' ? column.points : TopGradeValue(cls);
            row.push_back("points " + Number(points) + "; weight " + Number(column.weight));
        }
        AppendExportRow(out, row, options.raw);
    }
    // Room for about 200 bytes a student, to save repeated growing; longer rows still fit.
    out->reserve(out->size() + static_cast<std::size_t>(count) * 200);
    int written = 0;
    for (int r = 0; r < count; ++r) {
        StudentRecord record;
        // out already holds the header and the rows before this one, so its text counts only when
        // the result is not -1.
        if (GetRecord(cls, r, &record) != 1) return -1;
        if (!RecordInUse(record)) continue;
        AppendTrimmedField(out, record.name, sizeof record.name, options.raw);
        for (const auto& [text, size] :
             {std::pair<const char*, std::size_t>{record.id, sizeof record.id},
              {record.section, sizeof record.section},
              {record.average, sizeof record.average},
              {record.grade, sizeof record.grade}}) {
            *out += ',';
            AppendTrimmedField(out, text, size, options.raw);
        }
        for (int i = 0; i < kColumnCount; ++i) {
            if (!options.columns[i]) continue;
            char cell[7];
            std::memcpy(cell, record.scores[i], sizeof cell);
            // The filter takes only a pointer, so the copy must end in a NUL. It may change the
            // copy freely; the class keeps its score.
            cell[6] = '\0';
            if (options.cell_filter) options.cell_filter(cell);
            *out += ',';
            AppendTrimmedField(out, cell, sizeof cell, options.raw);
        }
        *out += '\n';
        // Rows skipped as not in use are not counted, so the result can be less than the student
        // count, even 0.
        ++written;
    }
    return written;
}
