// The status line on the bottom row: two flag characters, the message (or
// the idle text of free memory and file name) and the clock.
#pragma once

struct Window;
struct Journal;

struct StatusLineState {
    long long next_refresh_ms = 0; // the idle text is not redrawn before this
    long long deadline_ms = 0;     // a new message waits until this
    long long idle_after_ms = 0;   // the idle text does not replace the message before this
    bool showing_message = false;  // a message, not the idle text, is shown
    bool question = false;         // the message is a question: only a message replaces it
    bool refresh_held = false;     // the idle text was not compared: the once-a-second limit held it
    Journal* journal = nullptr;    // the class's change journal, synced by the idle hook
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
// How the idle text is redrawn over an expired message.
enum : int {
    REFRESH_NOW = 0,        // as soon as the message has expired
    REFRESH_FIRST_FORM = 1, // the idle handler's form: also waits for the next refresh time
    REFRESH_IDLE = 2,       // an idle hook: an expired message at once, the idle text once a second
};
void RefreshStatusLine(int first_form);
// How long (ms, 1 to 60000) the idle hooks may wait after RefreshStatusLine
// before the line needs them again, now being now and the clock's minute
// changing in ms_to_minute: the end of a message's second, the idle text the
// once-a-second limit held back, or else the clock's next minute (nothing
// else in the idle text changes but by the program's own work, which is
// followed by a refresh).
long long StatusLineWaitMs(const StatusLineState& s, long long now, int first_form,
                           long long ms_to_minute);
// The toolkit's idle hook: keeps the status line up to date while a key is
// awaited, and pushes the change journal to the disk at most once a second.
int IdleHandler(int event);
// The idle hook's journal sync alone, for the hooks of other windows.
void IdleJournalSync();
// The idle text: free memory in kilobytes and the file name.
void FormatIdleText(char* out, int size);
