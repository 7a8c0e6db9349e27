// The class record changed the way the program changes it, through the
// core's named operations, for tests that set one value at a time.
#pragma once

#include "core/class_data.h"

#include <cstring>

// One flag of the column selection.
inline void SetSelectionFlag(ClassData& cls, int column, short flag) {
    short selection[kColumnCount];
    std::memcpy(selection, cls.record().selection, sizeof selection);
    selection[column] = flag;
    SetColumnSelection(cls, selection);
}

// Every flag of the column selection.
inline void SetEverySelectionFlag(ClassData& cls, short flag) {
    for (int k = 0; k < kColumnCount; ++k)
        SetSelectionFlag(cls, k, flag);
}

// One column changed by edit (a function of ScoreColumn&).
template <typename Edit> void EditColumn(ClassData& cls, int column, Edit edit) {
    ScoreColumn c = cls.record().columns[column];
    edit(c);
    PutColumn(cls, column, c);
}

// Every value of the record, as record holds it.
inline void SetWholeRecord(ClassData& cls, const ClassRecord& record) {
    SetTotalPoints(cls, record.total_points);
    SetAveragingMethod(cls, record.method);
    SetColumnSelection(cls, record.selection);
    for (int k = 0; k < kColumnCount; ++k)
        PutColumn(cls, k, record.columns[k]);
    for (int g = 0; g < kGradeCount; ++g)
        SetGradeValue(cls, g, record.grades.values[g]);
    SetTopGrade(cls, record.grades.top_grade);
    SetDefaultLayout(cls, record.default_layout);
}
