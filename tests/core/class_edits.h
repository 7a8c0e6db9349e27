// The class record changed the way the program changes it, through the
// core's named operations, for tests that set one value at a time.
#pragma once

#include "core/class_data.h"

#include <cstring>

// One flag of the column selection.
inline void SetSelectionFlag(int column, short flag) {
    short selection[kColumnCount];
    std::memcpy(selection, TheClassData().record().selection, sizeof selection);
    selection[column] = flag;
    SetColumnSelection(TheClassData(), selection);
}

// Every flag of the column selection.
inline void SetEverySelectionFlag(short flag) {
    for (int k = 0; k < kColumnCount; ++k)
        SetSelectionFlag(k, flag);
}

// One column changed by edit (a function of ScoreColumn&).
template <typename Edit> void EditColumn(int column, Edit edit) {
    ScoreColumn c = TheClassData().record().columns[column];
    edit(c);
    PutColumn(TheClassData(), column, c);
}

// Every value of the record, as record holds it.
inline void SetWholeRecord(const ClassRecord& record) {
    SetTotalPoints(TheClassData(), record.total_points);
    SetAveragingMethod(TheClassData(), record.method);
    SetColumnSelection(TheClassData(), record.selection);
    for (int k = 0; k < kColumnCount; ++k)
        PutColumn(TheClassData(), k, record.columns[k]);
    for (int g = 0; g < kGradeCount; ++g)
        SetGradeValue(TheClassData(), g, record.grades.values[g]);
    SetTopGrade(TheClassData(), record.grades.top_grade);
    SetDefaultLayout(TheClassData(), record.default_layout);
}
