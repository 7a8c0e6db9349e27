// What each score cell of a class reads as, kept with the class and read
// again only for the rows that changed since: a cell typed makes its row be
// read again, a change of the table as a whole (a sort, an insert, a load)
// every row. The computations that read every cell of the class (averaging)
// read them from here.
#pragma once

#include "core/class_data.h"

// One cell's 7 bytes as the computations read them: as a number (score 1
// and the value, as ReadScoreCell reads it), as a letter grade (letter: its
// index + 1, as ReadLetterCell reads it; 0 when it is none), and, for a cell
// that reads as neither, its mark (CELL_MARK_*, as the averaging methods
// judge such a cell, the marks looked for in the order "*", H or L, X).
enum CellMark : signed char {
    CELL_MARK_ERROR, // none of the marks: the average cannot be computed
    CELL_MARK_STAR,
    CELL_MARK_DROPPED,
    CELL_MARK_EXCUSED,
};

struct CellReading {
    float value;
    signed char score;
    signed char letter;
    signed char mark;
};

// The readings of row 0 .. count() - 1: kScoreColumns of them, valid until
// the class next changes. The row is read again first when it changed since
// it was last read.
const CellReading* ReadRowCells(const ClassData& cls, int row);

// How a cell reads, straight from its bytes.
CellReading ReadCellBytes(const char (&cell)[7]);
