// The byte figures' floor: the fewest bytes an xterm-256color terminal needs
// to go from one screen to another with the operations its terminfo entry
// offers (cursor moves, colour changes, erasing, repeating, inserting and
// deleting characters, a scroll region, inserting and deleting lines), for
// screens read back from the
// terminal emulator. It is a search of its own (byte_minimum.cpp says over
// what), sharing nothing with the program's encoder.
#pragma once

// One cell as the emulator shows it: its character and palette colours
// (-1: the terminal's default).
struct ShownCell {
    char32_t ch = U' ';
    int fg = -1;
    int bg = -1;
};

struct ShownScreen {
    ShownCell cells[25][80];
    int cursor_row = 0;
    int cursor_col = 0;
    bool cursor_visible = false;
    // The terminal's pen (the colours the last SGR sequences left), when the
    // output was followed.
    bool pen_known = false;
    int pen_fg = -1, pen_bg = -1;
    bool pen_bold = false, pen_reverse = false;
};

// The fewest bytes that turn before into after on an xterm-256color terminal
// in a UTF-8 locale. known = false: what the terminal shows before is not
// known to the program (the first screen, a redraw after a resize, Ctrl-L).
// The terminal's pen is before's when known; otherwise the least over every
// pen the screen before shows is taken.
long long fewest_bytes(const ShownScreen& before, const ShownScreen& after, bool known);
