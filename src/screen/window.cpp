#include "screen/window.h"

#include "core/cp437.h"
#include "screen/field_type.h"
#include "screen/list.h"
#include "screen/menu.h"
#include "screen/screen_image.h"
#include "screen/text_editor_field.h"
#include "screen/text_editor_internal.h"
#include "screen/toolkit_internal.h"
#include "system/tagged_memory.h"

#include <algorithm>
#include <cstring>

namespace {

std::vector<Window*>& stack() {
    static std::vector<Window*> s;
    return s;
}

unsigned long g_generation = 1;
ScreenImage g_image;
DrawCounts g_draw_counts;
// The screen is being drawn as if nothing had been drawn before: every
// window, row and field drawn in full, no picture read or kept
// (screen_compose_anew).
bool g_anew = false;

// Every window charges the memory budget for what it holds, so that a
// program short of memory fails to build windows as it would fail to build
// anything else.
std::size_t window_charge(const Layout* layout) {
    std::size_t n = sizeof(Window) + 256;
    if (layout) n += layout->fields.size() * (sizeof(Field) + 32) + layout->text.size() * 4;
    return n;
}

void put_cell(ScreenImage& img, int r, int c, unsigned char ch, int attr) {
    if (r < 0 || r >= kScreenRows || c < 0 || c >= kScreenCols) return;
    img.cells[r][c].ch = ch;
    img.cells[r][c].attr = static_cast<unsigned char>(attr);
}

int inner_row(const Window* w) {
    return w->row + (w->border ? 1 : 0);
}
int inner_col(const Window* w) {
    return w->col + (w->border ? 1 : 0);
}
int outer_height(const Window* w) {
    return w->height + (w->border ? 2 : 0);
}
int outer_width(const Window* w) {
    return w->width + (w->border ? 2 : 0);
}

void draw_border_text(ScreenImage& img, const Window* w, int r, const std::string& text) {
    if (text.empty()) return;
    int inner = w->width;
    int len = static_cast<int>(text.size());
    int start = w->col + 1 + std::max(0, (inner - len) / 2);
    int limit = w->col + outer_width(w) - (w->border ? 1 : 0); // the corner stays
    for (int i = 0; i < len && start + i < limit; ++i)
        put_cell(img, r, start + i, static_cast<unsigned char>(text[i]), w->border_colour);
}

void draw_frame(ScreenImage& img, const Window* w) {
    int h = outer_height(w), wd = outer_width(w);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < wd; ++c)
            put_cell(img, w->row + r, w->col + c, ' ', w->colour_window);
    if (!w->border) return;
    int top = w->row, bottom = w->row + h - 1, left = w->col, right = w->col + wd - 1;
    for (int c = left + 1; c < right; ++c) {
        put_cell(img, top, c, 196, w->border_colour);
        put_cell(img, bottom, c, 196, w->border_colour);
    }
    for (int r = top + 1; r < bottom; ++r) {
        put_cell(img, r, left, 179, w->border_colour);
        put_cell(img, r, right, 179, w->border_colour);
    }
    put_cell(img, top, left, 218, w->border_colour);
    put_cell(img, top, right, 191, w->border_colour);
    put_cell(img, bottom, left, 192, w->border_colour);
    put_cell(img, bottom, right, 217, w->border_colour);
    draw_border_text(img, w, top, w->title);
    draw_border_text(img, w, bottom, w->prompt);
}

void draw_shadow(ScreenImage& img, const Window* w) {
    if (!w->shadow) return;
    int h = outer_height(w), wd = outer_width(w);
    auto darken = [&](int r, int c) {
        if (r < 0 || r >= kScreenRows || c < 0 || c >= kScreenCols) return;
        img.cells[r][c].attr = static_cast<unsigned char>(w->shadow_attr);
    };
    for (int r = w->row + 1; r <= w->row + h; ++r) {
        darken(r, w->col + wd);
        darken(r, w->col + wd + 1);
    }
    for (int c = w->col + 2; c < w->col + wd + 2; ++c)
        darken(w->row + h, c);
}

bool is_bound_form(const Field& f) {
    return f.def.has_bound && f.def.bound && f.def.bound->bound_kind == BOUND_FORM;
}

bool is_bound_window(const Field& f) {
    return f.def.has_bound && f.def.bound &&
           (f.def.bound->bound_kind == BOUND_LIST || f.def.bound->bound_kind == BOUND_FORM);
}

