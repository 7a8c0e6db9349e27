// The screen as the windows make it: one CP437 character and one PC colour
// attribute per cell, composed from the window stack. The display copies it
// to the terminal; tests read it directly.
#pragma once

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

struct ScreenCell {
    unsigned char ch = ' ';
    unsigned char attr = 0x07;
};

struct ScreenImage {
    ScreenCell cells[kScreenRows][kScreenCols];
    int cursor_row = 0;
    int cursor_col = 0;
    bool cursor_on = false;
    bool cursor_insert = false;
};

// Composes the windows on the screen, bottom to top, with their shadows.
const ScreenImage& screen_compose();
// A counter that changes whenever a window is shown, hidden, closed or
// repainted: the display updates the terminal only when it moved.
unsigned long screen_generation();
void screen_touch();
