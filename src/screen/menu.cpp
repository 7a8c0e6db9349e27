/*
 * Runs pull-down menus and the menu bar, each in its own loop that reads keys until an item is
 * chosen or the menu is left. choose_item acts on what the item is bound to: it calls an action,
 * opens a submenu through run_pulldown, or takes the item's own code. The code travels back
 * through a pointer, while a MenuResult tells the loop above how the menu ended. menu_open must
 * first turn a layout into a menu window; menu_run and menu_bar_run then return the chosen code,
 * or 0 when the user left.
 */
#include "screen/menu.h"

#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "screen/screen_image.h"
#include "screen/toolkit_internal.h"
#include "system/tagged_memory.h"

#include <cstdlib>

namespace {

// MENU_LEFT and MENU_RIGHT come from a pull-down opened by the bar and ask it to go to the
// neighbouring item; a nested menu never returns them.
enum MenuResult { MENU_CHOSEN, MENU_ESC, MENU_LEFT, MENU_RIGHT };

bool selectable(const Field& f) {
    return field_can_be_current(&f);
}

// Steps round the ends to the next selectable item. With 5 items, from 4 by 1 gives 0, and from 0
// by -1 gives 4. A from of -1 with delta 1 starts the search at item 0. An empty menu gives -1;
// when nothing is selectable, from comes back unchanged and may itself be -1.
int step_item(Window* m, int from, int delta) {
    int n = static_cast<int>(m->fields.size());
    if (n == 0) return -1;
    for (int s = 1; s <= n; ++s) {
        int i = ((from + delta * s) % n + n) % n;
        if (selectable(m->fields[i])) return i;
    }
    return from;
}

int find_hot(Window* m, KeyCode k) {
    return find_hot_field(m, m->current, key_hot_letter(k));
}

// Takes screen coordinates and compares them inside the window. Gives -1 between items and on
// items that cannot be selected.
int item_at(Window* m, int row, int col) {
    int r = row - window_inner_row(m), c = col - window_inner_col(m);
    for (int i = 0; i < static_cast<int>(m->fields.size()); ++i) {
        const LayoutField& d = m->fields[i].def;
        if (r == d.row && c >= d.col && c < d.col + d.width && selectable(m->fields[i])) return i;
    }
    return -1;
}

MenuResult run_pulldown(Window* m, bool nested, int* code);

// An item of a pull-down or the bar was chosen. MENU_CHOSEN with the code,
// or MENU_ESC when a submenu was left.
MenuResult choose_item(Window* m, int i, int* code) {
    Field& f = m->fields[i];
    if (Bound* b = field_bound(&f, BOUND_ACTION)) {
        ActionObject* a = static_cast<ActionObject*>(b);
        // The action runs while the menu is still open, since the window is hidden only after the
        // loop ends. Without a function the item still yields its code.
        if (a->fn) a->fn(a->code);
        *code = a->code;
        return MENU_CHOSEN;
    }
    if (Bound* b = field_bound(&f, BOUND_MENU)) {
        // menu_open marks its windows BOUND_MENU, which is what the cast relies on. A choice in
        // the submenu passes up and closes the menus above it; any other ending lets the parent
        // loop go on.
        MenuResult r = run_pulldown(static_cast<Window*>(b), true, code);
        return r == MENU_CHOSEN ? MENU_CHOSEN : MENU_ESC;
    }
    *code = menu_item_code(&f);
    return MENU_CHOSEN;
}

MenuResult run_pulldown(Window* m, bool nested, int* code) {
    // The item current at the last run is kept if it can still be selected; otherwise the first
    // selectable one is taken.
    if (m->current < 0 || m->current >= static_cast<int>(m->fields.size()) ||
        !selectable(m->fields[m->current]))
        m->current = step_item(m, -1, 1);
    m->running = true;
    window_paint(m);
    MenuResult result = MENU_ESC;
    for (;;) {
        KeyCode k = key_read();
        // A key taken by the menu's own function goes no further, not even Esc.
        if (m->special && m->special(m, k)) continue;
        if (k == KEY_UP || k == KEY_SHIFT_TAB) {
            m->current = step_item(m, m->current, -1);
            screen_touch();
        } else if (k == KEY_DOWN || k == KEY_TAB) {
            m->current = step_item(m, m->current, 1);
            screen_touch();
        } else if (k == KEY_HOME) {
            m->current = step_item(m, -1, 1);
            screen_touch();
        } else if (k == KEY_END) {
            // Starting from 0 and stepping back wraps to the last item, so the search runs upward
            // from the end.
            m->current = step_item(m, 0, -1);
            screen_touch();
        } else if (k == KEY_ENTER || k == KEY_SPACE) {
            // Coming back from a submenu without a choice leaves this menu open on the same item.
            if (m->current >= 0 && choose_item(m, m->current, code) == MENU_CHOSEN) {
                result = MENU_CHOSEN;
                break;
            }
        } else if (k == KEY_ESC) {
            result = MENU_ESC;
            break;
        } else if (k == KEY_LEFT) {
            // A submenu closes by one level; a pull-down of the bar hands the move to the bar.
            result = nested ? MENU_ESC : MENU_LEFT;
            break;
        } else if (k == KEY_RIGHT) {
            // Right opens an item's submenu; elsewhere it moves along the bar.
            if (m->current >= 0 && field_bound(&m->fields[m->current], BOUND_MENU)) {
                if (choose_item(m, m->current, code) == MENU_CHOSEN) {
                    result = MENU_CHOSEN;
                    break;
                }
            } else if (!nested) {
                result = MENU_RIGHT;
                break;
            }
        } else {
            // A click on an item or its hot letter chooses it; a click
            // outside the menu leaves it.
            int i = find_hot(m, k);
            // For a click the position decides, replacing whatever find_hot gave. Inside the menu
            // but not on an item gives -1, and the menu stays open.
            if (k == KEY_MOUSE_LEFT) {
                int r, c;
                mouse_last_event(&r, &c);
                if (!window_contains(m, r, c)) {
                    result = MENU_ESC;
                    break;
                }
                i = item_at(m, r, c);
            }
            if (i >= 0) {
                m->current = i;
                screen_touch();
                if (choose_item(m, i, code) == MENU_CHOSEN) {
                    result = MENU_CHOSEN;
                    break;
                }
            }
        }
    }
    // Every way out of the loop passes here, so the window is never left running or on the screen.
    m->running = false;
    window_hide(m);
    return result;
}

} // namespace

