#include "ui/status_line.h"

#include "core/change_journal.h"
#include "core/cp437.h"
#include "core/field_access.h"

#include "screen/display.h"
#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "ui/colour_table.h"
#include "ui/message_text.h"
#include "ui/messages.h"
#include "screen/screen_table.h"
#include "system/clock.h"
#include "system/tagged_memory.h"
#include "system/text_helpers.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstring>

namespace {

enum { F_FLAG1 = 0, F_FLAG2 = 1, F_MESSAGE = 2, F_CLOCK = 3 };

const ScreenLine kStatusLine[] = {
    {"@p[0,0]@f{flag1}p[#]", nullptr, &ftype_string},
    {"@p[0,1]@f{flag2}p[#]", nullptr, &ftype_string},
    {"@p[0,3]@f{mfield}p[@[71,#]]", nullptr, &ftype_string},
    {"@p[0,74]@fp[######]", nullptr, &ftype_string},
};

// The Session's status line, attached by the program while it runs: the
// messages, the idle hook and the access level's watcher reach it from
// anywhere, with no state of their own.
StatusLineState* g_line = nullptr;

void set_message_colour(int alert) {
    StatusLineState& s = *g_line;
    int c = alert ? ColourTable[CR_IDLE_HOT] : ColourTable[CR_IDLE_FIELD];
    field_set_colours(s.window, F_MESSAGE, c, c);
}

void paint() {
    StatusLineState& s = *g_line;
    char f1[2] = {s.flag1, 0}, f2[2] = {s.flag2, 0};
    field_set_text(s.window, F_FLAG1, f1);
    field_set_text(s.window, F_FLAG2, f2);
    field_set_text(s.window, F_MESSAGE, s.message);
    field_set_text(s.window, F_CLOCK, s.clock);
    window_paint(s.window);
}

void update_clock() {
    TimeText(g_line->clock);
}

} // namespace

void AttachStatusLine(StatusLineState* line) {
    g_line = line;
}

int BuildStatusLine() {
    if (!g_line) return -1;
    StatusLineState& s = *g_line;
    if (s.window) return 1;
    WindowLook k;
    k.row = 24;
    k.col = 0;
    k.height = 1;
    k.width = 80;
    k.border = false;
    k.shadow = false;
    k.field = ColourTable[CR_IDLE_FIELD];
    k.window = ColourTable[CR_IDLE_FIELD];
    k.current = ColourTable[CR_IDLE_CURRENT];
    k.hot = ColourTable[CR_IDLE_HOT];
    k.hot_current = ColourTable[CR_IDLE_HOT_CURRENT];
    s.window = form_from_lines(kStatusLine, count_of(kStatusLine), k);
    if (!s.window) {
        ShowMemoryWarning();
        return -1;
    }
    FormatIdleText(s.message, sizeof s.message);
    update_clock();
    set_message_colour(0);
    paint();
    return 1;
}

void DestroyStatusLine() {
    if (!g_line) return;
    StatusLineState& s = *g_line;
    window_close(s.window);
    s.window = nullptr;
}

void FormatIdleText(char* out, int size) {
    std::snprintf(out, static_cast<std::size_t>(size), "%3uk  file: %s",
                  static_cast<unsigned>(memory_free_bytes() / 1024),
                  g_line ? g_line->file_name : "");
}

int StatusMessage(const char* text, int type) {
    if (const MessageOutput* out = CurrentMessageOutput()) return out->status_message(text, type);
    if (!g_line) return 0;
    StatusLineState& s = *g_line;
    if (!s.window) return 0;
    bool alert = type == STATUS_ALERT || type == STATUS_ALERT_NOW || type == STATUS_QUESTION;
    const std::string msg = StatusMessageText(text);
    // The previous message stays up until its deadline; keys typed meanwhile are lost.
    while (MonotonicMs() < s.deadline_ms) {
        key_wait(20);
        key_flush();
    }
    set_message_colour(alert ? 1 : 0);
    std::snprintf(s.message, sizeof s.message, "%s", msg.c_str());
    update_clock();
    paint();
    display_update();
    if (alert) beep_sound(1500, 1);
    long long now = MonotonicMs();
    const bool at_once =
        type == STATUS_NORMAL_NOW || type == STATUS_ALERT_NOW || type == STATUS_QUESTION;
    s.deadline_ms = at_once ? now : now + 1000;
    s.idle_after_ms = now + 1000;
    s.next_refresh_ms = now + 4000;
    s.showing_message = true;
    s.question = type == STATUS_QUESTION;
    return 1;
}

