// Screens declared as tables of template lines. Each line is one template;
// a line with a field names what the field takes: its variable and type,
// its data pointers (option d) and its bound object (option b).
#pragma once
#include "screen/layout.h"
#include "screen/window.h"

struct FieldType;

struct ScreenLine {
    const char* tmpl;
    void* variable = nullptr;
    const FieldType* type = nullptr;
    const void* data0 = nullptr;
    const void* data1 = nullptr;
    Bound* bound = nullptr;
};

// How a window stands and looks.
struct WindowLook {
    int row = 0, col = 0, height = -1, width = -1; // -1: the layout's extent
    bool border = true;
    const char* title = nullptr; // UTF-8 literal
    const char* prompt = nullptr;
    bool shadow = true;
    int shadow_attr = 0x08;
    int field = 0x07, window = 0x07, current = 0x70;
    int hot = 0x0F, hot_current = 0x70;
    int border_colour = 0x07;
};

// Adds the lines to a layout. 1, or 0 when a line failed.
int layout_add_lines(Layout* layout, const ScreenLine* lines, int count);
// A layout of the lines, finished; null when memory ran out.
Layout* layout_from_lines(const ScreenLine* lines, int count);
// Gives a window its place, size, border, title, prompt, shadow and colours.
void window_apply_look(Window* window, const WindowLook& look);
// A form of the lines with that look; null when memory ran out.
Window* form_from_lines(const ScreenLine* lines, int count, const WindowLook& look);
// A list editor whose rows are the lines, visible_rows at a time, with that
// special-key function; null when memory ran out.
Window* list_from_lines(const ScreenLine* row, int count, int visible_rows, SpecialKeyFn key_fn);
// A dialog that holds a list: the form of the lines with that look, one of
// whose lines is the box bound to list (window_bound(list)). The form takes
// the list: closing the form closes the list after it. Null when memory ran
// out; the list is then closed too.
Window* form_holding_list(const ScreenLine* lines, int count, Window* list,
                          const WindowLook& look);
// Finishes the layout and opens a menu on it (bar = 1: a one-row bar) with
// that look. The menu takes the layout; null (the layout freed) when memory
// ran out.
Window* menu_from_layout(Layout* layout, int bar, const WindowLook& look);

template <int N> constexpr int count_of(const ScreenLine (&)[N]) {
    return N;
}
