// The bytes that bring an ANSI terminal from what it shows to a new screen
// image: only the cells that changed, the cheapest cursor moves, colour
// changes only where the colour shown changes, and no reset at the end of an
// update (the pen is remembered between updates).
#pragma once
#include "screen/screen_image.h"

#include <string>

enum : int {
    COLOURS_MONO = 0, // two colours: reverse and bold
    COLOURS_8 = 8,    // bright foregrounds as bold
    COLOURS_16 = 16,  // bright foregrounds as colours 8-15
};

struct TerminalPen {
    int fg = 39; // SGR codes
    int bg = 49;
    bool bold = false;
    bool reverse = false;
};

struct TerminalState {
    ScreenCell shown[kScreenRows][kScreenCols];
    bool shown_valid = false; // false: the terminal's contents are unknown
    bool row_valid[kScreenRows] = {}; // false: that row's contents are unknown
    TerminalPen pen;
    bool pen_valid = false;
    int cursor_row = -1; // -1: unknown
    int cursor_col = -1;
    bool cursor_visible = true;
    bool cursor_known = false;
    int colours = COLOURS_16;
};

// The pen a PC attribute is drawn with.
TerminalPen pen_for_attr(unsigned char attr, int colours);

// Appends to out the bytes that turn what state says the terminal shows into
// img (cells, cursor position and visibility), and updates state.
void terminal_update(TerminalState& state, const ScreenImage& img, std::string& out);

// Forgets what the terminal shows (after a resize or a disturbance).
void terminal_invalidate(TerminalState& state);
