/*
 * Runs a multi-line text editor inside one toolkit field: keys and mouse events become cursor
 * moves, edits and block operations, and a draw routine paints the visible rows. The state is the
 * field's TextEditor: the text, cursor, anchor, scroll position and row table. Edits go through
 * raw_insert, raw_erase or an overwrite, which mark the table stale; rows_of rebuilds it when next
 * asked, so rows must be read through it or its helpers. After an edit, set_cursor must follow to
 * clamp and scroll. The editor has to be attached to the field first, and without one the
 * operations do nothing.
 */
#include "screen/text_editor_field.h"

#include "screen/display.h"
#include "screen/key_decoder.h"
#include "screen/keyboard.h"
#include "screen/screen_image.h"
#include "screen/text_editor_internal.h"
#include "screen/toolkit_internal.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int kTabStop = 8;

// Null for a null field as well as for one with no editor yet; the text_ functions test for it and
// then answer 0, -1, an empty string or nothing at all.
TextEditor* ed(Field* f) {
    return f ? f->editor.get() : nullptr;
}
const TextEditor* ed(const Field* f) {
    return f ? f->editor.get() : nullptr;
}

int size_of(const TextEditor& e) {
    return static_cast<int>(e.text.size());
}

// The width a character takes at column col.
int char_width(unsigned char ch, int col) {
    // A tab runs to the next multiple of 8, so its width depends on where it starts: 8 at column
    // 0, 5 at column 3, 1 at column 7. Widths can therefore be summed only from the start of a
    // row.
    return ch == '\t' ? kTabStop - col % kTabStop : 1;
}

// Breaks the text into display rows. A row's breaking looks only at the
// text from its start on, so after one edit the rows before the first one
// whose breaking looked at the edited place stay, and once a row starts past
// the edit where an old row started (shifted by the edit), the old rows from
// there on stay too, shifted.
void rebuild(TextEditor& e) {
    // Each row has a start and an end, where the end is the furthest index its breaking looked at,
    // not its last character. With width 10, "hello brave world" gives starts 0, 6, 12 and ends
    // 10, 16, 17: row 0 reached the "e" at 10 before it went back to the blank at 5.
    const std::string& t = e.text;
    const int n = size_of(e);
    const int width = std::max(2, e.line_width);
    int start = 0;
    bool meet = false;
    const int edit_end = e.edit_at + e.edit_added, shift = e.edit_added - e.edit_removed;
    // The old table is usable only if exactly one edit happened since it was built; otherwise all
    // rows are broken anew from index 0.
    if (e.edit_valid && !e.starts.empty() && e.ends.size() == e.starts.size()) {
        std::size_t row = 0;
        // An edit at or before a row's end may change where it breaks, so the first such row is
        // redone. In the example above an edit at 8 redoes row 0, though index 8 is shown on row
        // 1, because a shorter "brave" could now fit on row 0.
        while (row + 1 < e.ends.size() && e.ends[row] < e.edit_at)
            ++row;
        // The old rows are copied before the cut, since the tail is looked up in them further
        // down.
        e.old_starts.assign(e.starts.begin(), e.starts.end());
        e.old_ends.assign(e.ends.begin(), e.ends.end());
        start = e.starts[row];
        e.starts.resize(row);
        e.ends.resize(row);
        meet = true;
    } else {
        e.starts.clear();
        e.ends.clear();
    }
    e.edit_valid = false;
    for (;;) {
        // Past the edit the text is the old text moved by shift. A new start that equals an old
        // start plus shift must break the same way from there on, so the remaining rows are copied
        // instead of measured. With 3 characters inserted, a new start at 43 meets an old one at
        // 40.
        if (meet && start >= edit_end && static_cast<int>(e.starts.size()) > 0) {
            const auto it = std::lower_bound(e.old_starts.begin(), e.old_starts.end(), start - shift);
            if (it != e.old_starts.end() && *it == start - shift) {
                for (auto j = it; j != e.old_starts.end(); ++j) {
                    const std::size_t k = static_cast<std::size_t>(j - e.old_starts.begin());
                    e.starts.push_back(*j + shift);
                    e.ends.push_back(e.old_ends[k] + shift);
                }
                break;
            }
        }
        e.starts.push_back(start);
        int col = 0;
        int last_blank = -1;
        int i = start;
        int next = -1;
        while (i < n) {
            unsigned char ch = static_cast<unsigned char>(t[i]);
            if (ch == '\n') {
                next = i + 1;
                break;
            }
            int w = char_width(ch, col);
            // The test i > start lets the first character in whatever its width, so each row takes
            // at least one character and the loop advances, even for an 8 column tab in a width of
            // 2.
            if (col + w > width && i > start) {
                // Breaks after the last blank that fitted, or cuts the word here if the row has
                // none. Only a space counts as a blank; a tab is no break point. A space that
                // itself overflows is not recorded yet, so it may begin the next row.
                next = last_blank >= start ? last_blank + 1 : i;
                break;
            }
            if (ch == ' ') last_blank = i;
            col += w;
            ++i;
        }
        e.ends.push_back(i);
        // A text ending in a line feed gets here with start equal to n and so has an empty last
        // row for the cursor; an empty text has one row as well. The table is thus never empty,
        // which the row lookups rely on.
        if (next < 0) break; // the end of the text ends the last row
        start = next;
        if (start > n) break;
    }
    e.stale = false;
}

