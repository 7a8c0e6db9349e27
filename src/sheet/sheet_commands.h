// The commands of the Layout menu and the sheet's scroll buttons, for the
// dispatcher: 306 names and IDs, 310 the other layout, 311 save as default
// layout, 312 the lock dialog, 313 to 315 the lock commands, 701 to 704 the
// score columns scrolled by -6, -1, +1, +6 (the dispatcher returns 0 for these).
#pragma once
#include "ui/command_entry.h"

CommandSet SheetCommands();
