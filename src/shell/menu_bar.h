// The menu bar on the top row: six pull-downs (two with submenus) and four
// scroll buttons. Choosing an item ends the run with its command code.
#pragma once
#include "ui/command_list.h"
#include "ui/session.h"

#include <string>
#include <vector>

// 1, or -1 after the out-of-memory warning.
int BuildMenuBar(Session& session);
void DestroyMenuBar(Session& session);
// The bar in its idle colours.
void PaintMenuBar(Session& session);
// Runs the bar (arrows, Enter or a hot letter, a letter already pushed is
// read first; Esc leaves). Returns the command chosen, 0 for none.
int RunMenuBar(Session& session);

// Every item that runs a command, with its template (the pull-downs' items
// get the command's menu text and hint from the list of commands).
struct MenuItem {
    Command command;
    std::string tmpl;
};
std::vector<MenuItem> MenuItems();
