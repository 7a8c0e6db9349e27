// Setting the terminal up for the full screen and handing it back: the line
// settings (raw keys, no echo) and the sequences sent on entering and on
// leaving, worked out from the loaded terminfo entry. The display draws
// every screen itself; this is all it needs of the terminal besides the
// entry's strings.
#pragma once

#include <string>
#include <termios.h>

// The entry's sequences the set-up sends, as loaded (parameters and padding
// still in them).
struct TerminalSetupCaps {
    std::string enacs, smcup, rmcup, csr, sgr0, rmir, smam, rmkx, smm;
    std::string op, vpa, cup, el;
    bool colour = false; // the entry can set colours (the screen is drawn in colour)
};

// The set-up sequences of the entry loaded by setupterm.
TerminalSetupCaps terminal_setup_caps_from_terminfo();

// Whether the loaded entry can show colours (a number of colours and of
// pairs, and a way to set the foreground and background), and how many.
bool terminfo_has_colours();
int terminfo_colour_count();

// The bytes that take the terminal into the program's screen for a
// terminal of rows rows: the alternate screen where there is one, the scroll
// region over the whole terminal, plain characters, no insert mode, wrapping
// at the margin. first: the start of the run, not a return after a
// suspension (the line set enabled, the keypad's local mode and the
// eighth bit for keys asked for as well).
std::string terminal_enter_bytes(const TerminalSetupCaps& c, int rows, bool first);

// The bytes that hand the terminal back (on leaving and on a suspension):
// the last row cleared in the terminal's own colours where the screen was
// in colour, the cursor to its start, the alternate screen left, the keypad
// in local mode.
std::string terminal_leave_bytes(const TerminalSetupCaps& c, int rows);

// The line settings the program runs the terminal in, from those it found:
// keys one by one, raw (no signals, flow control or line editing from the
// keyboard), no echo, Return read as CR, newlines written as bare LF, and
// the queues kept when a signal arrives.
struct termios program_line_settings(const struct termios& shell);
