// Menus: action objects, pull-down menus and a one-row menu bar. A menu is a
// form of menu items; an item bound to a pull-down opens it, an item bound to
// an action object calls its function with its code and closes every menu.
#pragma once
#include "screen/window.h"

using ActionFn = void (*)(int code);

struct ActionObject : Bound {
    ActionFn fn = nullptr;
    int code = 0;
};

ActionObject* action_object_open(ActionFn fn, int code);
void action_object_close(ActionObject* action);

// A pull-down menu, or with bar = 1 a menu bar, on a layout of menu items.
Window* menu_open(Layout* layout, int bar);

// Runs a menu bar: arrows along the bar, Enter or a hot letter opens a
// pull-down (a key already pushed is read first), items are chosen with the
// arrows and Enter or their hot letter, Esc leaves. Returns the chosen item's
// code, or 0 when the bar was left without a choice.
int menu_bar_run(Window* bar);
// Runs one pull-down on its own; the same result.
int menu_run(Window* menu);
// Makes an item the current one for the next run (-1: the first item that
// can be chosen). Nothing runs and nothing is redrawn.
void menu_set_current(Window* menu, int item);
