#include "screen/screen_table.h"

#include "screen/field_type.h"

#include <cctype>
#include <cstring>

namespace {

// What the fields of a template take, in order: 'd' a data pointer, 'b' the
// bound object. Only one field per line is supported by the table form.
void field_args(const char* t, int* data_count, bool* bound, bool* has_field) {
    *data_count = 0;
    *bound = false;
    *has_field = false;
    const char* f = std::strstr(t, "@f");
    while (f && f > t && f[-1] == '@')
        f = std::strstr(f + 1, "@f");
    if (!f) return;
    *has_field = true;
    for (const char* p = f + 2; *p && *p != '['; ++p) {
        if (*p == '{') {
            while (*p && *p != '}')
                ++p;
            if (!*p) break;
        } else if (*p == 'd') {
            int n = 0;
            const char* q = p + 1;
            while (std::isdigit(static_cast<unsigned char>(*q)))
                n = n * 10 + (*q++ - '0');
            *data_count += n < 1 ? 1 : n;
        } else if (*p == 'b') {
            *bound = true;
        }
    }
}

} // namespace

int layout_add_lines(Layout* l, const ScreenLine* lines, int count) {
    for (int i = 0; i < count; ++i) {
        const ScreenLine& s = lines[i];
        int d;
        bool b, f;
        field_args(s.tmpl, &d, &b, &f);
        int ok;
        if (!f)
            ok = layout_add(l, s.tmpl);
        else if (d == 0 && !b)
            ok = layout_add(l, s.tmpl, s.variable, s.type);
        else if (d == 0 && b)
            ok = layout_add(l, s.tmpl, s.variable, s.type, s.bound);
        else if (d == 1 && !b)
            ok = layout_add(l, s.tmpl, s.variable, s.type, s.data0);
        else if (d == 1 && b)
            ok = layout_add(l, s.tmpl, s.variable, s.type, s.data0, s.bound);
        else if (d == 2 && !b)
            ok = layout_add(l, s.tmpl, s.variable, s.type, s.data0, s.data1);
        else
            ok = layout_add(l, s.tmpl, s.variable, s.type, s.data0, s.data1, s.bound);
        if (!ok) return 0;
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
    if (k.height >= 0) window_set_height(w, k.height);
    if (k.width >= 0) window_set_width(w, k.width);
    if (k.title) border_message(w, BORDER_TITLE, k.title);
    if (k.prompt) border_message(w, BORDER_PROMPT, k.prompt);
    window_set_shadow(w, k.shadow ? 1 : 0, k.shadow_attr);
    form_set_colours(w, k.field, k.window, k.current);
    form_set_hot_colours(w, k.hot, k.hot_current);
    w->border_colour = k.border_colour;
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
