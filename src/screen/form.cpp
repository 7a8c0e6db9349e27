/*
 * Runs forms: form_run enters a field, paints the window and reads keys until exit_requested is
 * set. form_handle_key passes a key to the list or form bound in the current field, or else to the
 * special-key function, the field's type and finally standard_key, which moves between fields or
 * chooses one. form_exit, form_leave and form_abandon only mark the window; form_run, or the outer
 * form of a bound one, acts on the marks once the key is done. Variables are written by store_all
 * after a run that was not abandoned, or earlier by form_finish_field. Standalone lists branch off
 * to the list functions, since their cells live in ListData.
 */
#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "screen/list.h"
#include "screen/menu.h"
#include "screen/screen_image.h"
#include "screen/toolkit_internal.h"
#include "screen/window.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool is_bound_list(const Field& f) {
    return field_bound(&f, BOUND_LIST) != nullptr;
}

// The cast is unchecked: call it only after is_bound_list said yes. The same holds for bound_form
// and is_bound_form.
Window* bound_list(Field& f) {
    return static_cast<Window*>(f.def.bound);
}

// A form bound in this form (a text area): it takes the keys while its box
// field is current, and is left by a move request.
bool is_bound_form(const Field& f) {
    return field_bound(&f, BOUND_FORM) != nullptr;
}

Window* bound_form(Field& f) {
    return static_cast<Window*>(f.def.bound);
}

// Does for a bound form what form_run does at its start, since a bound form has no key loop of its
// own. Its earlier current field is kept if it can still be current; otherwise the first one that
// can is taken, or none (-1).
void enter_bound_form(Window* sub) {
    sub->exit_requested = false;
    sub->abandoned = false;
    sub->leave_request = KEY_NONE;
    if (sub->current < 0 || sub->current >= static_cast<int>(sub->fields.size()) ||
        !field_can_be_current(&sub->fields[sub->current])) {
        sub->current = -1;
        for (int i = 0; i < static_cast<int>(sub->fields.size()); ++i)
            if (field_can_be_current(&sub->fields[i])) {
                sub->current = i;
                break;
            }
    }
    if (sub->current >= 0) {
        Field& f = sub->fields[sub->current];
        if (f.def.type && f.def.type->enter) f.def.type->enter(sub, &f);
    }
}

bool can_be_current(const Field& f) {
    return field_can_be_current(&f);
}

// Leaves the current field: its exit function may keep it.
bool leave_current(Window* w) {
    // With no current field there is nothing to hold the cursor back, so the move is allowed.
    if (w->current < 0 || w->current >= static_cast<int>(w->fields.size())) return true;
    Field& f = w->fields[w->current];
    // A list can't refuse: list_leave is called and the move goes on.
    if (is_bound_list(f)) {
        list_leave(bound_list(f));
        return true;
    }
    if (f.def.type && f.def.type->exit && !f.def.type->exit(w, &f)) {
        field_signal_invalid();
        screen_touch();
        return false;
    }
    return true;
}

void enter_field(Window* w, int n, bool from_below) {
    w->current = n;
    Field& f = w->fields[n];
    if (is_bound_list(f)) {
        // Only a list is told the direction, so that it can tell arrival from a lower row from
        // other arrivals.
        list_enter(bound_list(f), from_below ? 1 : 0);
    } else if (is_bound_form(f)) {
        enter_bound_form(bound_form(f));
    } else if (f.def.type && f.def.type->enter) {
        f.def.type->enter(w, &f);
    }
    // Runs after the enter function, which may have moved the cursor.
    field_fix_scroll(&f);
    screen_touch();
}

int first_field(Window* w) {
    for (int i = 0; i < static_cast<int>(w->fields.size()); ++i)
        if (can_be_current(w->fields[i])) return i;
    return -1;
}

