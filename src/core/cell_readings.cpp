/*
 * Judges a score cell's bytes and fills the class's cache of readings on demand. ReadRowCells
 * first spreads a change of the whole table over the per-row stale flags, then reads again just
 * the row asked for, and only if that row is stale.
 */
#include "core/cell_readings.h"

#include "core/class_data_internal.h"
#include "core/score_cell.h"

#include <cstring>

CellReading ReadCellBytes(const char (&cell)[7]) {
    CellReading r{0.0f, 0, 0, CELL_MARK_ERROR};
    float value = 0.0f;
    if (ReadScoreCell(cell, &value)) {
        r.value = value;
        r.score = 1;
    }
    int index = 0;
    if (ReadLetterCell(cell, &index)) r.letter = static_cast<signed char>(index + 1);
    bool star = false;
    bool dropped = false;
    bool excused = false;
    // The scan ends at the terminator or the seventh byte and gathers all the marks before one is
    // chosen, so "X*" is a star wherever the star stands.
    for (const char* q = cell; q < cell + sizeof cell && *q; ++q) {
        star |= *q == '*';
        dropped |= *q == 'H' || *q == 'L';
        excused |= *q == 'X' || *q == 'x';
    }
    r.mark = star      ? CELL_MARK_STAR
             : dropped ? CELL_MARK_DROPPED
             : excused ? CELL_MARK_EXCUSED
                       : CELL_MARK_ERROR;
    return r;
}

const CellReading* ReadRowCells(const ClassData& cls, int row) {
    CellReadingCache& cache = ClassDataAccess::Readings(const_cast<ClassData&>(cls));
    if (cache.all_stale) {
        std::memset(cache.stale, 1, sizeof cache.stale);
        cache.all_stale = false;
    }
    CellReading* readings = cache.cells[row];
    if (cache.stale[row]) {
        const StudentRecord& record = cls.student(row);
        for (int c = 0; c < kScoreColumns; ++c)
            readings[c] = ReadCellBytes(record.scores[c]);
        cache.stale[row] = 0;
    }
    return readings;
}
