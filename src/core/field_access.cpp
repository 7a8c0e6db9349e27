#include "core/field_access.h"

namespace {

struct FieldAccess {
    int level = ACCESS_UNLOCKED;
    int scores_changed = 0;
};

FieldAccess& Access() {
    static FieldAccess access;
    return access;
}

FieldAccessWatcher g_watcher = nullptr;

void Tell(int which, char flag) {
    if (g_watcher) g_watcher(which, flag);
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

void SetFieldAccessWatcher(FieldAccessWatcher watcher) {
    g_watcher = watcher;
}

void SetAccessLevel(int level) {
    // A level the program does not know (a damaged gradebook file) counts as
    // unlocked, which is what the status line and the lock dialog show for it.
    if (level != ACCESS_ALL_LOCKED && level != ACCESS_SCORES_LOCKED) level = ACCESS_UNLOCKED;
    Access().level = level;
    Tell(2, LevelFlag(level));
}

int GetAccessLevel() {
    return Access().level;
}

void ResetAccessLevel() {
    SetAccessLevel(ACCESS_UNLOCKED);
}

void MarkScoresChanged() {
    Access().scores_changed = 1;
    Tell(1, '*');
}

void ClearScoresChanged() {
    Access().scores_changed = 0;
    Tell(1, ' ');
}

int ScoresChanged() {
    return Access().scores_changed;
}
