/*
 * Turns tables of template lines into layouts, and layouts into windows with their look applied.
 * Lines go into a fresh layout, the layout is finished, a window is opened on it, and forms and
 * menus get their look last. When opening fails, the layout is freed before null is returned, so
 * the caller has no layout to clean up.
 */
#include "screen/screen_table.h"

#include "screen/list.h"
#include "screen/menu.h"
#include "screen/toolkit_internal.h"

int layout_add_lines(Layout* l, const ScreenLine* lines, int count) {
    for (int i = 0; i < count; ++i) {
        const ScreenLine& s = lines[i];
        // This array lasts for one pass of the loop only, and both slots are passed even when the
        // line leaves them null.
        const void* const data[] = {s.data0, s.data1};
        LayoutArgs args;
        args.variable = s.variable;
        args.type = s.type;
        args.data = data;
        args.data_count = 2;
        args.bound = s.bound;
        // Lines added before the failing one are not taken back, so the caller discards the
        // layout, as layout_from_lines does.
        if (!layout_add_args(l, s.tmpl, &args)) return 0;
    }
    return 1;
}

Layout* layout_from_lines(const ScreenLine* lines, int count) {
    Layout* l = layout_new();
    if (!l) return nullptr;
    if (!layout_add_lines(l, lines, count)) {
        layout_free(l);
        return nullptr;
    }
    layout_finish(l);
    return l;
}

void window_apply_look(Window* w, const WindowLook& k) {
    window_set_border(w, k.border ? 1 : 0);
    window_set_position(w, k.row, k.col);
    // Only a negative size is skipped; 0 is passed on as a size.
    if (k.height >= 0) window_set_height(w, k.height);
    if (k.width >= 0) window_set_width(w, k.width);
    if (k.title) border_message(w, BORDER_TITLE, k.title);
    if (k.prompt) border_message(w, BORDER_PROMPT, k.prompt);
    window_set_shadow(w, k.shadow ? 1 : 0, k.shadow_attr);
    form_set_colours(w, k.field, k.window, k.current);
    form_set_hot_colours(w, k.hot, k.hot_current);
    window_set_border_colour(w, k.border_colour);
}

Window* form_from_lines(const ScreenLine* lines, int count, const WindowLook& look) {
    Layout* l = layout_from_lines(lines, count);
    if (!l) return nullptr;
    Window* w = form_open(l);
    if (!w) {
        layout_free(l);
        return nullptr;
    }
    window_apply_look(w, look);
    return w;
}

Window* list_from_lines(const ScreenLine* row, int count, int visible_rows, SpecialKeyFn key_fn) {
    Layout* l = layout_from_lines(row, count);
    if (!l) return nullptr;
    Window* list = list_open(l, visible_rows, key_fn);
    if (!list) layout_free(l);
    return list;
}

Window* form_holding_list(const ScreenLine* lines, int count, Window* list,
                          const WindowLook& look) {
    Window* form = form_from_lines(lines, count, look);
    if (!form) {
        window_close(list);
        return nullptr;
    }
    form->held = list;
    return form;
}

Window* menu_from_layout(Layout* l, int bar, const WindowLook& look) {
    // The layout arrives unfinished: one from layout_from_lines would be finished twice.
    layout_finish(l);
    Window* m = menu_open(l, bar);
    if (!m) {
        layout_free(l);
        return nullptr;
    }
    window_apply_look(m, look);
    return m;
}
