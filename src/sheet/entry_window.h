// The Enter Scores entry window: a list of every student's name beside an
// empty score cell, with Done and Cancel. Three key handlers: manual entry,
// the automatic adder (numerical; the adder opens on every blank row) and
// quick letters (letter; the keypad digits type A B C / D F X / A B C).
#pragma once

class ClassData; // core/class_data.h

// The letter a digit stands for in quick letter mode ('1' to '9'), or 0.
char QuickLetterOf(unsigned char digit);

// Runs the window for score column 0..23 with the type (ENTRY_NUMERICAL or
// ENTRY_LETTER) and the entry aid. 1 when the scores were stored into the
// student table (every student's cell of the column, normalised); 0 when the
// user cancelled (nothing stored); -1 when it could not be built (the
// out-of-memory warning has been shown).
int EntryWindow(ClassData& cls, int column, int type, int aid);
