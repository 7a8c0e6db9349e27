/*
 * Drives and reads the toolkit from outside the terminal. Fed bytes pass through decode_key, and
 * each key it finds goes on to key_feed_decoded. The window functions share window_stack(), whose
 * last element is the topmost window. Inserting list rows and raising a window both end in
 * screen_touch().
 */
#include "screen/inspection.h"

#include "screen/key_decoder.h"
#include "screen/screen_image.h"
#include "screen/text_editor_internal.h"
#include "screen/toolkit_internal.h"

#include <algorithm>
#include <string>
#include <vector>

void key_feed_bytes(const char* bytes, int length) {
    key_feed_start();
    std::string s(bytes, static_cast<std::size_t>(length));
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t used = 0;
        DecodedKey k;
        // With final set to true, a sequence cut off at the end of the bytes is settled at once: a
        // lone 0x1B becomes KEY_ESC, while 0x1B [ A uses three bytes and gives KEY_UP.
        DecodeResult r = decode_key(reinterpret_cast<const unsigned char*>(s.data()) + pos,
                                    s.size() - pos, true, &used, &k);
        // decode_key leaves used at 0 with DECODE_INCOMPLETE; moving on by one byte keeps the loop
        // from standing still.
        if (used == 0) used = 1;
        pos += used;
        if (r == DECODE_KEY) key_feed_decoded(k);
    }
}

// Also drops what key_decoder_linux_console added, since that goes into the same list.
void key_decoder_reset() {
    added_sequences().clear();
}

int list_field_count(Window* w) {
    return w && w->list ? fields_of(w->list) : 0;
}

void screen_forget_kept_pictures() {
    auto forget = [](Window* w) {
        w->backdrop_valid = false;
        w->face_valid = false;
        if (w->list) w->list->picture_valid = false;
        for (Field& f : w->fields)
            if (f.editor) f.editor->drawn.clear();
    };
    for (Window* w : window_stack()) {
        forget(w);
        // Lists and forms bound in a form are drawn with it.
        for (Field& f : w->fields)
            if (f.def.has_bound && f.def.bound &&
                (f.def.bound->bound_kind == BOUND_LIST || f.def.bound->bound_kind == BOUND_FORM))
                forget(static_cast<Window*>(f.def.bound));
    }
}

const ScreenImage& screen_drawn_anew() {
    return screen_compose_anew();
}

unsigned long screen_fields_drawn() {
    return draw_counts().fields;
}

unsigned long screen_list_rows_drawn() {
    return draw_counts().list_rows;
}

unsigned long screen_editor_rows_drawn() {
    return draw_counts().editor_rows;
}

int list_insert_rows(Window* w, int at, int count) {
    if (!w || !w->list || at < 0 || at > rows_of(w->list) || count <= 0) return 0;
    ListData* ld = w->list;
    bool editing = ld->live_valid;
    // Commits the edited row while ld->row still names it; load_live follows once the cursor has
    // its new index.
    if (editing) commit_live(w, false);
    std::vector<std::string> blank(fields_of(ld));
    for (int f = 0; f < fields_of(ld); ++f)
        blank[f].assign(ld->row_layout->fields[f].length, ' ');
    ld->cells.insert(ld->cells.begin() + at, static_cast<std::size_t>(count), blank);
    ++ld->cells_version;
    // With the cursor on row 3, two rows inserted at 1 move it to 5. A list that was empty now has
    // exactly count rows, so its cursor is left alone.
    if (at <= ld->row && rows_of(ld) > count) ld->row += count;
    scroll_into_view(ld);
    if (editing) load_live(w);
    screen_touch();
    return 1;
}

std::string clipboard_text(const TextClipboard* cb) {
    return cb ? cb->text : std::string();
}
int clipboard_is_column(const TextClipboard* cb) {
    return cb && cb->column ? 1 : 0;
}

int text_row_count(const Field* f) {
    TextEditor* e = f ? f->editor.get() : nullptr;
    return e ? static_cast<int>(text_editor_rows(*e).size()) : 0;
}
std::string text_row(const Field* f, int row) {
    TextEditor* e = f ? f->editor.get() : nullptr;
    if (!e || row < 0 || row >= static_cast<int>(text_editor_rows(*e).size())) return std::string();
    int from = text_editor_rows(*e)[row];
    return e->text.substr(static_cast<std::size_t>(from),
                          static_cast<std::size_t>(text_editor_row_stop(*e, row) - from));
}
std::vector<int> text_row_starts(const Field* f, bool anew) {
    TextEditor* e = f ? f->editor.get() : nullptr;
    if (!e) return {};
    if (!anew) return text_editor_rows(*e);
    // Works on a copy, so the field keeps its own row starts and stale mark while the copy is
    // broken from scratch.
    TextEditor copy = *e;
    copy.stale = true;
    copy.edit_valid = false;
    return text_editor_rows(copy);
}
int text_top_row(const Field* f) {
    const TextEditor* e = f ? f->editor.get() : nullptr;
    return e ? e->top : 0;
}

int window_is_shown(const Window* w) {
    return w && w->shown ? 1 : 0;
}

void window_raise(Window* w) {
    if (!w || !w->shown) return;
    auto& s = window_stack();
    // Taking w out before the push keeps it from standing in the stack twice.
    s.erase(std::remove(s.begin(), s.end(), w), s.end());
    s.push_back(w);
    screen_touch();
}

Window* window_at(int row, int col) {
    auto& s = window_stack();
    // Walks from the back, so the upper window wins where two overlap.
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        if ((*it)->shown && window_contains(*it, row, col)) return *it;
    return nullptr;
}
