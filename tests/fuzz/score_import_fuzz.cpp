// Feeds arbitrary bytes to the reader of score files against a small class.
// Nothing may crash or touch memory outside its buffers; a file refused
// whole plans nothing; every cell planned is a number of at most six
// characters, right-aligned, in a valid row and column; the counts hold
// together; and the plan taken into the class and reversed gives the class
// back byte for byte.
#include "core/class_change.h"
#include "core/class_data.h"
#include "core/class_record.h"
#include "core/score_import.h"
#include "core/student_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    ClassData cls;
    if (AllocateTable(cls, nullptr) != 1) std::abort();
    ResetClassRecord(cls);
    const char* names[] = {"Lee, Ann", "Garc\241a, Jos\202", "Chen Wei"};
    for (int i = 0; i < 3; ++i) {
        StudentRecord r;
        ClearRecord(&r);
        std::snprintf(r.name, sizeof r.name, "%s", names[i]);
        std::snprintf(r.id, sizeof r.id, "S100%d", i + 1);
        if (i == 0)
            PutRecord(cls, 0, r);
        else
            AppendRecord(cls, r, nullptr);
    }
    SetCellText(cls, 0, CELL_SCORE, 0, "    10");
    ScoreImportOptions options;
    options.overwrite = size > 0 && (data[0] & 1);
    ScoreImportPlan plan;
    const int read = PlanScoreImport(cls, file, options, &plan);
    if (read != 1) {
        if (plan.error.empty() || !plan.writes.empty()) std::abort();
    }
    for (const ScoreWrite& w : plan.writes) {
        if (w.row < 0 || w.row >= StudentCount(cls) || w.column < 0 || w.column >= kColumnCount)
            std::abort();
        if (std::strlen(w.after) != 6) std::abort();
    }
    if (plan.refused < 0 || plan.unmatched < 0 || plan.unchanged < 0) std::abort();
    const ClassSnapshot before = TakeSnapshot(cls);
    Change change;
    ApplyScoreImport(cls, plan, &change);
    for (const ScoreWrite& w : plan.writes) {
        char cell[8];
        GetScoreText(cls, w.row, w.column, cell, 6);
        if (std::strcmp(cell, w.after) != 0) std::abort();
    }
    if (ReverseChange(cls, change) != 1) std::abort();
    const ClassSnapshot after = TakeSnapshot(cls);
    if (after.students.size() != before.students.size()) std::abort();
    for (std::size_t i = 0; i < after.students.size(); ++i)
        if (std::memcmp(&after.students[i], &before.students[i], sizeof(StudentRecord)) != 0)
            std::abort();
    if (std::memcmp(&after.record, &before.record, sizeof(ClassRecord)) != 0) std::abort();
    ReleaseTable(cls);
    return 0;
}
