// Dropping scores: marking each student's lowest (and highest) score so that
// the next averaging leaves it out, and taking the marks away again.
//
// A mark is a capital "L" (dropped as the lowest) or "H" (as the highest)
// written into the blanks in front of the score: with two or more leading
// blanks the last two become the mark and "=" ("    85" -> "  L=85"); with
// exactly one the mark replaces it (" 123.4" -> "L123.4"). Un-dropping blanks
// the first non-blank character when it is H or L, and an "=" right after it,
// so a marked cell comes back as exactly the text it was.
//
// A cell whose text has no leading blank (a text not padded on the left such
// as "85    ", or a six-character score such as "123456") has no room for a
// mark as it stands: writing one would lose a character of the score, since a
// cell holds at most 6. The same holds for a cell with exactly one leading
// blank followed by "=" (" =XX"), which un-dropping could not give back. Such
// a cell is still a candidate like any other. When it is the one chosen, its
// text is first right-aligned in the 6 characters ("85    " -> "    85"; the
// score does not change) and then marked, so Un-Drop all gives back the
// right-aligned text. When even that leaves no room (six characters in use),
// the student keeps every score: no other cell is marked in its place, and
// the command counts the student as not marked. Drop high and low marks both
// or neither.
//
// Candidates of one student, per eligible column in order: a cell that reads
// (a number in a numeric column, a letter grade in a letter column) with the
// fraction value / points (points below 0.001 count as 0.001) or grade value /
// top grade value (likewise); a cell holding "XX" (any case) with -200, so it
// goes first. A cell that does not read and holds a capital H or L (already
// marked) or an X is no candidate. Any other cell that does not read (blank,
// "*", junk) means this student gets no mark from the command at all.
// Ties go to the lower-numbered column.
#pragma once

#include "core/class_data.h"

struct Change;

// Drop eligibility: eligible[i] = 1 when column i's drop flag is 1 and at
// least one student's cell i holds a character other than a blank. 1 when some
// column is eligible, 0 when none, -1 when there is no student table.
int DropEligibility(const ClassData& cls, short eligible[24]);

// The commands. Each works on the class's student table only (the caller stores and
// refills the view) and returns 1, or -1 when there is no student table.
// unmarked, when given, receives the number of students whose chosen cell
// had no room for the mark (0 when there is no table).
// Drop low scores: un-drop every cell, then mark each student's lowest L.
int DropLowScores(ClassData& cls, int* unmarked, Change* change = nullptr);
// Drop next lowest: mark each student's lowest remaining candidate L.
int DropNextLowest(ClassData& cls, int* unmarked, Change* change = nullptr);
// Drop high and low: un-drop every cell, mark each student's lowest L and
// then the highest remaining candidate H.
int DropHighAndLow(ClassData& cls, int* unmarked, Change* change = nullptr);
// Un-Drop all: take the marks out of every cell of all 24 columns, whatever
// the columns' drop flags.
int UndropAll(ClassData& cls, Change* change = nullptr);

// 1 when a mark can be put into text without losing a character (see above).
int CellTakesDropMark(const char* text);
// Makes room for a mark in text (a cell of at most 6 characters, in a buffer
// of at least 7 bytes): when it takes no mark as it stands, its text without
// trailing blanks is right-aligned in 6 characters. 1 when text now takes a
// mark, 0 when it cannot (text unchanged).
int MakeRoomForDropMark(char* text);
// Puts mark ('L' or 'H') into text (a cell of at most 6 characters) in place
// of its leading blanks. 1 when marked, 0 when the cell takes no mark.
int PutDropMark(char* text, char mark);
// Takes a mark out of text: the first non-blank character, when it is H or L,
// becomes a blank, and so does an "=" right after it. 1 when a mark was found.
int RemoveDropMark(char* text);
