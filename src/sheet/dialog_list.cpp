/*
 * Builds the bordered lists and colours the buttons that dialogs share, taking all colours from
 * ColourTable.
 */
#include "sheet/dialog_list.h"

#include "ui/dialog_look.h"
#include "ui/messages.h"

Window* OpenDialogList(const ScreenLine* row, int count, int visible, int width,
                       SpecialKeyFn keys) {
    Window* list = list_from_lines(row, count, visible, keys);
    if (!list) {
        ShowMemoryWarning();
        return nullptr;
    }
    // Row and column stay 0 because the field that holds the list places it; the shadow is dropped
    // and the border takes the dialog's window colour.
    WindowLook look = DialogLook(0, 0, -1, width);
    look.shadow = false;
    look.border_colour = ColourTable[CR_DIALOG_WINDOW];
    window_apply_look(list, look);
    return list;
}

void SetButtonColours(Window* form, int field) {
    field_set_colours(form, field, ColourTable[CR_BUTTON], ColourTable[CR_BUTTON_CURRENT]);
}
