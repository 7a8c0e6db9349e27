/*
 * Wraps a list the caller has built in a form, gives the form its key handler and paints it.
 */
#include "compute/list_dialog.h"

#include "ui/messages.h"
#include "ui/dialog_keys.h"

Window* OpenListDialog(const ScreenLine* lines, int count, const WindowLook& look, Window* list) {
    Window* form = form_holding_list(lines, count, list, look);
    if (!form) {
        ShowMemoryWarning();
        return nullptr;
    }
    window_set_special(form, DialogKeys);
    window_paint(form);
    return form;
}
