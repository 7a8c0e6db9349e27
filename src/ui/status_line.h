// The status line on the bottom row: two flag characters, the message (or
// the idle text of free memory and file name) and the clock.
#pragma once

struct Window;

struct StatusLineState {
    long long next_refresh_ms = 0; // the idle text is not redrawn before this
    long long deadline_ms = 0;     // the current message stays at least until this
    Window* window = nullptr;
    char message[73] = {};
    char flag1 = ' ';
    char flag2 = ' ';
    char clock[7] = {};
    char file_name[13] = {};
};

// The status line the functions below and the messages (ui/messages.h) show:
// the Session's (ui/session.h), attached by the program before anything is
// told; null detaches it. Without one nothing is shown or kept.
void AttachStatusLine(StatusLineState* line);

// 1, or -1 after the out-of-memory warning.
int BuildStatusLine();
void DestroyStatusLine();
// first_form = 1: the idle handler's form (also waits for the next refresh
// time); 0: redraw the idle text as soon as the message has expired.
void RefreshStatusLine(int first_form);
// The toolkit's idle hook: keeps the status line up to date while a key is awaited.
int IdleHandler(int event);
// The idle text: free memory in kilobytes and the file name.
void FormatIdleText(char* out, int size);