// A list or form bound in a form stands at its box field. It is put there
// whenever the form is opened or moved, not only when the screen is next
// drawn: keys typed ahead are read before any drawing, and a click among them
// must find the bound window where it will be shown.
void place_bound_windows(Window* w) {
    if (w->kind == WINDOW_LIST || !w->layout) return;
    for (const Field& f : w->fields) {
        if (!is_bound_window(f)) continue;
        Window* bw = static_cast<Window*>(f.def.bound);
        bw->row = inner_row(w) + f.def.row;
        bw->col = inner_col(w) + f.def.col;
    }
}

bool window_is_active(const Window* w) {
    if (w->running) return true;
    if (w->parent && w->parent->running) {
        if (w->kind != WINDOW_FORM) return true;
        // A form bound in a form is active while its box field is current.
        const Window* p = w->parent;
        return p->current >= 0 && p->current < static_cast<int>(p->fields.size()) &&
               p->fields[p->current].def.bound == w;
    }
    return false;
}

// Draws a field's picture with its text at the origin (screen cell of the
// layout's 0,0): the text's characters in the writeable places, from the
// picture column scroll on.
void draw_picture(ScreenImage& img, const Window* w, int origin_row, int origin_col,
                  const LayoutField& d, const char* text, int tlen, int scroll, bool radio,
                  bool selected, int attr, bool current) {
    const int r = origin_row + d.row;
    if (r < 0 || r >= kScreenRows) return;
    const int plen = static_cast<int>(d.picture.size());
    const int end = std::min(plen, scroll + std::max(d.width, 0));
    if (scroll >= end) return;
    // Picture column i stands on screen column base + i; only the columns
    // on the screen are drawn, the text's characters counted from the first.
    const int base = origin_col + d.col - scroll;
    const int first = std::max(scroll, -base), last = std::min(end, kScreenCols - base);
    const unsigned char* writeable = d.writeable.data();
    int k = 0;
    for (int i = 0; i < first && i < plen; ++i)
        if (writeable[i]) ++k;
    const unsigned char normal = static_cast<unsigned char>(attr);
    const unsigned char hot =
        static_cast<unsigned char>(current ? w->colour_hot_current : w->colour_hot);
    ScreenCell* row = img.cells[r];
    for (int i = first; i < last; ++i) {
        unsigned char ch = static_cast<unsigned char>(d.picture[static_cast<std::size_t>(i)]);
        if (writeable[i]) {
            if (radio) {
                ch = selected ? 7 : ' ';
            } else {
                ch = k < tlen ? static_cast<unsigned char>(text[k]) : ' ';
                if (ch == 0) ch = ' ';
            }
            ++k;
        }
        row[base + i] = ScreenCell{ch, i == d.hot ? hot : normal};
    }
}

// Draws one field at the origin.
void draw_field(ScreenImage& img, const Window* w, int origin_row, int origin_col, const Field& f,
                bool current) {
    int attr = current ? (f.colour_current >= 0 ? f.colour_current : w->colour_current)
                       : (f.colour_normal >= 0 ? f.colour_normal : w->colour_field);
    draw_picture(img, w, origin_row, origin_col, f.def, f.text.data(),
                 static_cast<int>(f.text.size()), f.scroll,
                 (field_flags(f) & FT_RADIO) != 0, f.selected, attr, current);
}

// The screen column of a field's cursor, relative to the field's first column.
int field_cursor_offset(const Field& f) {
    const LayoutField& d = f.def;
    int k = 0;
    int plen = static_cast<int>(d.picture.size());
    int last = -1;
    for (int i = 0; i < plen; ++i) {
        if (!d.writeable[i]) continue;
        if (k == f.cursor) return i - f.scroll;
        last = i;
        ++k;
    }
    // Past the last character of a full field the cursor stays on its last
    // place, inside the field.
    return (last < 0 ? 0 : last) - f.scroll;
}

void draw_layout_text(ScreenImage& img, const Window* w, int origin_row, int origin_col,
                      const Layout* l) {
    for (const LayoutText& t : l->text) {
        int r = origin_row + t.row, c = origin_col + t.col;
        if (t.row >= w->height || t.col >= w->width) continue;
        put_cell(img, r, c, t.ch, w->colour_window);
    }
}

