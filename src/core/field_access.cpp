#include "core/field_access.h"

#include "ui/messages.h"

namespace {

struct FieldAccess {
    int level = ACCESS_UNLOCKED;
    int scores_changed = 0;
};

FieldAccess& Access() {
    static FieldAccess access;
    return access;
}

char LevelFlag(int level) {
    switch (level) {
    case ACCESS_ALL_LOCKED:
        return 'L';
    case ACCESS_SCORES_LOCKED:
        return 'S';
    default:
        return ' ';
    }
}

} // namespace

void SetAccessLevel(int level) {
    // A level the program does not know (a damaged gradebook file) counts as
    // unlocked, which is what the status line and the lock dialog show for it.
    if (level != ACCESS_ALL_LOCKED && level != ACCESS_SCORES_LOCKED) level = ACCESS_UNLOCKED;
    Access().level = level;
    SetStatusFlag(2, LevelFlag(level));
}

int GetAccessLevel() {
    return Access().level;
}

void ResetAccessLevel() {
    SetAccessLevel(ACCESS_UNLOCKED);
}

void MarkScoresChanged() {
    Access().scores_changed = 1;
    SetStatusFlag(1, '*');
}

void ClearScoresChanged() {
    Access().scores_changed = 0;
    SetStatusFlag(1, ' ');
}

int ScoresChanged() {
    return Access().scores_changed;
}
