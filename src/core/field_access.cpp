#include "core/field_access.h"

#include "core/class_data_internal.h"

namespace {

FieldAccessWatcher g_watcher = nullptr;

} // namespace

void TellFieldAccess(int which, char flag) {
    if (g_watcher) g_watcher(which, flag);
}

char AccessLevelFlag(int level) {
    switch (level) {
    case ACCESS_ALL_LOCKED:
        return 'L';
    case ACCESS_SCORES_LOCKED:
        return 'S';
    default:
        return ' ';
    }
}

void SetFieldAccessWatcher(FieldAccessWatcher watcher) {
    g_watcher = watcher;
}

void SetAccessLevel(ClassData& cls, int level, Change* change) {
    BeginChange(change, ChangeKind::set_lock_level);
    // A level the program does not know (a damaged gradebook file) counts as
    // unlocked, which is what the status line and the lock dialog show for it.
    if (level != ACCESS_ALL_LOCKED && level != ACCESS_SCORES_LOCKED) level = ACCESS_UNLOCKED;
    TakeStep(cls, change_step::Level{cls.access_level(), level}, change);
}

int GetAccessLevel(const ClassData& cls) {
    return cls.access_level();
}

void ResetAccessLevel(ClassData& cls, Change* change) {
    SetAccessLevel(cls, ACCESS_UNLOCKED, change);
}

void MarkScoresChanged(ClassData& cls, Change* change) {
    BeginChange(change, ChangeKind::set_scores_changed);
    TakeStep(cls, change_step::Mark{cls.scores_changed(), 1}, change);
}

void ClearScoresChanged(ClassData& cls, Change* change) {
    BeginChange(change, ChangeKind::set_scores_changed);
    TakeStep(cls, change_step::Mark{cls.scores_changed(), 0}, change);
}
