// The Enter Scores entry window: a list of every student's name beside an
// empty score cell, with Done and Cancel. Three key handlers: manual entry,
// the automatic adder (numerical; the adder opens on every blank row) and
// quick letters (letter; the keypad digits type A B C / D F X / A B C).
#pragma once

#include <string>

struct ScoreColumn; // core/class_record.h
struct Session;     // ui/session.h

// The letter a digit stands for in quick letter mode ('1' to '9'), or 0.
char QuickLetterOf(unsigned char digit);

// Runs the window for score column 0..23 with the type (ENTRY_NUMERICAL or
// ENTRY_LETTER) and the entry aid. The column's settings go into the class
// record as the window opens, and each score into the student table as it
// is accepted (Enter on it, or the cursor leaving its row or the list; an
// adder's sum as the adder closes): each is a step of the undo history and a
// record of the change journal at once, so that a killed program loses at
// most the score being typed. Done stores every row once more (a row never
// visited as six blanks). 1 when the scores were stored; 0 when the teacher
// cancelled: the class, the history and its redo steps are then as before
// the window, and the journal has a record that takes its records back; -1
// when it could not be built (the out-of-memory warning has been shown;
// nothing was stored).
int EntryWindow(Session& session, int column, int type, int aid, const ScoreColumn& settings);

// The names of the window's steps ("Undone: Score for Adams, Ann"): a score
// typed or an adder's sum for the student name (at most 25 characters;
// blanks at its end left out), and the record that takes a cancelled
// window's steps back.
std::string EntryScoreStepLabel(const char* name, bool adder);
inline constexpr const char kEntryCancelledLabel[] = "Score entry cancelled";
