// Feeds arbitrary bytes to the roster reader, as a file with a header row or
// read through a list of columns. Nothing may crash; every refusal is one
// line; and the class the roster makes, exported as CSV and imported into a
// new class, comes back the same: every name, ID and section byte for byte,
// in the same order.
#include "core/roster_import.h"
#include "core/class_data.h"
#include "core/csv_export.h"
#include "core/student_table.h"
#include "core/report.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Fresh(ClassData& cls) {
    if (StudentCount(cls) >= 0) ReleaseTable(cls);
    Report report;
    if (AllocateTable(cls, &report) != 1) std::abort();
    ClearTable(cls);
}

// The roster's students added to a new class.
bool Import(ClassData& cls, const std::string& bytes, const RosterColumns* columns) {
    RosterRead read;
    if (ReadRoster(bytes, columns, &read) != 1) {
        if (read.error.empty() || !read.students.empty()) std::abort();
        return false;
    }
    for (const std::string& line : read.refusals)
        if (line.find('\n') != std::string::npos || line.size() > 400) std::abort();
    Fresh(cls);
    RosterCounts counts;
    std::vector<std::string> refusals;
    Report report;
    if (AddRosterStudents(cls, read.students, &counts, &refusals, &report) != 1) std::abort();
    if (counts.added > 300) std::abort();
    return true;
}

const char* const kLists[] = {"name,id,section", "last,first,-,id", "section,name"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    RosterColumns columns;
    const RosterColumns* chosen = nullptr;
    if (data[0] % 4 != 3) {
        std::string why;
        if (ParseRosterColumns(kLists[data[0] % 4], &columns, &why) != 1) std::abort();
        chosen = &columns;
    }
    ClassData first, second;
    if (!Import(first, bytes, chosen)) return 0;
    CsvExportOptions options;
    std::string csv;
    const int written = ExportCsv(first, options, &csv);
    if (written < 0) std::abort();
    if (!Import(second, csv, nullptr)) {
        // Only a class of no student exports a file that names nobody.
        if (written != 0) std::abort();
        return 0;
    }
    if (StudentCount(first) != StudentCount(second)) std::abort();
    for (int row = 0; row < StudentCount(first); ++row) {
        StudentRecord a, b;
        if (GetRecord(first, row, &a) != 1 || GetRecord(second, row, &b) != 1) std::abort();
        if (std::strcmp(a.name, b.name) != 0 || std::strcmp(a.id, b.id) != 0 ||
            std::strcmp(a.section, b.section) != 0)
            std::abort();
    }
    return 0;
}
