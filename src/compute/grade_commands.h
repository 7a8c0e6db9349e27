// The commands of the Stats menu that compute grades. The dispatcher stores
// the spreadsheet view into the student table before each and refills the
// view after; a command that shows something after changing the table
// refills it first (through the Session).
#pragma once

struct Session;
// 201: the Averaging Method dialog. 1 accepted, 0 not, -1 not built.
int AveragingMethodCommand(Session& session);
// 202: averages every student over every column that holds a score, refills
// the view and clears the averages-out-of-date mark (whatever the run gave).
// Returns 1.
int ComputeAverageCommand(Session& session);
// 203: the same over the columns the user leaves ticked in Select Score
// Columns. 1 when the averages were computed; 0 when the dialog was
// cancelled or could not be built, or no column holds a score (nothing
// computed), or the run stopped.
int AverageOfCommand(Session& session);
// 204: the Normalized Distributions screen for the whole class.
int DistributionsCommand(Session& session);
// 205: every average replaced by its Z score. 1, or -1 (with a beep) when
// the averages do not read or do not vary.
int ZScoresCommand(Session& session);
// 206 to 209: the drop commands on the table, then the view refilled. 1.
int DropLowCommand(Session& session);
int DropNextLowestCommand(Session& session);
int DropHighAndLowCommand(Session& session);
int UndropAllCommand(Session& session);
// 211: the Letter Grades dialog. 1, or -1 when it could not be built.
int LetterGradesCommand(Session& session);