// Writes the whole form back, going down into bound forms. Bound lists are closed with list_leave
// instead of through a type's store function.
void store_all(Window* w) {
    for (Field& f : w->fields) {
        if (is_bound_list(f)) {
            list_leave(bound_list(f));
            continue;
        }
        if (is_bound_form(f)) {
            store_all(bound_form(f));
            continue;
        }
        if (f.def.type && f.def.type->store) f.def.type->store(w, &f);
    }
}

// A button or menu item was chosen.
void choose(Window* w, int n) {
    Field& f = w->fields[n];
    if (Bound* b = field_bound(&f, BOUND_ACTION)) {
        ActionObject* a = static_cast<ActionObject*>(b);
        if (a->fn) a->fn(a->code);
        // Set after fn has run, so the form ends with the action's code even if fn asked this form
        // for another one.
        form_exit(w, a->code);
        return;
    }
    if (Bound* b = field_bound(&f, BOUND_MENU)) {
        int code = menu_run(static_cast<Window*>(b));
        // Code 0 from the menu leaves this form running; any other code ends it too.
        if (code) form_exit(w, code);
        return;
    }
    if (!leave_current(w)) return;
    form_exit(w, menu_item_code(&f));
}

// The field under a mouse click, or -1.
int field_at(Window* w, int row, int col) {
    // Field positions are relative to the window's inside, so the screen position is converted
    // first.
    int r = row - window_inner_row(w), c = col - window_inner_col(w);
    for (int i = 0; i < static_cast<int>(w->fields.size()); ++i) {
        const Field& f = w->fields[i];
        int width = f.def.width;
        int height = 1;
        // The box field's own width does not describe a bound list or form, so the size of the
        // bound object is used.
        if (is_bound_list(f) || is_bound_form(f)) {
            width = f.def.bound->bound_cols;
            height = f.def.bound->bound_rows;
        }
        // The far edges are exclusive: a field at column 5 with width 8 covers columns 5 to 12.
        // Where fields overlap, the lowest index wins.
        if (r >= f.def.row && r < f.def.row + height && c >= f.def.col && c < f.def.col + width)
            return i;
    }
    return -1;
}

// Declared ahead because the two functions call each other: a click in standard_key can go on into
// a bound form through form_handle_key.
void form_handle_key(Window* w, KeyCode k);