// For changes that no single edit describes, such as a new text or line width: it drops the edit
// record and so forces a full rebuild.
void touch(TextEditor& e) {
    e.stale = true;
    e.edit_valid = false;
    screen_touch();
}

// The text changed at index: removed characters taken away there and added
// ones put in. The rows are rebuilt from there, if this is the only change
// since they were last built.
void touch_edit(TextEditor& e, int index, int removed, int added) {
    // Only one edit can be recorded. If the rows were already stale, an earlier change has not
    // been worked in, and the record is marked unusable so that rebuild starts from the beginning.
    e.edit_valid = !e.stale;
    e.edit_at = index;
    e.edit_removed = removed;
    e.edit_added = added;
    e.stale = true;
    screen_touch();
}

// The reference is to the editor's own table, so after a change to the text it must be fetched
// again through this function. Reading e.starts directly could give rows of the old text.
const std::vector<int>& rows_of(TextEditor& e) {
    if (e.stale) rebuild(e);
    return e.starts;
}

int row_count(TextEditor& e) {
    return static_cast<int>(rows_of(e).size());
}

// The row an index stands on.
int row_of(TextEditor& e, int index) {
    const auto& s = rows_of(e);
    // An index on a row boundary belongs to the later row: with starts 0, 6, 12, index 6 is on row
    // 1 and index 5 on row 0.
    auto it = std::upper_bound(s.begin(), s.end(), index);
    return std::max(0, static_cast<int>(it - s.begin()) - 1);
}

// The index just past the last character of a row that the cursor can stand
// before: a row ended by a line feed ends before it; a wrapped row before the
// next row's first character (so on the break blank, or, for a cut word, on
// the character before the cut); the last row at the end of the text.
int row_end(TextEditor& e, int row) {
    const auto& s = rows_of(e);
    const int n = size_of(e);
    if (row + 1 >= static_cast<int>(s.size())) return n;
    int next = s[row + 1];
    if (next > 0 && e.text[next - 1] == '\n') return next - 1;
    // The next row's start cannot serve as the end, because row_of would place the cursor on that
    // next row. With starts 0 and 6 and no line feed, row 0 ends at 5.
    return std::max(s[row], next - 1);
}

// The end of a row's characters for display (line feed excluded).
int row_stop(TextEditor& e, int row) {
    const auto& s = rows_of(e);
    if (row + 1 >= static_cast<int>(s.size())) return size_of(e);
    int next = s[row + 1];
    if (next > 0 && e.text[next - 1] == '\n') return next - 1;
    // Unlike row_end, a wrapped row here includes its last character, usually the break blank, so
    // that drawing and column blocks cover it.
    return next;
}

int col_of(TextEditor& e, int index) {
    int row = row_of(e, index);
    int col = 0;
    for (int i = rows_of(e)[row]; i < index && i < size_of(e); ++i)
        col += char_width(static_cast<unsigned char>(e.text[i]), col);
    return col;
}

// The index on a row nearest to a column (never past the row's end).
int index_at(TextEditor& e, int row, int col) {
    row = std::clamp(row, 0, row_count(e) - 1);
    int i = rows_of(e)[row];
    int end = row_end(e, row);
    int c = 0;
    while (i < end) {
        int w = char_width(static_cast<unsigned char>(e.text[i]), c);
        // A character that would reach past col stops the walk, so a column inside a tab gives the
        // tab itself: column 5 on a row starting with a tab gives the row's first index.
        if (c + w > col) break;
        c += w;
        ++i;
    }
    return i;
}

int view_rows(const TextEditor& e, const Field* f) {
    if (!e.owner) return 1;
    // The view runs from the field's position to the window's edge and counts as at least one
    // cell, so that scrolling and paging have a size to work with even in a tiny window.
    return std::max(1, e.owner->height - f->def.row);
}
int view_cols(const TextEditor& e, const Field* f) {
    if (!e.owner) return 1;
    return std::max(1, e.owner->width - f->def.col);
}

