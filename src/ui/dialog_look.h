// The looks of the program's windows, from the colour table.
#pragma once
#include "screen/screen_table.h"
#include "ui/colour_table.h"

// A dialog: border, dialog colours, shadow with attribute 08.
inline WindowLook DialogLook(int row, int col, int height, int width, const char* title = nullptr) {
    WindowLook k;
    k.row = row;
    k.col = col;
    k.height = height;
    k.width = width;
    k.title = title;
    k.shadow = ColourTable[CR_SHADOW_WANTED] != 0;
    k.shadow_attr = 0x08;
    k.field = ColourTable[CR_DIALOG_FIELD];
    k.window = ColourTable[CR_DIALOG_WINDOW];
    k.current = ColourTable[CR_DIALOG_CURRENT];
    k.hot = ColourTable[CR_MENU_HOT];
    k.hot_current = ColourTable[CR_MENU_HOT_CURRENT];
    k.border_colour = ColourTable[CR_DIALOG_BORDER];
    return k;
}

// The same with the shadow attribute of the main screen furniture (title
// screen, file dialogs, data box).
inline WindowLook FurnitureDialogLook(int row, int col, int height, int width,
                                      const char* title = nullptr) {
    WindowLook k = DialogLook(row, col, height, width, title);
    k.shadow_attr = ColourTable[CR_SHADOW];
    return k;
}

// A pull-down menu: border, the pull-down colours, the furniture's shadow.
inline WindowLook MenuLook(int row, int col, int height, int width) {
    WindowLook k = FurnitureDialogLook(row, col, height, width);
    k.field = ColourTable[CR_MENU_FIELD];
    k.window = ColourTable[CR_MENU_WINDOW];
    k.current = ColourTable[CR_MENU_CURRENT];
    return k;
}
