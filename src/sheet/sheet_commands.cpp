/*
 * Thin adapters from a Session to the lock, layout and scrolling code, each adding only the fixed
 * argument that sets its command apart.
 */
#include "sheet/sheet_commands.h"

#include "core/class_record.h"
#include "sheet/field_lock.h"
#include "sheet/grid_view.h"

int SaveDefaultLayoutCommand(Session& s) {
    SetDefaultLayout(s.cls, s.view.grid.current_layout);
    return 1;
}

// The number is all that tells RunLockCommand which of the three lock commands to carry out.
int UnlockFieldsCommand(Session& s) {
    RunLockCommand(s.cls, 313);
    return 1;
}
int LockFieldsCommand(Session& s) {
    RunLockCommand(s.cls, 314);
    return 1;
}
int LockScoresCommand(Session& s) {
    RunLockCommand(s.cls, 315);
    return 1;
}

// Negative counts scroll left; the result is passed on from ScrollScoreColumns, not fixed at 1 as
// above.
int ScrollPageLeftCommand(Session& s) {
    return ScrollScoreColumns(s, -6);
}
int ScrollLeftCommand(Session& s) {
    return ScrollScoreColumns(s, -1);
}
int ScrollRightCommand(Session& s) {
    return ScrollScoreColumns(s, 1);
}
int ScrollPageRightCommand(Session& s) {
    return ScrollScoreColumns(s, 6);
}
