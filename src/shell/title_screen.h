// The title screen of a start without a gradebook: Load File and New File.
#pragma once

struct Session;

// 1 when a class is in memory (or the session's quit flag is set), 0 when
// the screen was left with Esc.
int RunTitleScreen(Session& session);