// The last stop for a key that neither the special-key function nor the field's type took.
void standard_key(Window* w, KeyCode k) {
    Field* f = (w->current >= 0 && w->current < static_cast<int>(w->fields.size()))
                   ? &w->fields[w->current]
                   : nullptr;
    switch (k) {
    case KEY_ESC:
    case KEY_MOVE_LEAVE:
        form_abandon(w);
        return;
    case KEY_MOVE_FINISH:
        // The exit code is the field index + 1, so finishing in field 2 gives 3. A refusing exit
        // function keeps the form running.
        if (leave_current(w)) form_exit(w, w->current + 1);
        return;
    case KEY_ENTER:
    case KEY_CTRL_ENTER:
        // Enter on anything that can't be chosen moves on like Tab. The flag test lets a protected
        // menu item be chosen, which field_is_button alone would not.
        if (f && (field_is_button(f) || (field_flags(*f) & FT_MENU_ITEM))) {
            choose(w, w->current);
        } else {
            form_next_field(w, 1);
        }
        return;
    case KEY_TAB:
    case KEY_MOVE_NEXT:
    case KEY_CTRL_RIGHT:
        form_next_field(w, 1);
        return;
    case KEY_SHIFT_TAB:
    case KEY_MOVE_PREV:
    case KEY_CTRL_LEFT:
        form_next_field(w, -1);
        return;
    case KEY_UP:
    case KEY_CTRL_UP:
    case KEY_MOVE_UP:
        // An arrow key stays put when no field lies above. A move request, as a bound list or form
        // hands back, must get out of its field, so it falls back to the previous field in order.
        if (!form_move_dir(w, DIR_UP) && k == KEY_MOVE_UP) form_next_field(w, -1);
        return;
    case KEY_DOWN:
    case KEY_CTRL_DOWN:
    case KEY_MOVE_DOWN:
        if (!form_move_dir(w, DIR_DOWN) && k == KEY_MOVE_DOWN) form_next_field(w, 1);
        return;
    case KEY_LEFT:
        // In an editable field Left and Right belong to the text cursor, so only other fields use
        // them to move.
        if (f && !field_is_editable(f)) form_move_dir(w, DIR_LEFT);
        return;
    case KEY_RIGHT:
        if (f && !field_is_editable(f)) form_move_dir(w, DIR_RIGHT);
        return;
    case KEY_SPACE:
        if (f && (field_flags(*f) & FT_RADIO)) {
            field_select(w, w->current);
            return;
        }
        if (f && field_is_button(f)) {
            choose(w, w->current);
            return;
        }
        // Space on other fields goes on to the hot-letter search below.
        break;
    case KEY_MOUSE_LEFT: {
        int row, col;
        mouse_last_event(&row, &col);
        if (!window_contains(w, row, col)) return;
        int n = field_at(w, row, col);
        if (n < 0 || !can_be_current(w->fields[n])) return;
        // The current field may refuse to be left; the click is then dropped and nothing is
        // chosen.
        if (n != w->current && !form_goto_field(w, n)) return;
        if (is_bound_form(w->fields[n])) {
            // The click also places the cursor there; only a click on the
            // bound form goes on into it, so that one it passes back to this
            // form cannot come round again.
            if (window_contains(bound_form(w->fields[n]), row, col)) form_handle_key(w, k);
            return;
        }
        if (field_is_button(&w->fields[n]))
            choose(w, n);
        else if (field_flags(w->fields[n]) & FT_RADIO)
            field_select(w, n);
        return;
    }
    default:
        break;
    }
    // A letter moves to the next field with that hot letter.
    int i = find_hot_field(w, w->current, key_hot_letter(k));
    // In a menu the letter also chooses the item; in other windows it only moves there. A refused
    // move chooses nothing.
    if (i >= 0 && (i == w->current || form_goto_field(w, i)) && w->kind == WINDOW_MENU)
        choose(w, i);
}

// One key for the running window: the special-key function first, then the
// current field's type, then the standard handling. A standalone list, and a
// list the form holds, take it through list_handle_key.
void form_handle_key(Window* w, KeyCode k) {
    if (w->kind == WINDOW_LIST) {
        // A standalone list has no form around it, so its requests end the run: leave abandons it
        // and finish exits with code 1. Other requests are ignored.
        KeyCode req = KEY_NONE;
        if (list_handle_key(w, k, &req)) return;
        if (req == KEY_MOVE_LEAVE)
            form_abandon(w);
        else if (req == KEY_MOVE_FINISH)
            form_exit(w, 1);
        return;
    }
    Field* f = (w->current >= 0 && w->current < static_cast<int>(w->fields.size()))
                   ? &w->fields[w->current]
                   : nullptr;
    // A list in the form takes the keys first; what it cannot take comes
    // back as a move request for the form.
    if (f && is_bound_list(*f)) {
        // A click on another field of the form (a button) is the form's,
        // wherever the focus is: it leaves the list and chooses the field.
        if (k == KEY_MOUSE_LEFT) {
            int row, col;
            mouse_last_event(&row, &col);
            const int n = window_contains(w, row, col) ? field_at(w, row, col) : -1;
            if (n >= 0 && n != w->current) {
                // The list is passed over for this click, but the special-key function still sees
                // it first. standard_key then leaves the list through form_goto_field.
                if (w->special && w->special(w, k)) return;
                standard_key(w, k);
                return;
            }
        }
        KeyCode req = KEY_NONE;
        if (list_handle_key(bound_list(*f), k, &req)) return;
        if (req == KEY_NONE) return;
        // Leaving the list must not end the form: standard_key would answer KEY_MOVE_LEAVE with
        // form_abandon, so it becomes a move to the next field.
        if (req == KEY_MOVE_LEAVE) req = KEY_MOVE_NEXT;
        if (w->special && w->special(w, req)) return;
        standard_key(w, req);
        return;
    }
    if (f && is_bound_form(*f)) {
        Window* sub = bound_form(*f);
        // Cleared before the key so that the flag, tested right after, tells whether this very key
        // ended the bound form.
        sub->exit_requested = false;
        form_handle_key(sub, k);
        if (!sub->exit_requested) return;
        // A bound form that ended without form_leave, for instance by Esc, has no request; the
        // outer form then just moves on to the next field.
        KeyCode req = sub->leave_request != KEY_NONE ? sub->leave_request
                                                     : static_cast<KeyCode>(KEY_MOVE_NEXT);
        // Reset before the request is acted on, so that old marks do not linger in the bound form.
        sub->exit_requested = false;
        sub->abandoned = false;
        sub->leave_request = KEY_NONE;
        if (w->special && w->special(w, req)) return;
        standard_key(w, req);
        return;
    }
    if (w->special && w->special(w, k)) return;
    // The special-key function may end the form and still return 0; the key must then not act on a
    // field as well.
    if (w->exit_requested) return;
    if (f && f->def.type && f->def.type->key) {
        // The type works on a copy and may change it; what it hands back is the key standard_key
        // gets.
        KeyCode k2 = k;
        if (f->def.type->key(w, f, &k2)) return;
        k = k2;
    }
    standard_key(w, k);
}

} // namespace