// One row of a list (v: its place among the rows shown, r: the list's row),
// with the cell being edited drawn as it is edited when live.
void draw_list_row(ScreenImage& img, const Window* w, int origin_row, int origin_col, int v, int r,
                   bool live, bool active, int* cur_row, int* cur_col, bool* cursor_on) {
    const ListData* ld = w->list;
    const Layout* rl = ld->row_layout;
    if (!g_anew) ++g_draw_counts.list_rows;
    int orow = origin_row + v * ld->row_step;
    for (const LayoutText& t : rl->text)
        put_cell(img, orow + t.row, origin_col + t.col, t.ch, w->colour_window);
    for (int fi = 0; fi < static_cast<int>(rl->fields.size()); ++fi) {
        bool is_cur = (r == ld->row && fi == ld->field);
        if (is_cur && live) {
            draw_field(img, w, orow, origin_col, ld->live, active);
            if (active && field_is_editable(&ld->live) && w->cursor_visible) {
                *cur_row = orow + ld->live.def.row;
                *cur_col = origin_col + ld->live.def.col + field_cursor_offset(ld->live);
                *cursor_on = true;
            }
            continue;
        }
        // A cell that is not being edited is its row layout's field drawn
        // with the cell's text as it stands: nothing is copied.
        const LayoutField& d = rl->fields[fi];
        const auto& rowcells = ld->cells[r];
        const bool has = fi < static_cast<int>(rowcells.size());
        const bool radio = d.type && (d.type->flags & FT_RADIO);
        draw_picture(img, w, orow, origin_col, d, has ? rowcells[fi].data() : "",
                     has ? static_cast<int>(rowcells[fi].size()) : 0, 0, radio, false,
                     w->colour_field, false);
    }
}

// Whatever a row of the list draws stays in the row's own band of screen
// rows and inside the window: then the list's picture can be kept, and a row
// drawn again on its own over the window's blank inside.
bool rows_stay_in_their_bands(const Window* w, const ListData* ld) {
    const Layout* rl = ld->row_layout;
    if (ld->visible * ld->row_step > w->height) return false;
    for (const LayoutText& t : rl->text)
        if (t.row < 0 || t.row >= ld->row_step || t.col < 0 || t.col >= w->width) return false;
    for (const LayoutField& d : rl->fields) {
        const int extent = std::min(static_cast<int>(d.picture.size()), d.width);
        if (d.row < 0 || d.row >= ld->row_step || d.col < 0 || d.col + std::max(extent, 0) > w->width)
            return false;
    }
    return true;
}

// The places a field's picture can take on its row: from its first column,
// as many as the picture has, at most its width.
int field_extent(const LayoutField& d) {
    return std::max(0, std::min(static_cast<int>(d.picture.size()), d.width));
}

bool extents_meet(const LayoutField& a, const LayoutField& b) {
    const int ea = field_extent(a), eb = field_extent(b);
    return a.row == b.row && ea > 0 && eb > 0 && a.col < b.col + eb && b.col < a.col + ea;
}

// No two fields of a list's row take the same place.
bool row_fields_lie_apart(const ListData* ld) {
    const auto& fs = ld->row_layout->fields;
    for (std::size_t i = 0; i < fs.size(); ++i)
        for (std::size_t j = i + 1; j < fs.size(); ++j)
            if (extents_meet(fs[i], fs[j])) return false;
    return true;
}

