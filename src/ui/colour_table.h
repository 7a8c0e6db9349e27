// The colours of every screen role, as PC text attributes (background in
// bits 4-6, foreground in bits 0-3). The table starts as the colour scheme;
// the L and B schemes overwrite it at start-up.
#pragma once

enum ColourRole : int {
    CR_SHADOW_WANTED, // a flag, not an attribute
    CR_SHADOW, // menu bar, pull-downs, title screen, view, status line, data box, file dialogs
    CR_DIALOG_FIELD,
    CR_DIALOG_CURRENT,
    CR_DIALOG_WINDOW,
    CR_DIALOG_BORDER, // dialogs and pull-down menus
    CR_BUTTON,
    CR_BUTTON_CURRENT,
    CR_VIEW_FIELD,
    CR_VIEW_CURRENT, // also the text editor
    CR_VIEW_WINDOW,
    CR_VIEW_BORDER, // also the text editor
    CR_MENU_FIELD,  // pull-downs, and the menu bar while active
    CR_MENU_CURRENT,
    CR_MENU_HOT,
    CR_MENU_HOT_CURRENT,
    CR_MENU_WINDOW, // pull-down window; the menu bar as first built
    CR_IDLE_FIELD,  // menu bar window (active and idle); idle bar and status line; status message
    CR_IDLE_CURRENT,
    CR_IDLE_HOT, // also the status-line alert message
    CR_IDLE_HOT_CURRENT,
    CR_BACKGROUND,
    CR_EDITOR_TEXT,
    CR_COUNT
};

enum : int { SCHEME_COLOUR = 16, SCHEME_L = 17, SCHEME_B = 18 };

extern int ColourTable[CR_COUNT];

// Puts the default colours back, then applies scheme 16, 17 or 18.
void ApplyColourScheme(int scheme);