// Scrolls so that the cursor is in view.
void follow(TextEditor& e, const Field* f) {
    int rows = view_rows(e, f), cols = view_cols(e, f);
    int r = row_of(e, e.cursor), c = col_of(e, e.cursor);
    if (r < e.top) e.top = r;
    if (r >= e.top + rows) e.top = r - rows + 1;
    // Sideways scrolling goes a quarter of the view further than needed, so that typing on does
    // not scroll at each character. With 40 columns and left at 0, a cursor at column 40 sets left
    // to 11 and appears at view column 29.
    if (c < e.left) e.left = std::max(0, c - cols / 4);
    if (c >= e.left + cols) e.left = c - cols + 1 + cols / 4;
    e.top = std::clamp(e.top, 0, std::max(0, row_count(e) - 1));
}

void set_cursor(TextEditor& e, const Field* f, int index, bool keep_col = false) {
    e.cursor = std::clamp(index, 0, size_of(e));
    // Forgets the column that vertical moves aim for. Only those moves pass keep_col, so any other
    // cursor placement makes the next Up or Down start from the real column.
    if (!keep_col) e.want_col = -1;
    follow(e, f);
    screen_touch();
}

bool fits(const TextEditor& e, int n) {
    return size_of(e) + n <= e.limit;
}

// Inserts at index; adjusts the cursor and the anchor behind it.
void raw_insert(TextEditor& e, int index, const std::string& s) {
    e.text.insert(static_cast<std::size_t>(index), s);
    int n = static_cast<int>(s.size());
    // A cursor at the insertion point goes behind the new characters while an anchor there stays
    // in front, so text inserted where marking began falls inside the block. The limit is not
    // tested here; callers do that first.
    if (e.cursor >= index) e.cursor += n;
    if (e.anchor > index) e.anchor += n;
    touch_edit(e, index, 0, n);
}

void raw_erase(TextEditor& e, int index, int count) {
    e.text.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    // Positions behind the removed range move back and those inside it fall to its start. Erasing
    // 3 characters at 5 turns 9 into 6 and 7 into 5, and leaves 4 alone.
    auto adjust = [&](int& p) {
        if (p >= index + count)
            p -= count;
        else if (p > index)
            p = index;
    };
    adjust(e.cursor);
    adjust(e.anchor);
    touch_edit(e, index, count, 0);
}

// The column block: rows r1..r2, columns [c1, c2).
void column_box(TextEditor& e, int* r1, int* r2, int* c1, int* c2) {
    int ra = row_of(e, e.anchor), rc = row_of(e, e.cursor);
    int ca = col_of(e, e.anchor), cc = col_of(e, e.cursor);
    *r1 = std::min(ra, rc);
    *r2 = std::max(ra, rc);
    *c1 = std::min(ca, cc);
    *c2 = std::max(ca, cc);
}

// The characters of a row whose columns fall in [c1, c2): [*from, *to).
void row_span(TextEditor& e, int row, int c1, int c2, int* from, int* to) {
    int i = rows_of(e)[row];
    int stop = row_stop(e, row);
    int c = 0;
    // A character belongs to the span if it starts within the columns: a tab that begins before c1
    // is left out even if it reaches into the block, and one that begins before c2 is taken whole.
    // A row too short for c1 gives an empty span.
    while (i < stop && c < c1) {
        c += char_width(static_cast<unsigned char>(e.text[i]), c);
        ++i;
    }
    *from = i;
    while (i < stop && c < c2) {
        c += char_width(static_cast<unsigned char>(e.text[i]), c);
        ++i;
    }
    *to = i;
}