// The list's rows, from its picture kept since it was last drawn where
// nothing it is drawn from has changed: only the row of the cell being
// edited is drawn again. The window's inside is blank in its colour when
// this is called (draw_frame).
void draw_list(ScreenImage& img, const Window* w, int origin_row, int origin_col, bool active,
               int* cur_row, int* cur_col, bool* cursor_on) {
    const ListData* ld = w->list;
    if (!ld || !ld->row_layout) return;
    const int rows = static_cast<int>(ld->cells.size());
    const int r0 = std::max(0, origin_row), r1 = std::min(kScreenRows, origin_row + w->height);
    const int c0 = std::max(0, origin_col), c1 = std::min(kScreenCols, origin_col + w->width);
    if (g_anew) {
        for (int v = 0; v < ld->visible && ld->top + v < rows; ++v)
            draw_list_row(img, w, origin_row, origin_col, v, ld->top + v, ld->live_valid, active,
                          cur_row, cur_col, cursor_on);
        return;
    }
    if (r0 >= r1 || c0 >= c1 || !rows_stay_in_their_bands(w, ld)) {
        ld->picture_valid = false;
        ld->changed_count = 0;
        for (int v = 0; v < ld->visible && ld->top + v < rows; ++v)
            draw_list_row(img, w, origin_row, origin_col, v, ld->top + v, ld->live_valid, active,
                          cur_row, cur_col, cursor_on);
        return;
    }
    ListData::PictureKey key;
    key.cells_version = ld->cells_version;
    key.top = ld->top;
    key.rows = rows;
    key.row = origin_row;
    key.col = origin_col;
    key.height = w->height;
    key.width = w->width;
    key.colour_window = w->colour_window;
    key.colour_field = w->colour_field;
    key.colour_hot = w->colour_hot;
    const std::size_t cols = static_cast<std::size_t>(c1 - c0);
    // A row of the list drawn on its own over the window's blank inside.
    auto blank_band = [&](int v) {
        const int band = origin_row + v * ld->row_step;
        for (int r = std::max(r0, band); r < std::min(r1, band + ld->row_step); ++r)
            for (int c = c0; c < c1; ++c)
                img.cells[r][c] = ScreenCell{' ', static_cast<unsigned char>(w->colour_window)};
    };
    // A row drawn again over the blank inside (none past the last row), and
    // kept so in the picture.
    auto redraw_band = [&](int v) {
        blank_band(v);
        if (ld->top + v < rows)
            draw_list_row(img, w, origin_row, origin_col, v, ld->top + v, false, active, cur_row,
                          cur_col, cursor_on);
        const int band = origin_row + v * ld->row_step;
        for (int r = std::max(r0, band); r < std::min(r1, band + ld->row_step); ++r)
            std::memcpy(&ld->picture[static_cast<std::size_t>(r - r0) * cols], &img.cells[r][c0],
                        cols * sizeof(ScreenCell));
    };
    // The list scrolled by fewer rows than it shows, nothing else changed,
    // and all its rows are on the screen: the picture's rows move with it,
    // and only the rows that came into view are drawn.
    int scrolled = 0;
    if (ld->picture_valid && ld->picture_key.top != key.top && r0 == origin_row &&
        r1 == origin_row + w->height) {
        ListData::PictureKey moved = ld->picture_key;
        moved.top = key.top;
        const int d = key.top - ld->picture_key.top;
        if (moved == key && d > -ld->visible && d < ld->visible) {
            const std::size_t band_cells = static_cast<std::size_t>(ld->row_step) * cols;
            const std::size_t kept = static_cast<std::size_t>(ld->visible - std::abs(d)) * band_cells;
            const std::size_t shift = static_cast<std::size_t>(std::abs(d)) * band_cells;
            ScreenCell* p = ld->picture.data();
            if (d > 0)
                std::memmove(p, p + shift, kept * sizeof(ScreenCell));
            else
                std::memmove(p + shift, p, kept * sizeof(ScreenCell));
            ld->picture_key = key;
            scrolled = d;
        }
    }
    if (ld->picture_valid && ld->picture_key == key) {
        for (int r = r0; r < r1; ++r)
            std::memcpy(&img.cells[r][c0], &ld->picture[static_cast<std::size_t>(r - r0) * cols],
                        cols * sizeof(ScreenCell));
        // The rows that scrolled into view.
        if (scrolled > 0)
            for (int v = ld->visible - scrolled; v < ld->visible; ++v)
                redraw_band(v);
        else
            for (int v = 0; v < -scrolled; ++v)
                redraw_band(v);
        // The rows whose cells changed since: drawn again, and kept so.
        for (int i = 0; i < ld->changed_count; ++i) {
            const int lr = ld->changed_rows[i], v = lr - ld->top;
            if (v < 0 || v >= ld->visible || lr >= rows) continue;
            redraw_band(v);
        }
    } else {
        for (int v = 0; v < ld->visible && ld->top + v < rows; ++v)
            draw_list_row(img, w, origin_row, origin_col, v, ld->top + v, false, active, cur_row,
                          cur_col, cursor_on);
        ld->picture.resize(static_cast<std::size_t>(r1 - r0) * cols);
        for (int r = r0; r < r1; ++r)
            std::memcpy(&ld->picture[static_cast<std::size_t>(r - r0) * cols], &img.cells[r][c0],
                        cols * sizeof(ScreenCell));
        ld->picture_key = key;
        ld->picture_valid = true;
    }
    ld->changed_count = 0;
    const int v = ld->row - ld->top;
    if (!ld->live_valid || v < 0 || v >= ld->visible || ld->row >= rows) return;
    // The cell being edited, drawn on its own over its row as the picture
    // holds it, where it covers just the places the cell drawn there covers
    // and no other field of the row shares them.
    if (ld->fields_apart < 0) ld->fields_apart = row_fields_lie_apart(ld) ? 1 : 0;
    const Field& live = ld->live;
    const int plen = static_cast<int>(live.def.picture.size());
    if (ld->fields_apart == 1 && live.scroll >= 0 &&
        std::min(plen - live.scroll, live.def.width) == std::min(plen, live.def.width)) {
        const int orow = origin_row + v * ld->row_step;
        draw_field(img, w, orow, origin_col, live, active);
        if (active && field_is_editable(&live) && w->cursor_visible) {
            *cur_row = orow + live.def.row;
            *cur_col = origin_col + live.def.col + field_cursor_offset(live);
            *cursor_on = true;
        }
        return;
    }
    // The row of the cell being edited, drawn again over the blank inside.
    blank_band(v);
    draw_list_row(img, w, origin_row, origin_col, v, ld->row, true, active, cur_row, cur_col,
                  cursor_on);
}

