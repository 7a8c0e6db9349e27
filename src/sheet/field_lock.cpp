#include "sheet/field_lock.h"

#include "ui/messages.h"

namespace {

int& DataBoxOpen() {
    static int open = 0;
    return open;
}

} // namespace

int NumericFieldsEditable() {
    return GetAccessLevel(TheClassData()) == ACCESS_UNLOCKED || DataBoxOpen() ? 1 : 0;
}

int TextFieldsEditable() {
    int level = GetAccessLevel(TheClassData());
    return level == ACCESS_UNLOCKED || level == ACCESS_SCORES_LOCKED || DataBoxOpen() ? 1 : 0;
}

void SetDataBoxOpen(int open) {
    DataBoxOpen() = open ? 1 : 0;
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
    SetAccessLevel(TheClassData(), level);
    StatusMessage(text, STATUS_NORMAL_NOW);
}