// Copies the block into the clipboard; with erase, also removes it.
int take_block(Field* f, bool erase) {
    TextEditor* e = ed(f);
    // Returns 0 without touching the clipboard when there is nothing marked or no clipboard; an
    // empty block below is refused in the same way, and its mark stays.
    if (!e || e->mark == BLOCK_NONE || !e->clipboard) return 0;
    TextClipboard& cb = *e->clipboard;
    if (e->mark == BLOCK_NORMAL) {
        int from = std::min(e->anchor, e->cursor), to = std::max(e->anchor, e->cursor);
        if (from == to) return 0;
        cb.text =
            e->text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        cb.column = false;
        if (erase) {
            raw_erase(*e, from, to - from);
            e->mark = BLOCK_NONE;
            set_cursor(*e, f, from);
        }
        return 1;
    }
    int r1, r2, c1, c2;
    column_box(*e, &r1, &r2, &c1, &c2);
    if (c1 == c2) return 0;
    // All spans are worked out before anything is erased, since erasing can wrap the rows
    // differently and make the box's row numbers wrong.
    std::vector<std::pair<int, int>> spans;
    std::string out;
    for (int r = r1; r <= r2; ++r) {
        int from, to;
        row_span(*e, r, c1, c2, &from, &to);
        spans.push_back({from, to});
        if (r > r1) out.push_back('\n');
        out.append(e->text, static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    }
    cb.text = out;
    cb.column = true;
    if (erase) {
        int first = spans.front().first;
        // Erases from the last row up, so that the indices of the spans still to come stay right.
        for (auto it = spans.rbegin(); it != spans.rend(); ++it)
            if (it->second > it->first) raw_erase(*e, it->first, it->second - it->first);
        e->mark = BLOCK_NONE;
        set_cursor(*e, f, first);
    }
    return 1;
}

int paste_column(Field* f, TextEditor& e, const std::string& clip) {
    std::vector<std::string> lines;
    std::size_t p = 0;
    // Splits at line feeds and keeps empty pieces, so "ab\n" gives "ab" and an empty line, and
    // there is at least one line.
    for (;;) {
        std::size_t q = clip.find('\n', p);
        lines.push_back(clip.substr(p, q == std::string::npos ? std::string::npos : q - p));
        if (q == std::string::npos) break;
        p = q + 1;
    }
    const int row0 = row_of(e, e.cursor), col0 = col_of(e, e.cursor);
    // Kept because the raw_insert calls push the cursor along; afterwards it returns to the top
    // left corner of the pasted block.
    const int start = e.cursor;
    const int need_rows = row0 + static_cast<int>(lines.size()) - row_count(e);
    // What the paste adds: the rows it needs, blanks up to the column, the lines.
    int added = std::max(0, need_rows);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int r = row0 + static_cast<int>(i);
        // Rows that end left of the cursor's column need blanks to reach it, and rows still to be
        // added need all of col0. Pasting "12" over "34" at column 3 of "abc\nx" adds 2 characters
        // to row 0 and 2 blanks plus 2 characters to row 1, giving "abc12\nx  34".
        int short_by = r < row_count(e) ? std::max(0, col0 - col_of(e, row_end(e, r))) : col0;
        added += short_by + static_cast<int>(lines[i].size());
    }
    // Tested before the first change, so a refusal here leaves the text as it was.
    if (!fits(e, added)) return 0;
    if (need_rows > 0)
        raw_insert(e, size_of(e), std::string(static_cast<std::size_t>(need_rows), '\n'));
    // Places are collected first and filled from the last one back: an insertion can rewrap the
    // rows and shifts all indices behind it.
    std::vector<std::pair<int, std::string>> inserts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int r = row0 + static_cast<int>(i);
        int at = index_at(e, r, col0);
        int pad = std::max(0, col0 - col_of(e, at));
        inserts.push_back({at, std::string(static_cast<std::size_t>(pad), ' ') + lines[i]});
    }
    for (auto it = inserts.rbegin(); it != inserts.rend(); ++it)
        raw_insert(e, it->first, it->second);
    set_cursor(e, f, std::min(start, size_of(e)));
    return 1;
}

bool shift_held() {
    return (key_shift_state() & (SHIFT_LEFT | SHIFT_RIGHT)) != 0;
}

KeyCode ctrl_letter(char letter) {
    // Keeps the low five bits of the letter, which is its ASCII control code: C gives 3, V gives
    // 22, X gives 24.
    return key_for_char(static_cast<unsigned char>(letter & 0x1F));
}

int move_key(KeyCode k) {
    switch (k) {
    case KEY_LEFT:
        return TEXT_LEFT;
    case KEY_RIGHT:
        return TEXT_RIGHT;
    case KEY_UP:
        return TEXT_UP;
    case KEY_DOWN:
        return TEXT_DOWN;
    case KEY_HOME:
        return TEXT_HOME;
    case KEY_END:
        return TEXT_END;
    case KEY_PGUP:
        return TEXT_PAGE_UP;
    case KEY_PGDN:
        return TEXT_PAGE_DOWN;
    case KEY_CTRL_HOME:
    case KEY_CTRL_PGUP:
        return TEXT_START;
    case KEY_CTRL_END:
    case KEY_CTRL_PGDN:
        return TEXT_FINISH;
    default:
        // TEXT_LEFT is 0, so "no move" has to be negative and callers must test for >= 0.
        return -1;
    }
}

void refused() {
    beep_sound(1500, 1);
}

void editor_enter(Window*, Field*) {}

} // namespace

int text_editor_exit(Window*, Field*) {
    return 1;
}
void text_editor_load(Window*, Field*) {}
void text_editor_store(Window*, Field*) {}

const std::vector<int>& text_editor_rows(TextEditor& e) {
    return rows_of(e);
}
int text_editor_row_stop(TextEditor& e, int row) {
    return row_stop(e, row);
}

