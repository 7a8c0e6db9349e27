/*
 * Keeps a scrolling table of text cells and edits one of them at a time. load_live copies the cell
 * at the current row and field into the live field, its type's functions work on that copy, and
 * commit_live writes it back to cells; while live_valid is set, the live text is newer than the
 * stored one. Keys enter through list_handle_key and move the cursor by way of list_goto, which
 * commits the old cell, scrolls, loads the new one and then calls the row hook. Changes are
 * recorded by row, or by a new cells_version when the whole table must be drawn again.
 */
#include "screen/list.h"

#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "screen/screen_image.h"
#include "screen/toolkit_internal.h"
#include "system/tagged_memory.h"

#include <algorithm>
#include <cstring>

int rows_of(const ListData* ld) {
    return static_cast<int>(ld->cells.size());
}
int fields_of(const ListData* ld) {
    return static_cast<int>(ld->row_layout->fields.size());
}

namespace {

// Takes an index out of range, -1 included, as unusable, so callers may pass the current field
// unchecked.
bool field_usable(const ListData* ld, int f) {
    return f >= 0 && f < fields_of(ld) && !ld->row_layout->fields[f].protect;
}

// Goes by field number, not by column; -1 when the row layout has no unprotected field.
int first_usable(const ListData* ld) {
    for (int f = 0; f < fields_of(ld); ++f)
        if (field_usable(ld, f)) return f;
    return -1;
}

// Fields of a row in screen order (column), for moving right and left.
int neighbour_field(const ListData* ld, int from, int dir) {
    const auto& fs = ld->row_layout->fields;
    // With no current field the column counts as -1, so moving right finds the leftmost usable
    // field and moving left finds none.
    int cur_col = from >= 0 ? fs[from].col : -1;
    int best = -1;
    for (int i = 0; i < fields_of(ld); ++i) {
        if (!field_usable(ld, i) || i == from) continue;
        // Keeps the nearest column beyond the current one. With fields at columns 0, 12 and 30 and
        // the cursor at 0, moving right takes 12, and 30 then fails to beat it.
        if (dir > 0 && fs[i].col > cur_col && (best < 0 || fs[i].col < fs[best].col)) best = i;
        if (dir < 0 && fs[i].col < cur_col && (best < 0 || fs[i].col > fs[best].col)) best = i;
    }
    return best;
}

// A row's cells changed: the list's picture draws that row again on its
// own, or the whole list when more rows changed than it keeps count of.
void note_row_changed(ListData* ld, int row) {
    // The test for a full table comes before the search for the row, so once it is full even a row
    // already noted raises the version.
    if (ld->changed_count == ListData::kMostChangedRows) {
        ++ld->cells_version;
        return;
    }
    for (int i = 0; i < ld->changed_count; ++i)
        if (ld->changed_rows[i] == row) return;
    ld->changed_rows[ld->changed_count++] = row;
}

} // namespace

// The visible rows are top to top + visible - 1. With 5 visible, top 0 and row 7, top becomes 3
// and rows 3 to 7 show. The last test covers a negative row, which would otherwise pull top below
// 0.
void scroll_into_view(ListData* ld) {
    if (ld->row < ld->top) ld->top = ld->row;
    if (ld->row >= ld->top + ld->visible) ld->top = ld->row - ld->visible + 1;
    if (ld->top < 0) ld->top = 0;
}

// Makes the current cell the live one. live_valid is cleared first and set again at the very end,
// so a row out of range or an unusable field leaves no cell being edited, and the type's load and
// enter run while the list still answers from the stored cell.
void load_live(Window* w) {
    ListData* ld = w->list;
    ld->live_valid = false;
    if (ld->row < 0 || ld->row >= rows_of(ld) || !field_usable(ld, ld->field)) return;
    Field& f = ld->live;
    // A fresh field, but its strings and vectors keep their room from the
    // cell edited before: moving from cell to cell allocates nothing.
    LayoutField def = std::move(f.def);
    std::string text = std::move(f.text);
    f = Field();
    f.def = std::move(def);
    f.text = std::move(text);
    f.def = ld->row_layout->fields[ld->field];
    // The row layout's field is shared by every row, while the text belongs to one cell, so the
    // live copy carries no variable.
    f.def.variable = nullptr;
    if (!f.def.type) f.def.type = &ftype_string;
    const auto& rc = ld->cells[ld->row];
    if (ld->field < static_cast<int>(rc.size()))
        f.text = rc[ld->field];
    else
        f.text.clear();
    // The text must have exactly length characters: blanks fill a short one and a long one is cut.
    // This is done again after load, which may have changed the size.
    f.text.resize(f.def.length, ' ');
    if (f.def.type->load) f.def.type->load(w, &f);
    f.text.resize(f.def.length, ' ');
    if (f.def.type->enter) f.def.type->enter(w, &f);
    field_fix_scroll(&f);
    ld->live_valid = true;
    screen_touch();
}