ActionObject* action_object_open(ActionFn fn, int code) {
    // The block only tests whether the memory can be had and is given back at once; the object
    // itself comes from new and is released by action_object_close.
    void* charge = tagged_alloc(TAG_SCREEN, sizeof(ActionObject));
    if (!charge) return nullptr;
    tagged_free(TAG_SCREEN, charge);
    ActionObject* a = new ActionObject();
    a->bound_kind = BOUND_ACTION;
    a->fn = fn;
    a->code = code;
    return a;
}

void action_object_close(ActionObject* a) {
    delete a;
}

Window* menu_open(Layout* layout, int bar) {
    Window* w = form_open(layout);
    if (!w) return nullptr;
    w->kind = WINDOW_MENU;
    w->bound_kind = BOUND_MENU;
    w->menu = new MenuData();
    w->menu->bar = bar != 0;
    w->cursor_visible = false;
    // Types that have a menu variant are exchanged for it, so the fields behave as items instead
    // of inputs.
    for (Field& f : w->fields)
        if (f.def.type && f.def.type->menu_type) f.def.type = f.def.type->menu_type;
    return w;
}

// Runs as a nested menu, so Left leaves it and Right does not. Since 0 means left without a
// choice, an item with code 0 looks the same to the caller.
int menu_run(Window* m) {
    int code = 0;
    MenuResult r = run_pulldown(m, true, &code);
    return r == MENU_CHOSEN ? code : 0;
}

void menu_set_current(Window* m, int item) {
    if (m) m->current = item;
}

int menu_bar_run(Window* bar) {
    if (bar->current < 0 || bar->current >= static_cast<int>(bar->fields.size()))
        bar->current = step_item(bar, -1, 1);
    bar->running = true;
    window_paint(bar);
    int code = 0;
    bool open = false; // a pull-down is to be opened for the current item
    for (;;) {
        KeyCode k = KEY_NONE;
        // With open set no key is read: the current item is acted on at once and k stays KEY_NONE.
        if (!open) {
            k = key_read();
            if (bar->special && bar->special(bar, k)) continue;
        }
        if (open || k == KEY_ENTER || k == KEY_DOWN) {
            open = false;
            if (bar->current < 0) continue;
            if (Bound* pulldown = field_bound(&bar->fields[bar->current], BOUND_MENU)) {
                screen_touch();
                MenuResult r = run_pulldown(static_cast<Window*>(pulldown), false, &code);
                if (r == MENU_CHOSEN) break;
                // Leaving a pull-down by Esc or by a click outside it leaves the bar as well.
                if (r == MENU_ESC) {
                    code = 0;
                    break;
                }
                // Left or Right in a pull-down moves along the bar, wrapping at its ends. The
                // neighbour's pull-down opens straight away; an item without one is just made
                // current.
                bar->current = step_item(bar, bar->current, r == MENU_LEFT ? -1 : 1);
                open = field_bound(&bar->fields[bar->current], BOUND_MENU) != nullptr;
                screen_touch();
                continue;
            }
            // Down opens pull-downs but does not choose a plain item; Enter, a click or a hot
            // letter does.
            if (k == KEY_DOWN) continue;
            if (choose_item(bar, bar->current, &code) == MENU_CHOSEN) break;
            continue;
        }
        if (k == KEY_ESC || k == KEY_F10) {
            code = 0;
            break;
        }
        if (k == KEY_LEFT || k == KEY_SHIFT_TAB) {
            bar->current = step_item(bar, bar->current, -1);
            screen_touch();
        } else if (k == KEY_RIGHT || k == KEY_TAB) {
            bar->current = step_item(bar, bar->current, 1);
            screen_touch();
        } else if (k == KEY_MOUSE_LEFT) {
            int r, c;
            mouse_last_event(&r, &c);
            // A click that hits no selectable item of the bar ends the run with 0.
            int i = window_contains(bar, r, c) ? item_at(bar, r, c) : -1;
            if (i < 0) {
                code = 0;
                break;
            }
            bar->current = i;
            // The item is acted on in the next round, by the same path as Enter.
            open = true;
        } else if (int i = find_hot(bar, k); i >= 0) {
            bar->current = i;
            open = true;
            screen_touch();
        }
    }
    // Unlike a pull-down, the bar is not hidden here; it is only marked as no longer running.
    bar->running = false;
    screen_touch();
    return code;
}