const FieldType ftype_text_editor = {"text_editor",    0,
                                     editor_enter,     text_editor_exit,
                                     text_editor_key,  text_editor_load,
                                     text_editor_store, FT_TEXT_EDITOR};

void text_editor_attach(Window* w, Field* f) {
    // Creates the editor only once, so attaching again keeps the text and settings and just renews
    // the window that the view is measured from.
    if (!f->editor) f->editor = std::make_shared<TextEditor>();
    f->editor->owner = w;
}

TextClipboard* clipboard_create() {
    return new (std::nothrow) TextClipboard();
}
// The clipboard belongs to whoever created it; fields only point to it. Fields that still have it
// need another one, or null, through text_set_clipboard before they are used again.
void clipboard_release(TextClipboard* cb) {
    delete cb;
}

int text_load(Field* f, const char* text, int length) {
    TextEditor* e = ed(f);
    if (!e) return 0;
    // A null text or a negative length loads an empty text. The length decides, not a terminating
    // zero, so zero bytes within it are kept.
    int n = text ? std::max(0, length) : 0;
    int cut = n > e->limit ? 1 : 0;
    e->text.assign(text ? text : "", static_cast<std::size_t>(std::min(n, e->limit)));
    e->cursor = e->anchor = e->top = e->left = 0;
    e->mark = BLOCK_NONE;
    e->want_col = -1;
    touch(*e);
    return cut ? 0 : 1;
}

std::string text_save(const Field* f) {
    const TextEditor* e = ed(f);
    return e ? e->text : std::string();
}

int text_length(const Field* f) {
    const TextEditor* e = ed(f);
    return e ? size_of(*e) : 0;
}

void text_set_limit(Field* f, int limit) {
    // Lowering the limit does not cut a text that is already longer; it only makes further
    // insertions fail, while erasing and overwriting still work.
    if (TextEditor* e = ed(f)) e->limit = std::max(0, limit);
}
int text_limit(const Field* f) {
    const TextEditor* e = ed(f);
    return e ? e->limit : 0;
}

void text_set_line_width(Field* f, int width, int wrap_moves) {
    TextEditor* e = ed(f);
    if (!e) return;
    e->line_width = std::max(2, width);
    e->wrap_moves = wrap_moves != 0;
    e->left = 0;
    // The rows must be marked stale before follow, which scrolls by the newly wrapped rows.
    touch(*e);
    follow(*e, f);
}

void text_set_clipboard(Field* f, TextClipboard* cb) {
    if (TextEditor* e = ed(f)) e->clipboard = cb;
}

void text_set_insert(Field* f, int on) {
    TextEditor* e = ed(f);
    if (!e) return;
    e->insert = on != 0;
    if (e->owner) window_set_insert_cursor(e->owner, on);
    screen_touch();
}
int text_insert_mode(const Field* f) {
    const TextEditor* e = ed(f);
    return e && e->insert ? 1 : 0;
}

int text_cursor(const Field* f) {
    const TextEditor* e = ed(f);
    return e ? e->cursor : 0;
}
void text_set_cursor(Field* f, int index) {
    if (TextEditor* e = ed(f)) set_cursor(*e, f, index);
}

int text_move(Field* f, int move) {
    TextEditor* e = ed(f);
    if (!e) return 0;
    const int old = e->cursor;
    const int row = row_of(*e, e->cursor);
    const int rows = row_count(*e);
    auto vertical = [&](int target_row) {
        // The column is remembered at the first vertical move and kept through the following ones:
        // going down from column 20 over a row of 5 characters comes back to column 20 on the next
        // long row.
        if (e->want_col < 0) e->want_col = col_of(*e, e->cursor);
        int want = e->want_col;
        set_cursor(*e, f, index_at(*e, target_row, want), true);
    };
    switch (move) {
    case TEXT_LEFT:
        if (e->cursor == 0) return 0;
        // Free movement stops only at line feeds; a row end made by wrapping is still crossed.
        if (!e->wrap_moves && e->text[e->cursor - 1] == '\n') return 0;
        set_cursor(*e, f, e->cursor - 1);
        break;
    case TEXT_RIGHT:
        if (e->cursor >= size_of(*e)) return 0;
        if (!e->wrap_moves && e->text[e->cursor] == '\n') return 0;
        set_cursor(*e, f, e->cursor + 1);
        break;
    case TEXT_UP:
        if (row == 0) return 0;
        vertical(row - 1);
        break;
    case TEXT_DOWN:
        if (row + 1 >= rows) return 0;
        vertical(row + 1);
        break;
    case TEXT_HOME:
        set_cursor(*e, f, rows_of(*e)[row]);
        break;
    case TEXT_END:
        set_cursor(*e, f, row_end(*e, row));
        break;
    case TEXT_PAGE_UP:
    case TEXT_PAGE_DOWN: {
        int page = view_rows(*e, f);
        int target = std::clamp(row + (move == TEXT_PAGE_UP ? -page : page), 0, rows - 1);
        if (target == row) return 0;
        // The view scrolls by as many rows as the cursor moves, so the cursor keeps its place on
        // the screen. From row 3 with top 0 and a page of 10, the target is row 13 and top becomes
        // 10. The follow within vertical corrects the rest.
        e->top = std::clamp(e->top + (target - row), 0, std::max(0, rows - 1));
        vertical(target);
        break;
    }
    case TEXT_START:
        set_cursor(*e, f, 0);
        break;
    case TEXT_FINISH:
        set_cursor(*e, f, size_of(*e));
        break;
    default:
        return 0;
    }
    return e->cursor != old ? 1 : 0;
}

