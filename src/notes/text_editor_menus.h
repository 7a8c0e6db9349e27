// The text file editor's menus: its one-row menu bar with the File, Block,
// Search and Util pull-downs, and the two mouse pop-ups.
#pragma once
#include "notes/editor_commands.h"

#include <string>
#include <vector>

struct ActionObject;
struct Window;

struct EditorMenus {
    Window* bar = nullptr;
    Window* pulldowns[4] = {};
    Window* mouse_menu = nullptr; // the second button's pop-up
    Window* block_menu = nullptr; // Cut and Copy after a block was marked with the mouse
    std::vector<ActionObject*> actions; // the pull-downs' items
};

// 1, or -1 when memory ran out (nothing is left built).
int BuildEditorMenus(EditorMenus* menus);
void DestroyEditorMenus(EditorMenus* menus);
// Paints the bar in its idle colours.
void PaintEditorBar(EditorMenus* menus);
// Runs the bar in its active colours (a key pushed before is read first):
// the chosen command's code (an EditorCommand), 0 when it was left without a
// choice.
int RunEditorBar(EditorMenus* menus);
// Runs the second button's pop-up: the chosen command's code, or 0.
int RunEditorMouseMenu(EditorMenus* menus);
// Runs the block pop-up: the code of Cut or Copy, or 0.
int RunEditorBlockMenu(EditorMenus* menus);

// Every item of the pull-downs and pop-ups with its command and template.
struct EditorMenuItem {
    EditorCommand command;
    std::string tmpl;
};
std::vector<EditorMenuItem> EditorMenuItems();