// Leaves the cell under the cursor; its exit may keep it.
bool commit_live(Window* w, bool check) {
    // With check set, an exit that refuses keeps the cell live and returns false, and the caller
    // must not move. Without check the refusal is ignored and the text is stored anyway.
    ListData* ld = w->list;
    if (!ld->live_valid) return true;
    Field& f = ld->live;
    if (f.def.type && f.def.type->exit && !f.def.type->exit(w, &f) && check) {
        field_signal_invalid();
        return false;
    }
    // store runs before the comparison below, so what it does to the text reaches the cell as
    // well.
    if (f.def.type && f.def.type->store) f.def.type->store(w, &f);
    if (ld->row >= 0 && ld->row < rows_of(ld)) {
        auto& rc = ld->cells[ld->row];
        if (static_cast<int>(rc.size()) <= ld->field) rc.resize(ld->field + 1);
        // An unchanged text notes no row, so merely passing through a cell causes no redraw of its
        // row.
        if (rc[ld->field] != f.text) {
            rc[ld->field] = f.text;
            note_row_changed(ld, ld->row);
        }
    }
    // From here no cell is being edited until load_live is called again.
    ld->live_valid = false;
    screen_touch();
    return true;
}

// The memory charge is made before anything else is built; when it fails, null is returned and the
// row layout has not been taken over. Otherwise the block stays with the window in charge_block.
Window* list_open(Layout* row_layout, int visible_rows, SpecialKeyFn key_fn) {
    if (!row_layout) return nullptr;
    void* charge = tagged_alloc(TAG_SCREEN, sizeof(Window) + sizeof(ListData) + 512 +
                                                row_layout->fields.size() * 64 * visible_rows);
    if (!charge) return nullptr;
    Window* w = new Window();
    w->kind = WINDOW_LIST;
    w->bound_kind = BOUND_LIST;
    w->list = new ListData();
    w->list->row_layout = row_layout;
    w->list->visible = visible_rows < 1 ? 1 : visible_rows;
    // A step of at least 1 is needed because list_click divides by it. Five visible rows with a
    // step of 2 give a window 10 screen rows high.
    w->list->row_step = row_layout->rows < 1 ? 1 : row_layout->rows;
    w->list->field = first_usable(w->list);
    w->height = w->list->visible * w->list->row_step;
    w->width = row_layout->cols;
    w->bound_rows = w->height;
    w->bound_cols = w->width;
    w->special = key_fn;
    w->charge_block = charge;
    return w;
}