// The frame, and a form's layout text, where all of that text lies inside
// the window: from the picture kept since they were last drawn where
// nothing they are drawn from has changed.
// The part of the screen a window's frame takes: rows r0..r1, columns c0..c1
// (empty where it is off the screen).
struct OnScreen {
    int r0, r1, c0, c1;
    std::size_t cols() const { return static_cast<std::size_t>(c1 - c0); }
};
OnScreen on_screen(const Window* w) {
    return {std::max(0, w->row), std::min(kScreenRows, w->row + outer_height(w)),
            std::max(0, w->col), std::min(kScreenCols, w->col + outer_width(w))};
}

void copy_in(ScreenImage& img, const OnScreen& o, const std::vector<ScreenCell>& kept) {
    for (int r = o.r0; r < o.r1; ++r)
        std::memcpy(&img.cells[r][o.c0], &kept[static_cast<std::size_t>(r - o.r0) * o.cols()],
                    o.cols() * sizeof(ScreenCell));
}

void copy_out(const ScreenImage& img, const OnScreen& o, std::vector<ScreenCell>& kept) {
    kept.resize(static_cast<std::size_t>(o.r1 - o.r0) * o.cols());
    for (int r = o.r0; r < o.r1; ++r)
        std::memcpy(&kept[static_cast<std::size_t>(r - o.r0) * o.cols()], &img.cells[r][o.c0],
                    o.cols() * sizeof(ScreenCell));
}

// The window's backdrop as kept is what it would draw now.
bool backdrop_kept(const Window* w) {
    const Window::BackdropKey& k = w->backdrop_key;
    const Layout* l = w->kind != WINDOW_LIST ? w->layout : nullptr;
    const void* text = l ? static_cast<const void*>(l->text.data()) : nullptr;
    const std::size_t text_count = l ? l->text.size() : 0;
    return w->backdrop_valid && k.row == w->row && k.col == w->col && k.height == w->height &&
           k.width == w->width && k.border == w->border && k.colour_window == w->colour_window &&
           k.border_colour == w->border_colour && k.text == text && k.text_count == text_count &&
           k.title == w->title && k.prompt == w->prompt;
}

void draw_backdrop(ScreenImage& img, const Window* w) {
    const Layout* l = w->kind != WINDOW_LIST ? w->layout : nullptr;
    const OnScreen o = on_screen(w);
    const int r0 = o.r0, r1 = o.r1, c0 = o.c0;
    if (g_anew) {
        draw_frame(img, w);
        if (l) draw_layout_text(img, w, inner_row(w), inner_col(w), l);
        return;
    }
    if (backdrop_kept(w)) {
        copy_in(img, o, w->backdrop);
        return;
    }
    bool inside = r0 < r1 && c0 < o.c1;
    if (l && inside)
        for (const LayoutText& t : l->text)
            if (t.row < 0 || t.col < 0) inside = false;
    if (!inside) {
        w->backdrop_valid = false;
        draw_frame(img, w);
        if (l) draw_layout_text(img, w, inner_row(w), inner_col(w), l);
        return;
    }
    Window::BackdropKey& k = w->backdrop_key;
    const void* text = l ? static_cast<const void*>(l->text.data()) : nullptr;
    const std::size_t text_count = l ? l->text.size() : 0;
    const std::size_t cols = o.cols();
    draw_frame(img, w);
    if (l) draw_layout_text(img, w, inner_row(w), inner_col(w), l);
    w->backdrop.resize(static_cast<std::size_t>(r1 - r0) * cols);
    for (int r = r0; r < r1; ++r)
        std::memcpy(&w->backdrop[static_cast<std::size_t>(r - r0) * cols], &img.cells[r][c0],
                    cols * sizeof(ScreenCell));
    k.row = w->row;
    k.col = w->col;
    k.height = w->height;
    k.width = w->width;
    k.border = w->border;
    k.colour_window = w->colour_window;
    k.border_colour = w->border_colour;
    k.text = text;
    k.text_count = text_count;
    k.title = w->title;
    k.prompt = w->prompt;
    w->backdrop_valid = true;
}