int form_run(Window* w) {
    if (!w) return 0;
    w->exit_requested = false;
    w->abandoned = false;
    w->exit_code = 0;
    w->running = true;
    if (w->kind == WINDOW_LIST) {
        list_enter(w, 0);
    } else {
        // A form run again resumes in the field it was left in, if that can still be current. With
        // no such field at all, current stays -1 and the loop still takes keys.
        if (w->current < 0 || w->current >= static_cast<int>(w->fields.size()) ||
            !can_be_current(w->fields[w->current])) {
            w->current = -1;
            int n = first_field(w);
            if (n >= 0) enter_field(w, n, false);
        } else {
            enter_field(w, w->current, false);
        }
    }
    window_paint(w, PAINT_ALL);
    // The exit mark is tested between keys only, so the handling of a key finishes before the run
    // ends.
    while (!w->exit_requested)
        form_handle_key(w, key_read());
    if (w->kind == WINDOW_LIST) {
        // After an abandoned run neither list_leave nor store_all is called, so the form's end
        // writes nothing back.
        if (!w->abandoned) list_leave(w);
    } else if (!w->abandoned) {
        store_all(w);
    }
    w->running = false;
    screen_touch();
    return w->exit_code;
}

void form_exit(Window* w, int code) {
    w->exit_requested = true;
    w->exit_code = code;
}

// For a bound form: the outer form_handle_key picks up the request and carries it out in the outer
// form.
void form_leave(Window* w, KeyCode request) {
    w->exit_requested = true;
    w->leave_request = request;
}

void form_abandon(Window* w) {
    w->exit_requested = true;
    w->abandoned = true;
    w->exit_code = 0;
}

Field* form_get_field(Window* w, int n) {
    if (!w) return nullptr;
    if (w->kind == WINDOW_LIST) {
        // In a list only the cell being edited exists as a Field; other columns, or no live cell,
        // give null.
        if (w->list && w->list->live_valid && n == w->list->field) return &w->list->live;
        return nullptr;
    }
    if (n < 0 || n >= static_cast<int>(w->fields.size())) return nullptr;
    return &w->fields[n];
}

int form_is_running(const Window* w) {
    return w && w->running ? 1 : 0;
}

int form_was_abandoned(const Window* w) {
    return w && w->abandoned ? 1 : 0;
}