namespace {

void refresh(int first_form);

} // namespace

void RefreshStatusLine(int first_form) {
    refresh(first_form);
    if (!g_line || !g_line->window) return;
    // The idle hooks need not run again before the line's next deadline:
    // the end of a message's second, or the next refresh of the idle text.
    const StatusLineState& s = *g_line;
    const long long now = MonotonicMs();
    const bool timed = s.showing_message || s.refresh_held;
    idle_call_again_in(static_cast<int>(
        StatusLineWaitMs(s, now, first_form, timed ? 60000 : MsUntilNextMinute())));
}

long long StatusLineWaitMs(const StatusLineState& s, long long now, int first_form,
                           long long ms_to_minute) {
    long long wait = ms_to_minute;
    // A question stays until a message replaces it: only the clock is due.
    if (!s.question && s.showing_message)
        wait = (first_form != REFRESH_FIRST_FORM ? s.idle_after_ms
                                                  : std::max(s.idle_after_ms, s.next_refresh_ms)) +
               1 - now;
    else if (!s.question && s.refresh_held)
        wait = std::max(s.idle_after_ms, s.next_refresh_ms) + 1 - now;
    return std::clamp(wait, 1LL, 60000LL);
}

namespace {

void refresh(int first_form) {
    if (!g_line) return;
    StatusLineState& s = *g_line;
    if (!s.window) return;
    if (s.question) return;
    long long now = MonotonicMs();
    if (now <= s.idle_after_ms) return;
    // The sheet's form waits for the next refresh time; an idle hook redraws
    // a message as soon as its second is over and the idle text once a
    // second; a redraw now only waits for the message's second.
    const bool wait = first_form == REFRESH_FIRST_FORM ||
                      (first_form == REFRESH_IDLE && !s.showing_message);
    if (wait && now <= s.next_refresh_ms) {
        s.refresh_held = true;
        return;
    }
    s.next_refresh_ms = now + 1000;
    s.refresh_held = false;
    // The idle text already shown is painted again only when it changed
    // (the clock's minute, the free memory, the file name).
    char message[sizeof s.message], clock[sizeof s.clock];
    std::memcpy(message, s.message, sizeof message);
    std::memcpy(clock, s.clock, sizeof clock);
    FormatIdleText(s.message, sizeof s.message);
    update_clock();
    if (!s.showing_message && std::memcmp(message, s.message, sizeof message) == 0 &&
        std::memcmp(clock, s.clock, sizeof clock) == 0)
        return;
    set_message_colour(0);
    paint();
    s.showing_message = false;
}

} // namespace

void SetStatusFlag(int which, char flag) {
    if (const MessageOutput* out = CurrentMessageOutput()) return out->status_flag(which, flag);
    if (!g_line) return;
    StatusLineState& s = *g_line;
    if (which == 1)
        s.flag1 = flag;
    else if (which == 2)
        s.flag2 = flag;
    if (s.window) {
        char f[2] = {flag, 0};
        field_set_text(s.window, which == 1 ? F_FLAG1 : F_FLAG2, f);
    }
}

namespace {
// The status line mirrors the class's field access level (flag 2) and the
// mark of scores changed since the averages (flag 1) from the start.
[[maybe_unused]] const bool g_mirrors_field_access =
    (SetFieldAccessWatcher(SetStatusFlag), true);
} // namespace

void SetStatusFileName(const char* name) {
    if (const MessageOutput* out = CurrentMessageOutput()) return out->status_file_name(name);
    if (!g_line) return;
    StatusLineState& s = *g_line;
    // The name on the disk is UTF-8; shown in the PC character set.
    std::string shown = cp437_from_file_name(name ? name : "");
    std::snprintf(s.file_name, sizeof s.file_name, "%s", shown.c_str());
}

void IdleJournalSync() {
    if (!g_line || !g_line->journal) return;
    Journal& journal = *g_line->journal;
    const long long now = MonotonicMs();
    JournalIdle(journal, now);
    // Changes not yet synced are synced a second after the last sync.
    if (journal.pending)
        idle_call_again_in(static_cast<int>(
            std::clamp(journal.last_sync_ms + 1000 - now + 1, 1LL, 1000LL)));
}

int IdleHandler(int event) {
    if (event == 0 || event == 1) RefreshStatusLine(1);
    IdleJournalSync();
    return IDLE_NO_KEY;
}