bool is_bound_list_field(const Field& f) {
    return f.def.has_bound && f.def.bound && f.def.bound->bound_kind == BOUND_LIST;
}

// A form's own fields (those bound to a list or a form aside) lie apart
// from each other inside the window, and none is a text editor: then its
// face can be kept and a field drawn again on its own over the backdrop.
bool form_fields_lie_apart(const Window* w) {
    if (w->fields_apart >= 0 && w->fields_apart_height == w->height &&
        w->fields_apart_width == w->width)
        return w->fields_apart == 1;
    bool apart = true;
    for (std::size_t i = 0; apart && i < w->fields.size(); ++i) {
        const Field& f = w->fields[i];
        if (is_bound_list_field(f) || is_bound_form(f)) continue;
        const LayoutField& d = f.def;
        const int e = field_extent(d);
        if (f.editor ||
            (e > 0 && (d.row < 0 || d.row >= w->height || d.col < 0 || d.col + e > w->width))) {
            apart = false;
            break;
        }
        for (std::size_t j = 0; j < i; ++j) {
            const Field& g = w->fields[j];
            if (is_bound_list_field(g) || is_bound_form(g)) continue;
            if (extents_meet(d, g.def)) {
                apart = false;
                break;
            }
        }
    }
    w->fields_apart = apart ? 1 : 0;
    w->fields_apart_height = w->height;
    w->fields_apart_width = w->width;
    return apart;
}

// Copies a field's places on the screen from one picture of the window's
// frame (as on_screen gives it) into another, or from the screen (from
// null) into the picture, or from the picture into the screen (to null).
void copy_extent(ScreenImage& img, const Window* w, const OnScreen& o, const LayoutField& d,
                 const std::vector<ScreenCell>* from, std::vector<ScreenCell>* to) {
    const int r = inner_row(w) + d.row;
    if (r < o.r0 || r >= o.r1) return;
    const int first = std::max(o.c0, inner_col(w) + d.col);
    const int last = std::min(o.c1, inner_col(w) + d.col + field_extent(d));
    if (first >= last) return;
    const std::size_t at = static_cast<std::size_t>(r - o.r0) * o.cols() +
                           static_cast<std::size_t>(first - o.c0);
    const std::size_t n = static_cast<std::size_t>(last - first) * sizeof(ScreenCell);
    if (from && !to)
        std::memcpy(&img.cells[r][first], &(*from)[at], n);
    else if (to && !from)
        std::memcpy(&(*to)[at], &img.cells[r][first], n);
}

