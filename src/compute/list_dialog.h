// The grade dialogs are forms that hold a list: built the same way.
#pragma once
#include "screen/screen_table.h"

// The form of the lines with that look holding the list (closing the form
// closes the list), with the DialogKeys handler, painted. Null when it could
// not be built: the list is then closed and the out-of-memory warning shown.
Window* OpenListDialog(const ScreenLine* lines, int count, const WindowLook& look, Window* list);
