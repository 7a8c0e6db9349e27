// The display: the 80x25 screen on the terminal through ncursesw, drawn with
// the sequences of the terminal's terminfo entry.
#pragma once

enum : int {
    DISPLAY_OPEN = 1,
    DISPLAY_UNKNOWN_TERMINAL = 0, // no description of the terminal type
    DISPLAY_NO_CURSOR = -1,       // the terminal cannot address the cursor (dumb)
};

// Starts the display (raw keyboard, no echo, colours, the keypad in transmit
// mode). mono = 1 asks for the two-colour mode. DISPLAY_OPEN, or why the
// terminal cannot be used.
int display_open(int mono);
void display_close();
// Gives the terminal back on the way out without ever waiting for it (its
// output may be stalled): the reset sequences are written once without
// blocking, whatever the terminal does not take is lost, and the keyboard
// modes the program found are put back. The display counts as closed.
void display_abandon();
// Asks the terminal for mouse reports (clicks, drags) where its entry says
// how. 1, or 0 with no display or no mouse.
int mouse_open();
int display_is_open();
// 1 when the terminal shows fewer than 8 colours (the program then takes the
// black-and-white colour scheme).
int display_is_monochrome();
// The terminal bell (tone and duration cannot be honoured), also on the
// plain console.
void beep_sound(int tone, int duration);
// Brings the terminal up to date with the windows on the screen.
void display_update();
// 1 while the terminal is smaller than 80x24 (keys are then thrown away).
int display_too_small();
// Draws everything again (after the terminal was resized or disturbed, on
// Ctrl-L and after a suspend).
void display_redraw_all();
// Hands the terminal back and stops the program as Ctrl-Z does; when the
// shell continues it, the terminal is set up again and repainted.
void display_suspend();
// Acts on a stop or continue signal noted since the last call (a SIGTSTP
// from outside suspends, a SIGCONT repaints). 1 when it did something.
int display_check_signals();
// The screen row that a terminal row shows (on a terminal of 24 rows screen
// row 23 is left out and the last row shows the status line).
int display_screen_row(int terminal_row);
// Prints a line on the plain console (the display closed).
void console_print(const char* text);
// The same, written at once and never waiting for the terminal (after
// display_abandon).
void console_print_now(const char* text);