// A form's fields over its backdrop. Where its face can be kept, only the
// fields whose text, scroll, colours or selection changed since the face
// was drawn are drawn again (each over the backdrop of its places), and
// kept so.
void draw_form_fields(ScreenImage& img, const Window* w, bool active, int* crow, int* ccol,
                      bool* con) {
    const int orow = inner_row(w), ocol = inner_col(w);
    const OnScreen o = on_screen(w);
    const bool kept = !g_anew && backdrop_kept(w) && w->face_valid;
    if (kept) {
        copy_in(img, o, w->face);
    } else {
        draw_backdrop(img, w);
        if (!g_anew) w->face_valid = false;
    }
    const bool keep = !g_anew && w->backdrop_valid && form_fields_lie_apart(w);
    if (keep) w->field_faces.resize(w->fields.size());
    for (int i = 0; i < static_cast<int>(w->fields.size()); ++i) {
        const Field& f = w->fields[i];
        if (is_bound_list_field(f) || is_bound_form(f)) continue;
        bool cur = active && i == w->current;
        if (f.editor) {
            text_editor_draw(img, w, orow, ocol, f, cur, crow, ccol, con, !g_anew);
            continue;
        }
        if (cur && field_is_editable(&f) && w->cursor_visible && !(field_flags(f) & FT_RADIO)) {
            *crow = orow + f.def.row;
            *ccol = ocol + f.def.col + field_cursor_offset(f);
            *con = true;
        }
        if (!keep) {
            if (!g_anew) ++g_draw_counts.fields;
            draw_field(img, w, orow, ocol, f, cur);
            continue;
        }
        const int attr = cur ? (f.colour_current >= 0 ? f.colour_current : w->colour_current)
                             : (f.colour_normal >= 0 ? f.colour_normal : w->colour_field);
        const int hot = f.def.hot >= 0 ? (cur ? w->colour_hot_current : w->colour_hot) : 0;
        const bool radio = (field_flags(f) & FT_RADIO) != 0;
        Window::FieldFace& face = w->field_faces[static_cast<std::size_t>(i)];
        if (kept && face.text == f.text && face.scroll == f.scroll && face.attr == attr &&
            face.hot_attr == hot && face.radio == radio && face.selected == f.selected)
            continue;
        if (kept) copy_extent(img, w, o, f.def, &w->backdrop, nullptr);
        ++g_draw_counts.fields;
        draw_field(img, w, orow, ocol, f, cur);
        if (kept) copy_extent(img, w, o, f.def, nullptr, &w->face);
        face.text.assign(f.text);
        face.scroll = f.scroll;
        face.attr = attr;
        face.hot_attr = hot;
        face.radio = radio;
        face.selected = f.selected;
    }
    if (keep && !kept) {
        copy_out(img, o, w->face);
        w->face_valid = true;
    }
}

void draw_window(ScreenImage& img, const Window* w) {
    int orow = inner_row(w), ocol = inner_col(w);
    bool active = window_is_active(w);
    int crow = 0, ccol = 0;
    bool con = false;
    if (w->kind == WINDOW_LIST) {
        draw_backdrop(img, w);
        draw_list(img, w, orow, ocol, active, &crow, &ccol, &con);
    } else if (w->layout) {
        draw_form_fields(img, w, active, &crow, &ccol, &con);
    } else {
        draw_backdrop(img, w);
    }
    if (active) {
        img.cursor_on = con;
        img.cursor_row = crow;
        img.cursor_col = ccol;
        img.cursor_insert = w->insert_cursor;
    }
    draw_shadow(img, w);
}

} // namespace

std::vector<Window*>& window_stack() {
    return stack();
}

DrawCounts& draw_counts() {
    return g_draw_counts;
}

unsigned long screen_generation() {
    return g_generation;
}
void screen_touch() {
    ++g_generation;
}

const ScreenImage& screen_compose_anew() {
    g_anew = true;
    const ScreenImage& img = screen_compose();
    g_anew = false;
    return img;
}

const ScreenImage& screen_compose() {
    ScreenImage& img = g_image;
    for (auto& row : img.cells)
        for (auto& c : row)
            c = ScreenCell{' ', 0x07};
    img.cursor_on = false;
    for (Window* w : stack()) {
        if (!w->shown) continue;
        draw_window(img, w);
        // A list or form bound in a form is drawn with the form, above it.
        if (w->kind != WINDOW_LIST && w->layout) {
            place_bound_windows(w);
            for (const Field& f : w->fields) {
                if (!is_bound_window(f)) continue;
                Window* lw = static_cast<Window*>(f.def.bound);
                if (!lw->shown) draw_window(img, lw);
            }
        }
    }
    return img;
}

// ---------------------------------------------------------------- windows

static void load_field(Window* w, Field& f) {
    f.text.assign(f.def.length, ' ');
    if (f.def.type && f.def.type->load) f.def.type->load(w, &f);
    f.text.resize(f.def.length, ' ');
}

