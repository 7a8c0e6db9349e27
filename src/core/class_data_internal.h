// Inside the core only (the layer check refuses it to every other folder):
// how the core's operations change a ClassData. An operation checks its
// arguments, makes the step it takes (class_change.h) and hands it to
// TakeStep, which carries it out and, when the caller wants the Change,
// appends it there. Reverse and reapply carry out the same steps.
#pragma once

#include "core/cell_readings.h"
#include "core/class_change.h"
#include "core/class_data.h"

#include <memory>

struct Report;

// Names the change for an operation: the kind is set only while it is none,
// so an operation made of others keeps the outer name. Null: nothing.
void BeginChange(Change* change, ChangeKind kind);

// Carries out step on cls (forward: to its after state; else to its before
// state). 1, or -1 when a record or the table could not be had from the
// memory budget (nothing changed).
int ApplyStep(ClassData& cls, const ChangeStep& step, bool forward);

// ApplyStep forward, and on success the step appended to change (when given)
// and to the class's recorder (when it has one, and it is not change).
int TakeStep(ClassData& cls, ChangeStep step, Change* change);

// For an operation that records its step itself (a whole snapshot): whether
// anyone wants it, and the step appended to change and to the recorder.
bool StepWanted(const ClassData& cls, const Change* change);
void NoteStep(ClassData& cls, ChangeStep step, Change* change);
// Room for count more steps in change and in the class's recorder, so that
// an operation of many steps (one per student) grows neither list step by
// step.
void ReserveSteps(ClassData& cls, Change* change, std::size_t count);

// Puts the class back as the snapshot holds it: records given back or taken
// from the memory budget as the count requires (the table's array first),
// every byte copied, the level and the mark told to the access watcher only
// when they differ. 1; -1 when memory ran out.
int RestoreSnapshot(ClassData& cls, const ClassSnapshot& snapshot);

// The fields, for the operations whose steps are a whole snapshot (a new
// table, a clear, a load): they change the class as before and record the
// snapshots on either side.
// What the score cells of each row read as (core/cell_readings.h): a row is
// read again when it is stale; all_stale marks every row so.
struct CellReadingCache {
    CellReading cells[kMaxStudents][kScoreColumns];
    unsigned char stale[kMaxStudents];
    bool all_stale = true;
};

struct ClassDataAccess {
    static ClassRecord& Record(ClassData& c) { return c.record_; }
    // The table to change: what its score cells read as is read again
    // afterwards, for every row.
    static StudentRecord**& Records(ClassData& c) {
        if (c.readings_) c.readings_->all_stale = true;
        return c.records_;
    }
    // One record to change in place, rows staying where they are: only that
    // row's readings are read again (and only when its score cells may
    // change).
    static StudentRecord& RecordInPlace(ClassData& c, int row, bool scores) {
        if (scores && c.readings_) c.readings_->stale[row] = 1;
        return *c.records_[row];
    }
    static CellReadingCache& Readings(ClassData& c) {
        if (!c.readings_) c.readings_ = std::make_unique<CellReadingCache>();
        return *c.readings_;
    }
    static short& Count(ClassData& c) { return c.count_; }
    static int& Level(ClassData& c) { return c.access_level_; }
    static int& Mark(ClassData& c) { return c.scores_changed_; }
    static Change*& Recorder(ClassData& c) { return c.recorder_; }
};

// Copies a field's bytes (as a Cell step keeps them) into a record
// (student_table.cpp).
void ApplyCellBytes(StudentRecord& record, CellField field, int column, const char* bytes);

// The access watcher (field_access.cpp): which = 2 with the level's flag,
// 1 with the mark's.
void TellFieldAccess(int which, char flag);
char AccessLevelFlag(int level);
