// The small, shared ways the program talks to the user: the message box, the
// yes/no box, the out-of-memory warning and the status line. Every part of the
// program calls these; none of them needs the caller to know about screens.
#pragma once

// Modal message box with an OK button (text cut to 36 characters, trimmed,
// centred; a longer text with a blank in its first 36 characters is broken
// there over two lines, each cut and centred). 1, or -1 when the box could not be built (the
// out-of-memory warning has then been shown).
int ShowMessage(const char* text);

// Modal yes/no box. 1 for YES, 0 for NO or Esc, -1 when it could not be built.
int AskYesNo(const char* text);

// The prebuilt out-of-memory warning, shown until OK.
void ShowMemoryWarning();

// Status-line message types.
enum : int {
    STATUS_NORMAL = 0,
    STATUS_NORMAL_NOW = 1, // replaceable at once
    STATUS_ALERT = 2,      // beeps
    STATUS_ALERT_NOW = 3,  // beeps, replaceable at once
    STATUS_QUESTION = 4,   // beeps, replaceable at once; stays until the next message
};
// Every message stays on the status line at least a second (the sheet's
// four) before the idle text takes its place, unless a message replaces it;
// a question stays until the next message (the caller's answer to it).
// Shows a message on the status line. 0 when there is no status line, else 1.
int StatusMessage(const char* text, int type);

// which = 1: the averages-out-of-date flag ('*' or ' '); which = 2: the
// field-lock flag ('L', 'S' or ' '). Shown at the next redraw.
void SetStatusFlag(int which, char flag);

// The gradebook's file name on the status line (at most 12 characters).
void SetStatusFileName(const char* name);

// A beep: tone in Hz and duration in ticks (the terminal bell stands for both).
void SoundBeep(int tone, int duration);

// Where the functions above send what they tell. Without an output set they
// show it on the screen (or the console before the display opens); the
// subsystems' tests set one that records every message instead.
struct MessageOutput {
    int (*show_message)(const char* text);
    int (*ask_yes_no)(const char* text);
    void (*memory_warning)();
    int (*status_message)(const char* text, int type);
    void (*status_flag)(int which, char flag);
    void (*status_file_name)(const char* name);
    void (*beep)(int tone, int duration);
};
// output must live as long as it is set; null goes back to the screen.
void SetMessageOutput(const MessageOutput* output);
const MessageOutput* CurrentMessageOutput();