int form_field_count(const Window* w) {
    if (!w) return 0;
    if (w->kind == WINDOW_LIST)
        return w->list && w->list->row_layout ? static_cast<int>(w->list->row_layout->fields.size())
                                              : 0;
    return static_cast<int>(w->fields.size());
}

int form_current_field(Window* w) {
    if (w->kind == WINDOW_LIST) return w->list ? w->list->field : -1;
    return w->current;
}

void field_set_text(Window* w, int n, const char* text) {
    if (w->kind == WINDOW_LIST) {
        if (!w->list) return;
        // In a list n is a column of the current row.
        list_set_cell(w, w->list->row, n, text);
        return;
    }
    Field* f = form_get_field(w, n);
    if (!f) return;
    f->text.assign(text ? text : "");
    f->text.resize(f->def.length, ' ');
    // A cursor beyond the text is pulled back to the last position, or to 0 in a field without
    // positions, before the scroll is worked out from it.
    if (f->cursor >= f->def.length) f->cursor = f->def.length > 0 ? f->def.length - 1 : 0;
    field_fix_scroll(f);
    screen_touch();
}

std::string field_get_text(Window* w, int n) {
    if (w->kind == WINDOW_LIST) return w->list ? list_cell(w, w->list->row, n) : std::string();
    Field* f = form_get_field(w, n);
    return f ? f->text : std::string();
}

void form_reload_field(Window* w, int n) {
    Field* f = form_get_field(w, n);
    if (!f) return;
    // Blanked first because a type without a load function, or a field without a variable, fills
    // in nothing. The resize afterwards restores the length whatever load left.
    f->text.assign(f->def.length, ' ');
    if (f->def.type && f->def.type->load) f->def.type->load(w, f);
    f->text.resize(f->def.length, ' ');
    screen_touch();
}

int form_goto_field(Window* w, int n) {
    if (w->kind == WINDOW_LIST) return w->list ? list_goto(w, w->list->row, n) : 0;
    // The target is checked before the current field is left, so an impossible move does not run
    // its exit function. Moving to the field already current succeeds without leaving or entering
    // it.
    if (n < 0 || n >= static_cast<int>(w->fields.size())) return 0;
    if (!can_be_current(w->fields[n])) return 0;
    if (n == w->current) return 1;
    int old = w->current;
    if (!leave_current(w)) return 0;
    // From row 8 to row 3 counts as coming from below; within one row it does not.
    bool from_below = old >= 0 && w->fields[old].def.row > w->fields[n].def.row;
    enter_field(w, n, from_below);
    return 1;
}

int form_goto_named(Window* w, const char* name) {
    if (!w || !w->layout) return 0;
    // The index found in the layout is used directly for w->fields, so both must keep the same
    // order.
    int n = layout_find_name(w->layout, name);
    if (n < 0) return 0;
    return form_goto_field(w, n);
}

int form_next_field(Window* w, int delta) {
    if (w->kind == WINDOW_LIST) {
        KeyCode req = KEY_NONE;
        return list_handle_key(w, delta > 0 ? KEY_TAB : KEY_SHIFT_TAB, &req);
    }
    int n = static_cast<int>(w->fields.size());
    if (n == 0) return 0;
    // With no current field, forward starts at field 0 and backward at the last one.
    int start = w->current < 0 ? (delta > 0 ? -1 : 0) : w->current;
    for (int step = 1; step <= n; ++step) {
        // The second modulo keeps the index positive: one back from field 0 of 5 gives -1, then 4.
        // After n steps the search is back at the current field, which counts as success.
        int i = ((start + delta * step) % n + n) % n;
        if (can_be_current(w->fields[i])) return i == w->current ? 1 : form_goto_field(w, i);
    }
    return 0;
}

