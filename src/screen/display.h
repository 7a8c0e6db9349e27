// The display: the 80x25 screen on the terminal through ncursesw.
#pragma once

// Starts the display (raw keyboard, no echo, colours). mono = 1 asks for the
// two-colour mode. 1, or 0 when the terminal cannot be used.
int display_open(int mono);
void display_close();
// Gives the terminal back on the way out without ever waiting for it (its
// output may be stalled): the reset sequences are written once without
// blocking, whatever the terminal does not take is lost, and the keyboard
// modes the program found are put back. The display counts as closed.
void display_abandon();
// Asks the terminal for mouse reports (clicks, drags). 1, or 0 with no display.
int mouse_open();
int display_is_open();
// 1 when the terminal shows fewer than 8 colours (the program then takes the
// black-and-white colour scheme).
int display_is_monochrome();
int screen_rows();
int screen_cols();
// The terminal bell (tone and duration cannot be honoured), also on the
// plain console.
void beep_sound(int tone, int duration);
// Brings the terminal up to date with the windows on the screen.
void display_update();
// 1 while the terminal is smaller than 80x25 (keys then wait unread).
int display_too_small();
// Draws everything again (after the terminal was resized or disturbed).
void display_redraw_all();
// Prints a line on the plain console (the display closed).
void console_print(const char* text);
// The same, written at once and never waiting for the terminal (after
// display_abandon).
void console_print_now(const char* text);
