// The sheet's commands that have no home of their own; the dispatcher finds
// them, with the sheet's other commands (the adder, the roster sorts and
// commands, the layouts, the lock dialog, score entry, the data box), through
// the list of commands (ui/commands.def).
#pragma once

struct Session;

// 311: the layout shown now becomes the class's default layout. 1.
int SaveDefaultLayoutCommand(Session& session);
// 313 to 315: all fields unlocked, all locked, the score columns locked. 1.
int UnlockFieldsCommand(Session& session);
int LockFieldsCommand(Session& session);
int LockScoresCommand(Session& session);
// 701 to 704: the score columns scrolled by -6, -1, +1, +6. 0.
int ScrollPageLeftCommand(Session& session);
int ScrollLeftCommand(Session& session);
int ScrollRightCommand(Session& session);
int ScrollPageRightCommand(Session& session);
