// Undo and redo: the steps taken on the Session's class since it was
// loaded or made new, each a Change (core/class_change.h) with its name.
//
// The class records every step any operation takes on it into `caught`
// (RecordChanges, from the Session's start). What was caught is closed as a
// step of the history where one thing the teacher did ends: the dispatcher
// closes each command as one step named by the command ("Sort by score"),
// and the view's store and the data box's store close each cell they
// changed as a step of its own ("Cell edit"). A close that changed nothing
// (a refused command) adds nothing. A class replaced as a whole (a load, a
// new class) clears the history; saving leaves it alone. Note texts are
// files of their own and outside the history: the note commands' marks are
// not steps.
//
// The budget: every step is kept while the history takes at most
// byte_limit bytes (kHistoryBytes, 64 MiB, counted by StepBytes); beyond it
// the oldest steps are dropped first, and the latest step always stays.
// A typed cell takes about half a kilobyte, a sort of 300 students about
// one, a Compute average of 300 students 150 to 300 KB.
#pragma once
#include "core/class_change.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

struct Session;

constexpr std::size_t kHistoryBytes = std::size_t{64} << 20;

// The name of a cell's step, typed in the view or the data box.
inline constexpr const char kCellStepLabel[] = "Cell edit";

struct UndoHistory {
    std::deque<Change> done;   // oldest first; undo takes the last
    std::deque<Change> undone; // the steps undone, redo takes the last
    std::size_t bytes = 0;     // what done and undone take together
    std::size_t byte_limit = kHistoryBytes;
    Change caught; // what the class's recorder caught since the last close
};

// What a step takes in memory, as the budget counts it.
std::size_t StepBytes(const Change& change);
// Everything forgotten (a load, a new class).
void ClearHistory(UndoHistory& history);
// The class was just opened and the changes of its change journal taken
// again: the history begins with them as its steps, oldest first, so that
// undo steps back through them to the file as saved. They are in the
// journal already and are not appended to it again.
void AdoptRecoveredSteps(Session& session, std::vector<Change> steps);

// What was caught, as one step named label (nothing when it changed
// nothing). 1 pushed, 0 nothing to push.
int CloseStep(Session& session, const std::string& label);
// What was caught split into steps: each cell it changed one step named
// cell_label, and whatever else it changed one step named label after them.
int CloseCellSteps(Session& session, const std::string& cell_label = kCellStepLabel,
                   const std::string& label = kCellStepLabel);
// What was caught, closed as the command of code does after it ran: its
// name (the menu text, or its own), cells split out for score entry, and
// nothing for the note commands.
int CloseCommandStep(Session& session, int code);
// The name the history gives a command's step.
std::string CommandStepLabel(int code);

// The last step taken back, or the last step undone taken again; the status
// line says which ("Undone: Sort by score"). With none: the refusal beep
// and "Nothing to undo" / "Nothing to redo", 0. -1 when memory ran out
// part way (the history is cleared: the class no longer matches it).
int UndoLastStep(Session& session);
int RedoLastStep(Session& session);