int text_insert(Field* f, const char* chars, int n) {
    TextEditor* e = ed(f);
    if (!e || !chars || n < 0 || !fits(*e, n)) return 0;
    raw_insert(*e, e->cursor, std::string(chars, static_cast<std::size_t>(n)));
    // raw_insert has already put the cursor behind the new characters; this call is for the
    // scrolling and for forgetting the wanted column.
    set_cursor(*e, f, e->cursor);
    return 1;
}

int text_type(Field* f, unsigned char ch) {
    TextEditor* e = ed(f);
    if (!e) return 0;
    // Overwriting never replaces a line feed: at the end of a line or of the text the character is
    // inserted, so typing x at index 2 of "ab\ncd" gives "abx\ncd". A real overwrite keeps the
    // length and needs no limit test.
    if (!e->insert && e->cursor < size_of(*e) && e->text[e->cursor] != '\n') {
        e->text[e->cursor] = static_cast<char>(ch);
        touch_edit(*e, e->cursor, 1, 1);
        set_cursor(*e, f, e->cursor + 1);
        return 1;
    }
    char c = static_cast<char>(ch);
    return text_insert(f, &c, 1);
}

int text_erase(Field* f, int index, int count) {
    TextEditor* e = ed(f);
    // A range that reaches past the end is refused whole, not shortened.
    if (!e || index < 0 || count <= 0 || index + count > size_of(*e)) return 0;
    raw_erase(*e, index, count);
    set_cursor(*e, f, e->cursor);
    return 1;
}

int text_delete(Field* f) {
    TextEditor* e = ed(f);
    if (!e || e->cursor >= size_of(*e)) return 0;
    return text_erase(f, e->cursor, 1);
}

int text_enter(Field* f) {
    TextEditor* e = ed(f);
    if (!e) return 0;
    if (e->insert) return text_insert(f, "\n", 1);
    int row = row_of(*e, e->cursor);
    // Goes by display rows, so in a wrapped line Enter moves to its next wrapped part; on the last
    // row there is nowhere to go and the answer is 0.
    if (row + 1 >= row_count(*e)) return 0;
    set_cursor(*e, f, rows_of(*e)[row + 1]);
    return 1;
}

void text_mark(Field* f, int kind) {
    TextEditor* e = ed(f);
    if (!e) return;
    e->mark = kind;
    // Anchor and cursor start out equal, so a new block is empty until the cursor moves.
    e->anchor = e->cursor;
    screen_touch();
}

int text_marking(const Field* f) {
    const TextEditor* e = ed(f);
    return e ? e->mark : BLOCK_NONE;
}

int text_cut(Field* f) {
    return take_block(f, true);
}

int text_copy(Field* f) {
    int r = take_block(f, false);
    // The mark goes only after a successful copy; when the copy was refused the block stays
    // marked.
    if (r) text_mark(f, BLOCK_NONE);
    return r;
}

int text_paste(Field* f) {
    TextEditor* e = ed(f);
    if (!e || !e->clipboard || e->clipboard->text.empty()) return 0;
    const std::string clip = e->clipboard->text;
    if (e->clipboard->column) return paste_column(f, *e, clip);
    return text_insert(f, clip.data(), static_cast<int>(clip.size()));
}