// Returns 1, or -1 for a negative row or a field outside the row layout. A null text blanks the
// cell.
int list_set_cell(Window* w, int row, int field, const char* text) {
    if (!w || !w->list || row < 0 || field < 0 || field >= fields_of(w->list)) return -1;
    ListData* ld = w->list;
    if (row >= rows_of(ld)) {
        // Growing the list changes more than one row's picture, so the version is raised instead
        // of noting rows.
        ++ld->cells_version;
        ld->cells.resize(row + 1);
        // Fills the rows that have no cells yet with blanks of each field's length. Setting row 6
        // in a list of 3 rows creates rows 3 to 6 this way.
        for (auto& rc : ld->cells)
            if (rc.empty()) {
                rc.resize(fields_of(ld));
                for (int f = 0; f < fields_of(ld); ++f)
                    rc[f].assign(ld->row_layout->fields[f].length, ' ');
            }
    }
    auto& rc = ld->cells[row];
    if (static_cast<int>(rc.size()) <= field) {
        rc.resize(field + 1);
        ++ld->cells_version;
    }
    // The text cut or padded with blanks to the field's length, compared in
    // place: a refill that changes nothing costs no copy.
    const std::size_t length = static_cast<std::size_t>(ld->row_layout->fields[field].length);
    const char* from = text ? text : "";
    // Looks at no more than length characters, so a longer text is cut here.
    const std::size_t n = strnlen(from, length);
    std::string& cell = rc[field];
    const bool live = ld->live_valid && row == ld->row && field == ld->field;
    // In a field of length 5, "ab" equals a stored "ab" followed by three blanks: the first two
    // characters match and nothing but blanks follows. The size test comes first and keeps n
    // within the cell.
    const bool same = cell.size() == length && cell.compare(0, n, from, n) == 0 &&
                      cell.find_first_not_of(' ', n) == std::string::npos;
    // A live cell goes on even when the stored text is the same, because the user may have typed
    // over the live copy, which must then be reset.
    if (same && !live) return 1;
    if (!same) {
        note_row_changed(ld, row);
        cell.assign(from, n);
        cell.resize(length, ' ');
    }
    const std::string& t = cell;
    if (live) {
        if (ld->live.text != t) {
            ld->live.text = t;
            // A cursor standing past the last character is brought back to it: with length 8,
            // position 8 becomes 7. A field of length 0 gives 0.
            if (ld->live.cursor >= ld->live.def.length)
                ld->live.cursor = std::max(0, ld->live.def.length - 1);
            field_fix_scroll(&ld->live);
        }
    }
    screen_touch();
    return 1;
}

std::string list_cell(Window* w, int row, int field) {
    if (!w || !w->list || row < 0 || row >= rows_of(w->list) || field < 0 ||
        field >= fields_of(w->list))
        return std::string();
    ListData* ld = w->list;
    // The cell being edited is answered from the live text, so typing not yet committed is seen.
    if (ld->live_valid && row == ld->row && field == ld->field) return ld->live.text;
    const auto& rc = ld->cells[row];
    return field < static_cast<int>(rc.size()) ? rc[field] : std::string();
}

int list_get_cell(Window* w, int row, int field, char* buffer, int size) {
    if (!buffer || size <= 0) return -1;
    // Emptied before the checks, so a bad row or field still leaves a terminated string.
    buffer[0] = '\0';
    if (!w || !w->list || row < 0 || row >= rows_of(w->list) || field < 0 ||
        field >= fields_of(w->list))
        return -1;
    // Copied from the cell itself (or the cell being edited), not through a
    // temporary string.
    const ListData* ld = w->list;
    const auto& rc = ld->cells[row];
    const std::string* t = ld->live_valid && row == ld->row && field == ld->field ? &ld->live.text
                           : field < static_cast<int>(rc.size())                  ? &rc[field]
                                                                                  : nullptr;
    // One byte is kept for the terminator: a size of 8 takes at most 7 characters. Padding blanks
    // are copied too.
    const std::size_t n =
        t ? std::min<std::size_t>(t->size(), static_cast<std::size_t>(size - 1)) : 0;
    if (n) std::memcpy(buffer, t->data(), n);
    buffer[n] = '\0';
    return 1;
}

int list_row_count(Window* w) {
    return w && w->list ? rows_of(w->list) : 0;
}
int list_current_row(Window* w) {
    return w && w->list ? w->list->row : -1;
}
int list_current_field(Window* w) {
    return w && w->list ? w->list->field : -1;
}
int list_top_row(Window* w) {
    return w && w->list ? w->list->top : 0;
}
int list_row_step(Window* w) {
    return w && w->list ? w->list->row_step : 1;
}
void list_set_row_hook(Window* w, RowChangeFn fn) {
    if (w && w->list) w->list->row_hook = fn;
}