int form_move_dir(Window* w, int dir) {
    if (w->kind == WINDOW_LIST) {
        ListData* ld = w->list;
        if (!ld) return 0;
        if (dir == DIR_UP || dir == DIR_DOWN) {
            int target = ld->row + (dir == DIR_UP ? -1 : 1);
            // Moves only among the rows on show and does not scroll: with top 10 and 5 visible
            // rows, the target must be 10 to 14.
            if (target < ld->top || target >= ld->top + ld->visible) return 0;
            if (target < 0 || target >= static_cast<int>(ld->cells.size())) return 0;
            return list_goto(w, target, ld->field);
        }
        const Layout* rl = ld->row_layout;
        int cur_col = ld->field >= 0 ? rl->fields[ld->field].col : -1;
        // The start value loses to any real column, so the first candidate is taken and later ones
        // must lie nearer.
        int best = -1, best_col = dir == DIR_RIGHT ? INT_MAX : INT_MIN;
        for (int i = 0; i < static_cast<int>(rl->fields.size()); ++i) {
            const LayoutField& d = rl->fields[i];
            if (d.protect || i == ld->field) continue;
            if (dir == DIR_RIGHT && d.col > cur_col && d.col < best_col) best = i, best_col = d.col;
            if (dir == DIR_LEFT && d.col < cur_col && d.col > best_col) best = i, best_col = d.col;
        }
        return best < 0 ? 0 : list_goto(w, ld->row, best);
    }
    if (w->current < 0) return 0;
    const Field& cur = w->fields[w->current];
    int cr = cur.def.row, cc = cur.def.col;
    int best = -1;
    long best_score = LONG_MAX;
    for (int i = 0; i < static_cast<int>(w->fields.size()); ++i) {
        const Field& f = w->fields[i];
        if (i == w->current || !can_be_current(f)) continue;
        int dr = f.def.row - cr, dc = f.def.col - cc;
        long score;
        switch (dir) {
        case DIR_UP:
            if (dr >= 0) continue;
            // Rows outweigh columns: a field one row up and 30 columns aside scores 1030 and beats
            // one straight above by two rows, 2000. On equal scores the lower index stays.
            score = static_cast<long>(-dr) * 1000 + std::labs(dc);
            break;
        case DIR_DOWN:
            if (dr <= 0) continue;
            score = static_cast<long>(dr) * 1000 + std::labs(dc);
            break;
        case DIR_RIGHT:
            if (dr != 0 || dc <= 0) continue;
            score = dc;
            break;
        default:
            if (dr != 0 || dc >= 0) continue;
            score = -dc;
            break;
        }
        if (score < best_score) best_score = score, best = i;
    }
    if (best < 0) return 0;
    return form_goto_field(w, best);
}

// Writes out the current field while the form goes on running, without leaving the field.
void form_finish_field(Window* w) {
    if (!w) return;
    if (w->kind == WINDOW_LIST) {
        if (w->list && w->list->live_valid) {
            ListData* ld = w->list;
            Field& f = ld->live;
            // The exit function runs before store and list_set_cell, so any change it makes to the
            // text reaches both the variable and the cell.
            if (f.def.type && f.def.type->exit) f.def.type->exit(w, &f);
            if (f.def.type && f.def.type->store) f.def.type->store(w, &f);
            list_set_cell(w, ld->row, ld->field, f.text.c_str());
        }
        return;
    }
    if (w->current < 0) return;
    Field& f = w->fields[w->current];
    if (is_bound_list(f)) {
        form_finish_field(bound_list(f));
        return;
    }
    if (f.def.type && f.def.type->store) f.def.type->store(w, &f);
}

int field_is_selected(Window* w, int n) {
    Field* f = form_get_field(w, n);
    return f && f->selected ? 1 : 0;
}

void field_select(Window* w, int n) {
    Field* f = form_get_field(w, n);
    if (!f) return;
    // Clears the group first, the chosen field included, and then sets the one, so at most one
    // radio field of a name stays selected. Variables follow only when the fields are stored.
    for (Field& g : w->fields)
        if ((field_flags(g) & FT_RADIO) && g.def.name == f->def.name) g.selected = false;
    f->selected = true;
    screen_touch();
}
