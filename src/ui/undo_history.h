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

// A run of steps that a dialog may still take back as a whole: score entry
// makes the column's settings and each score accepted a step of its own at
// once (so each is in the change journal at once), and a confirmed Cancel
// takes them all away again, as if the command had never run.
struct StepRun {
    bool open = false;
    int steps = 0;           // the steps closed in the run: the last ones of done
    std::deque<Change> redo; // the steps that could be redone when the run began
    std::size_t redo_bytes = 0;
};
// Opens the run: what was caught before it goes with the last step (and
// into the journal), so that what is caught from now on is the run's own;
// the redo steps are set aside.
void BeginStepRun(Session& session, StepRun& run);
// What was caught, closed as one step of the run named label (as CloseStep).
int CloseRunStep(Session& session, StepRun& run, const std::string& label);
// The run's steps stay in the history. The redo steps set aside are dropped
// when the run made a step (as after any change), given back when it made
// none.
void EndStepRun(Session& session, StepRun& run);
// The run taken back: everything it did to the class (what was caught after
// its last step, then its steps, last first) undone, its steps taken out of
// the history and the redo steps given back, so that the class and the
// history are as when the run began; the change journal gets one record,
// named label, that takes back what the run wrote into it. 1; -1 when memory
// ran out part way (the history is cleared).
int DiscardStepRun(Session& session, StepRun& run, const std::string& label);

// The last step taken back, or the last step undone taken again; the status
// line says which ("Undone: Sort by score"). With none: the refusal beep
// and "Nothing to undo" / "Nothing to redo", 0. -1 when memory ran out
// part way (the history is cleared: the class no longer matches it).
int UndoLastStep(Session& session);
int RedoLastStep(Session& session);