// Returns 0 and moves nothing when the target is out of range or protected, or when the cell being
// edited refuses to be left. Going to the cell already being edited succeeds without running its
// exit or store.
int list_goto(Window* w, int row, int field) {
    if (!w || !w->list) return 0;
    ListData* ld = w->list;
    if (row < 0 || row >= rows_of(ld) || !field_usable(ld, field)) return 0;
    bool editing = ld->live_valid;
    if (editing && row == ld->row && field == ld->field) return 1;
    if (editing && !commit_live(w, true)) return 0;
    int old = ld->row;
    ld->row = row;
    ld->field = field;
    scroll_into_view(ld);
    // A list that is neither being edited nor running, itself or through its parent, has its
    // position changed without opening a cell.
    if (editing || w->running || (w->parent && w->parent->running)) load_live(w);
    screen_touch();
    // Called last, so the hook finds the new row current and its cell loaded. A move within the
    // row does not call it.
    if (old != row && ld->row_hook) ld->row_hook(w, old, row);
    return 1;
}

int list_move(Window* w, int delta) {
    if (!w || !w->list) return 0;
    ListData* ld = w->list;
    int target = ld->row + delta;
    // The move is made whole or not at all: from row 2, a delta of -5 is refused, not shortened to
    // row 0.
    if (target < 0 || target >= rows_of(ld)) return 0;
    int f = field_usable(ld, ld->field) ? ld->field : first_usable(ld);
    return list_goto(w, target, f);
}

int list_delete_rows(Window* w, int at, int count) {
    if (!w || !w->list || at < 0 || at >= rows_of(w->list) || count <= 0) return 0;
    ListData* ld = w->list;
    bool editing = ld->live_valid;
    // The live text belongs to a row index, so it is stored before the rows shift. Unchecked, so
    // the cell's exit cannot stop the deletion.
    if (editing) commit_live(w, false);
    int end = std::min(rows_of(ld), at + count);
    ld->cells.erase(ld->cells.begin() + at, ld->cells.begin() + end);
    ++ld->cells_version;
    if (ld->row >= rows_of(ld))
        ld->row = std::max(0, rows_of(ld) - 1);
    else if (ld->row >= end)
        ld->row -= end - at;
    else if (ld->row >= at)
        ld->row = at < rows_of(ld) ? at : std::max(0, rows_of(ld) - 1);
    if (ld->top > ld->row) ld->top = ld->row;
    // Pulls top back so that no blank rows show below the last one: with 6 rows left, 5 visible
    // and top 4, top becomes 1.
    if (ld->top + ld->visible > rows_of(ld)) ld->top = std::max(0, rows_of(ld) - ld->visible);
    scroll_into_view(ld);
    // Editing resumes only if it was under way before and a row is left to edit.
    if (editing && rows_of(ld) > 0) load_live(w);
    screen_touch();
    return 1;
}

void list_enter(Window* w, int) {
    ListData* ld = w->list;
    if (!ld) return;
    if (rows_of(ld) == 0) return;
    // Rows may have been added or removed since the last visit, so field and row are brought into
    // range before the cell is loaded.
    if (!field_usable(ld, ld->field)) ld->field = first_usable(ld);
    if (ld->row >= rows_of(ld)) ld->row = rows_of(ld) - 1;
    scroll_into_view(ld);
    load_live(w);
}

void list_leave(Window* w) {
    if (!w->list) return;
    // Unchecked: the cell's exit runs, but it cannot hold the cursor in the list.
    commit_live(w, false);
}

// Ask the list to leave (from a list's key function): the request is kept
// with the list until list_handle_key hands it to the form that holds it.
void list_request(Window* w, KeyCode request) {
    if (w && w->list) w->list->pending_request = request;
}

int list_click(Window* w) {
    ListData* ld = w ? w->list : nullptr;
    if (!ld) return 0;
    int mr, mc;
    mouse_last_event(&mr, &mc);
    int r = mr - window_inner_row(w), c = mc - window_inner_col(w);
    if (r < 0 || r >= ld->visible * ld->row_step || c < 0 || c >= w->width) return 0;
    // Screen rows become list rows: with top 4 and a step of 2, a click on inner row 5 is list row
    // 4 + 5 / 2 = 6.
    int row = ld->top + r / ld->row_step;
    if (row >= rows_of(ld)) return 0;
    int best = -1;
    for (int i = 0; i < fields_of(ld); ++i) {
        const LayoutField& d = ld->row_layout->fields[i];
        if (field_usable(ld, i) && c >= d.col && c < d.col + d.width) best = i;
    }
    // A click beside the fields still selects the row and keeps the current field if it is usable.
    if (best < 0) best = field_usable(ld, ld->field) ? ld->field : first_usable(ld);
    return list_goto(w, row, best) ? 1 : 0;
}

