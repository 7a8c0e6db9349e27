#include "sheet/field_lock.h"

#include "shell/messages.h"

namespace {

struct FieldLock {
    int level = ACCESS_UNLOCKED;
    int scores_changed = 0;
    int data_box_open = 0;
};

FieldLock& Lock() {
    static FieldLock lock;
    return lock;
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
    Lock().level = level;
    SetStatusFlag(2, LevelFlag(level));
}

int GetAccessLevel() {
    return Lock().level;
}

void ResetAccessLevel() {
    SetAccessLevel(ACCESS_UNLOCKED);
}

int NumericFieldsEditable() {
    return Lock().level == ACCESS_UNLOCKED || Lock().data_box_open ? 1 : 0;
}

int TextFieldsEditable() {
    const FieldLock& l = Lock();
    return l.level == ACCESS_UNLOCKED || l.level == ACCESS_SCORES_LOCKED || l.data_box_open ? 1 : 0;
}

void SetDataBoxOpen(int open) {
    Lock().data_box_open = open ? 1 : 0;
}

void MarkScoresChanged() {
    Lock().scores_changed = 1;
    SetStatusFlag(1, '*');
}

void ClearScoresChanged() {
    Lock().scores_changed = 0;
    SetStatusFlag(1, ' ');
}

int ScoresChanged() {
    return Lock().scores_changed;
}

void RunLockCommand(int code) {
    int level;
    const char* text;
    switch (code) {
    case 313:
        level = ACCESS_UNLOCKED;
        text = "All fields are now UNLOCKED";
        break;
    case 314:
        level = ACCESS_ALL_LOCKED;
        text = "All fields are now LOCKED";
        break;
    case 315:
        level = ACCESS_SCORES_LOCKED;
        text = "Score columns are now LOCKED";
        break;
    default:
        return;
    }
    SetAccessLevel(level);
    StatusMessage(text, STATUS_NORMAL_NOW);
}
