#include "sheet/sheet_commands.h"

#include "core/class_record.h"
#include "sheet/field_lock.h"
#include "sheet/grid_view.h"

int SaveDefaultLayoutCommand() {
    SetDefaultLayout(TheClassData(), TheGridState().current_layout);
    return 1;
}

int UnlockFieldsCommand() {
    RunLockCommand(313);
    return 1;
}
int LockFieldsCommand() {
    RunLockCommand(314);
    return 1;
}
int LockScoresCommand() {
    RunLockCommand(315);
    return 1;
}

int ScrollPageLeftCommand() {
    return ScrollScoreColumns(-6);
}
int ScrollLeftCommand() {
    return ScrollScoreColumns(-1);
}
int ScrollRightCommand() {
    return ScrollScoreColumns(1);
}
int ScrollPageRightCommand() {
    return ScrollScoreColumns(6);
}