// Returns 1 when the key was used up here. On 0 the caller looks at request: a move the form must
// make, or KEY_NONE when the key meant nothing to the list. The key function sees the key first,
// then the live field's type, then the moves below.
int list_handle_key(Window* w, KeyCode k, KeyCode* request) {
    *request = KEY_NONE;
    ListData* ld = w->list;
    if (!ld) return 0;
    // Cleared before the key function runs, so a request left from an earlier key is not mistaken
    // for its answer.
    ld->pending_request = KEY_NONE;
    if (w->special && w->special(w, k)) {
        if (ld->pending_request != KEY_NONE) {
            *request = ld->pending_request;
            ld->pending_request = KEY_NONE;
            commit_live(w, true);
            return 0;
        }
        return 1;
    }
    if (w->exit_requested) return 1;
    if (ld->live_valid) {
        Field& f = ld->live;
        if (f.def.type && f.def.type->key) {
            // The type may use the key up or replace it; a replacement goes on to the moves below.
            KeyCode k2 = k;
            if (f.def.type->key(w, &f, &k2)) return 1;
            k = k2;
        }
    }
    int rows = rows_of(ld);
    switch (k) {
    case KEY_UP:
    case KEY_CTRL_UP:
    case KEY_MOVE_UP:
        // The key counts as used even if the cell refuses to be left; at the first row it is
        // passed on to the form instead.
        if (ld->row > 0) return list_move(w, -1), 1;
        *request = KEY_MOVE_UP;
        return 0;
    case KEY_DOWN:
    case KEY_CTRL_DOWN:
    case KEY_MOVE_DOWN:
        if (ld->row < rows - 1) return list_move(w, 1), 1;
        *request = KEY_MOVE_DOWN;
        return 0;
    case KEY_PGUP: {
        // Shortened to the rows above, since list_move refuses a step that is too long: from row 3
        // with 10 visible, d is 3.
        int d = std::min(ld->visible, ld->row);
        if (d > 0) list_move(w, -d);
        return 1;
    }
    case KEY_PGDN: {
        // From row 17 of 20 with 5 visible, d is 2. An empty list gives -1 and does not move.
        int d = std::min(ld->visible, rows - 1 - ld->row);
        if (d > 0) list_move(w, d);
        return 1;
    }
    case KEY_TAB:
    case KEY_CTRL_RIGHT:
    case KEY_MOVE_NEXT: {
        int n = neighbour_field(ld, ld->field, 1);
        if (n >= 0) return list_goto(w, ld->row, n), 1;
        *request = KEY_MOVE_NEXT;
        return 0;
    }
    case KEY_SHIFT_TAB:
    case KEY_CTRL_LEFT:
    case KEY_MOVE_PREV: {
        int n = neighbour_field(ld, ld->field, -1);
        if (n >= 0) return list_goto(w, ld->row, n), 1;
        *request = KEY_MOVE_PREV;
        return 0;
    }
    case KEY_ENTER: {
        int n = neighbour_field(ld, ld->field, 1);
        if (n >= 0) return list_goto(w, ld->row, n), 1;
        // Past the last field, Enter goes on to the first usable field of the next row; on the
        // last row it asks the form to move on.
        if (ld->row < rows - 1) return list_goto(w, ld->row + 1, first_usable(ld)), 1;
        *request = KEY_MOVE_NEXT;
        return 0;
    }
    case KEY_ESC:
    case KEY_MOVE_LEAVE:
        *request = KEY_MOVE_LEAVE;
        return 0;
    case KEY_MOVE_FINISH:
        *request = KEY_MOVE_FINISH;
        return 0;
    case KEY_MOUSE_LEFT:
        list_click(w);
        return 1;
    default:
        return 0;
    }
}
