// The sheet's commands, for the dispatcher: 210 the adder, 302 to 305 the
// roster sorts, 306 names and IDs, 307 to 309 add, insert and delete
// students, 310 the other layout, 311 save as default layout, 312 the lock
// dialog, 313 to 315 the lock commands, 601 and 602 score entry (numerical,
// letter), 701 to 704 the score columns scrolled by -6, -1, +1, +6 (the
// dispatcher returns 0 for these), 800 the student data box.
#pragma once
#include "ui/command_entry.h"

CommandSet SheetCommands();