int text_find(const Field* f, const char* pattern, int from) {
    const TextEditor* e = ed(f);
    if (!e || !pattern || !*pattern || from < 0 || from > size_of(*e)) return -1;
    std::size_t at = e->text.find(pattern, static_cast<std::size_t>(from));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int text_index_at(Window* w, Field* f, int screen_row, int screen_col, int* index) {
    TextEditor* e = ed(f);
    if (!e || !w) return 0;
    // Works from the window's inner corner to a cell of the view, then adds the scroll position. A
    // cell below the last row gives a place on the last row, as index_at clamps the row. On 0,
    // index is not written.
    int r = screen_row - window_inner_row(w) - f->def.row;
    int c = screen_col - window_inner_col(w) - f->def.col;
    if (r < 0 || c < 0 || r >= view_rows(*e, f) || c >= view_cols(*e, f)) return 0;
    *index = index_at(*e, e->top + r, e->left + c);
    return 1;
}

int text_editor_key(Window* w, Field* f, KeyCode* key) {
    TextEditor* e = ed(f);
    if (!e) return 0;
    e->owner = w;
    const KeyCode k = *key;
    const unsigned ch = key_char(k);
    int move = move_key(k);
    if (move >= 0) {
        bool shifted = shift_held() && move != TEXT_START && move != TEXT_FINISH;
        // Marking must start before the move so that the anchor is the old cursor position. Moves
        // without Shift do not end a mark; they stretch the block too.
        if (shifted && e->mark == BLOCK_NONE) text_mark(f, BLOCK_NORMAL);
        text_move(f, move);
        return 1;
    }
    switch (k) {
    case KEY_ENTER:
        // Beeps only in insert mode, where 0 means that the line feed did not fit; on the last row
        // in overwrite mode the key passes silently.
        if (!text_enter(f) && e->insert) refused();
        return 1;
    case KEY_TAB:
        if (!text_type(f, '\t')) refused();
        return 1;
    case KEY_BACKSPACE:
    case KEY_CTRL_BACKSPACE:
        if (e->cursor > 0) {
            // Steps back by set_cursor rather than text_move, so Backspace joins lines even when
            // free movement would stop at the line feed.
            set_cursor(*e, f, e->cursor - 1);
            text_delete(f);
        }
        return 1;
    case KEY_DEL:
    case KEY_CTRL_DEL:
        if (e->mark != BLOCK_NONE) {
            if (!text_cut(f)) refused();
        } else {
            text_delete(f);
        }
        return 1;
    case KEY_INS:
        text_set_insert(f, e->insert ? 0 : 1);
        return 1;
    case KEY_MOUSE_LEFT:
    case KEY_MOUSE_DRAG: {
        int r, c, index;
        mouse_last_event(&r, &c);
        // A drag that leaves the field still counts as handled and changes nothing, while a click
        // outside is passed back to the caller with 0.
        if (!text_index_at(w, f, r, c, &index)) return k == KEY_MOUSE_DRAG ? 1 : 0;
        if (k == KEY_MOUSE_LEFT) {
            text_mark(f, BLOCK_NONE);
            set_cursor(*e, f, index);
        } else {
            if (e->mark == BLOCK_NONE) {
                e->mark =
                    (key_shift_state() & (SHIFT_CTRL | SHIFT_ALT)) ? BLOCK_COLUMN : BLOCK_NORMAL;
                // The block starts from where the cursor stands at the first drag event, normally
                // the place of the click before it. Ctrl or Alt held at that moment makes it a
                // column block, and the kind then stays for the whole drag.
                e->anchor = e->cursor;
            }
            set_cursor(*e, f, index);
        }
        return 1;
    }
    case KEY_MOUSE_RELEASE:
        return 1;
    default:
        break;
    }
    if (k == ctrl_letter('X')) {
        if (!text_cut(f)) refused();
        return 1;
    }
    if (k == ctrl_letter('C')) {
        if (!text_copy(f)) refused();
        return 1;
    }
    if (k == ctrl_letter('V')) {
        if (!text_paste(f)) refused();
        return 1;
    }
    if (k < 0xF000 && ((ch >= 32 && ch <= 126) || ch >= 128)) {
        if (!text_type(f, static_cast<unsigned char>(ch))) refused();
        return 1;
    }
    return 0;
}

void text_editor_draw(ScreenImage& img, const Window* w, int origin_row, int origin_col,
                      const Field& field, bool current, int* cursor_row, int* cursor_col,
                      bool* cursor_on, bool keep) {
    TextEditor* e = field.editor.get();
    if (!e) return;
    const int rows = view_rows(*e, &field), cols = view_cols(*e, &field);
    const int top_row = origin_row + field.def.row, left_col = origin_col + field.def.col;
    const int normal = w->colour_window;
    const int marked = w->colour_current;
    // With r2 below r1 no row counts as inside a column block until column_box fills in real
    // values.
    int b_from = 0, b_to = 0, r1 = 0, r2 = -1, c1 = 0, c2 = 0;
    if (e->mark == BLOCK_NORMAL) {
        b_from = std::min(e->anchor, e->cursor);
        b_to = std::max(e->anchor, e->cursor);
    } else if (e->mark == BLOCK_COLUMN) {
        column_box(*e, &r1, &r2, &c1, &c2);
    }
    const int total = row_count(*e);
    // The kept rows go by their place in the view, not by text row, so a place whose row has
    // scrolled away is compared with the new row's text and repainted if that differs.
    if (keep) e->drawn.resize(static_cast<std::size_t>(rows));
    // A row's cells, from the view's first column to its last: a tab at
    // the last columns shown is cut there, and draws nothing over the
    // window's border or past it.
    std::vector<ScreenCell> scratch;
    for (int v = 0; v < rows; ++v) {
        const int row = e->top + v;
        const bool blank = row >= total;
        const int from = blank ? 0 : rows_of(*e)[row];
        const int stop = blank ? 0 : row_stop(*e, row);
        const bool in_column = e->mark == BLOCK_COLUMN && row >= r1 && row <= r2;
        TextEditor::DrawnRow* d = keep ? &e->drawn[static_cast<std::size_t>(v)] : nullptr;
        const std::size_t length = static_cast<std::size_t>(stop - from);
        // Cells are reused only if everything they were made from is unchanged, so whatever is
        // newly made to affect a cell must be stored and compared here too. The row's start counts
        // only for an ordinary block, whose bounds are text indices; otherwise a row that merely
        // shifted in the text is still reused.
        if (d && d->valid && d->blank == blank && d->left == e->left && d->cols == cols &&
            d->normal == normal && d->marked == marked && d->mark == e->mark &&
            (e->mark != BLOCK_NORMAL ||
             (d->start == from && d->b_from == b_from && d->b_to == b_to)) &&
            (e->mark != BLOCK_COLUMN ||
             (d->in_column == in_column && d->c1 == c1 && d->c2 == c2)) &&
            d->text.size() == length &&
            e->text.compare(static_cast<std::size_t>(from), length, d->text) == 0) {
            // As drawn before: copied below.
        } else {
            if (d) ++draw_counts().editor_rows;
            std::vector<ScreenCell>& cells = d ? d->cells : scratch;
            cells.assign(static_cast<std::size_t>(cols),
                         ScreenCell{' ', static_cast<unsigned char>(normal)});
            int col = 0;
            for (int i = from; !blank && i < stop && col < e->left + cols; ++i) {
                unsigned char ch = static_cast<unsigned char>(e->text[i]);
                int wdt = char_width(ch, col);
                for (int k = 0; k < wdt; ++k, ++col) {
                    // Columns left of the view are still counted, as tab widths depend on them,
                    // but not stored; a tab cut by the left edge shows just its remaining blanks.
                    if (col < e->left) continue;
                    bool in_block =
                        (e->mark == BLOCK_NORMAL && i >= b_from && i < b_to) ||
                        (e->mark == BLOCK_COLUMN && row >= r1 && row <= r2 && col >= c1 && col < c2);
                    // A tab is blanks; other control bytes show their PC glyphs
                    // (the form feed its female sign, a smiley its smiley).
                    unsigned char shown = ch == '\t' ? ' ' : ch;
                    const std::size_t at = static_cast<std::size_t>(col - e->left);
                    if (at >= cells.size()) break;
                    cells[at] =
                        ScreenCell{shown, static_cast<unsigned char>(in_block ? marked : normal)};
                }
            }
            if (d) {
                d->valid = true;
                d->blank = blank;
                d->text.assign(e->text, static_cast<std::size_t>(from), length);
                d->start = from;
                d->left = e->left;
                d->cols = cols;
                d->normal = normal;
                d->marked = marked;
                d->mark = e->mark;
                d->b_from = b_from;
                d->b_to = b_to;
                d->in_column = in_column;
                d->c1 = c1;
                d->c2 = c2;
            }
        }
        const std::vector<ScreenCell>& cells = d ? d->cells : scratch;
        const int r = top_row + v;
        if (r < 0 || r >= kScreenRows) continue;
        // Clips the row to the screen. With left_col at -2 and 10 cells, columns 0 to 7 are filled
        // from cells 2 to 9; the test below keeps a row wholly outside from giving a negative
        // length.
        const int first = std::max(0, left_col);
        const int last = std::min(kScreenCols, left_col + static_cast<int>(cells.size()));
        if (first < last)
            std::memcpy(&img.cells[r][first], &cells[static_cast<std::size_t>(first - left_col)],
                        static_cast<std::size_t>(last - first) * sizeof(ScreenCell));
    }
    // The cursor outputs are written only for the current field, and their pointers must then be
    // valid. For other fields the caller's values stay.
    if (current) {
        *cursor_row = top_row + row_of(*e, e->cursor) - e->top;
        *cursor_col = left_col + col_of(*e, e->cursor) - e->left;
        *cursor_on = *cursor_row >= top_row && *cursor_row < top_row + rows;
    }
}