Window* form_open(Layout* layout) {
    if (!layout) return nullptr;
    void* charge = tagged_alloc(TAG_SCREEN, window_charge(layout));
    if (!charge) return nullptr;
    Window* w = new Window();
    w->bound_kind = BOUND_FORM;
    w->layout = layout;
    w->height = layout->rows;
    w->width = layout->cols;
    w->bound_rows = w->height;
    w->bound_cols = w->width;
    w->fields.resize(layout->fields.size());
    for (std::size_t i = 0; i < layout->fields.size(); ++i) {
        LayoutField& d = w->fields[i].def;
        d = layout->fields[i];
        if (!d.type) d.type = &ftype_string;
        if (d.length == 0 && !d.has_bound && d.type->empty_type) d.type = d.type->empty_type;
        if (d.type->flags & FT_TEXT_EDITOR) text_editor_attach(w, &w->fields[i]);
        load_field(w, w->fields[i]);
        if (d.has_bound && d.bound) {
            Bound* b = d.bound;
            if (b->bound_kind == BOUND_LIST || b->bound_kind == BOUND_FORM)
                static_cast<Window*>(b)->parent = w;
        }
    }
    w->charge_block = charge;
    place_bound_windows(w);
    return w;
}

void window_close(Window* w) {
    if (!w) return;
    Window* held = w->held;
    window_hide(w);
    if (w->list) {
        if (w->list->row_layout) layout_free(w->list->row_layout);
        delete w->list;
    }
    delete w->menu;
    if (w->layout) layout_free(w->layout);
    if (w->charge_block) tagged_free(TAG_SCREEN, w->charge_block);
    delete w;
    window_close(held);
}

void window_set_position(Window* w, int row, int col) {
    w->row = row;
    w->col = col;
    place_bound_windows(w);
    screen_touch();
}
void window_set_height(Window* w, int h) {
    w->height = h;
    w->bound_rows = h + (w->border ? 2 : 0);
    screen_touch();
}
void window_set_width(Window* w, int wd) {
    w->width = wd;
    w->bound_cols = wd + (w->border ? 2 : 0);
    screen_touch();
}
void window_set_border(Window* w, int on) {
    w->border = on != 0;
    w->bound_rows = w->height + (w->border ? 2 : 0);
    w->bound_cols = w->width + (w->border ? 2 : 0);
    place_bound_windows(w);
    screen_touch();
}
void border_message_cp437(Window* w, int where, const char* text) {
    if (where == BORDER_TITLE)
        w->title = text ? text : "";
    else if (where == BORDER_PROMPT)
        w->prompt = text ? text : "";
    screen_touch();
}
void border_message(Window* w, int where, const char* text) {
    border_message_cp437(w, where, cp437_from_utf8(text ? text : "").c_str());
}
void window_set_shadow(Window* w, int on, int attr) {
    w->shadow = on != 0;
    w->shadow_attr = attr;
    screen_touch();
}
void form_set_colours(Window* w, int field, int win, int current) {
    w->colour_field = field;
    w->colour_window = win;
    w->colour_current = current;
    screen_touch();
}
void form_set_hot_colours(Window* w, int hot, int hot_current) {
    w->colour_hot = hot;
    w->colour_hot_current = hot_current;
    screen_touch();
}
void field_set_colours(Window* w, int field, int normal, int current) {
    Field* f = form_get_field(w, field);
    if (!f) return;
    f->colour_normal = normal;
    f->colour_current = current;
    screen_touch();
}
void window_set_special(Window* w, SpecialKeyFn fn) {
    w->special = fn;
}
void window_set_cursor_visible(Window* w, int on) {
    w->cursor_visible = on != 0;
}
void window_set_border_colour(Window* w, int colour) {
    w->border_colour = colour;
    screen_touch();
}
void window_set_insert_cursor(Window* w, int on) {
    w->insert_cursor = on != 0;
}
void window_set_user(Window* w, void* user) {
    w->user = user;
}
void* window_user(const Window* w) {
    return w->user;
}
int window_kind(const Window* w) {
    return w->kind;
}
Bound* window_bound(Window* w) {
    return w;
}
Window* window_parent(const Window* w) {
    return w ? w->parent : nullptr;
}

void window_paint(Window* w, int) {
    if (!w) return;
    auto& s = stack();
    if (!w->shown) {
        s.push_back(w);
        w->shown = true;
    }
    w->painted = true;
    screen_touch();
}

void window_hide(Window* w) {
    if (!w) return;
    auto& s = stack();
    s.erase(std::remove(s.begin(), s.end(), w), s.end());
    w->shown = false;
    screen_touch();
}

bool window_contains(const Window* w, int row, int col) {
    return row >= w->row && row < w->row + outer_height(w) && col >= w->col &&
           col < w->col + outer_width(w);
}

int window_inner_row(const Window* w) {
    return inner_row(w);
}
int window_inner_col(const Window* w) {
    return inner_col(w);
}
