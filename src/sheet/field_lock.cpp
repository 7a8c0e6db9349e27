/*
 * Answers which cells may be edited from the class's access level, and changes that level on
 * command.
 */
#include "sheet/field_lock.h"

#include "ui/messages.h"

int NumericFieldsEditable(const ClassData& cls, bool in_data_box) {
    // The comparison binds first, then ||, then ?:, so the data box alone is enough for 1.
    return GetAccessLevel(cls) == ACCESS_UNLOCKED || in_data_box ? 1 : 0;
}

int TextFieldsEditable(const ClassData& cls, bool in_data_box) {
    int level = GetAccessLevel(cls);
    return level == ACCESS_UNLOCKED || level == ACCESS_SCORES_LOCKED || in_data_box ? 1 : 0;
}

void RunLockCommand(ClassData& cls, int code) {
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
    // Any other code leaves before level and text, still unset, could be used.
    default:
        return;
    }
    SetAccessLevel(cls, level);
    StatusMessage(text, STATUS_NORMAL_NOW);
}
