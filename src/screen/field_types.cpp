/*
 * Gives the built-in field types their behaviour through tables of functions, and supplies the
 * accessors and editing pieces that other types can share. A field's text is kept blank-padded at
 * def.length characters: the load functions fill it from the bound variable, field_edit_text
 * changes it key by key, and the store functions write it back. A key function returns 0 for a key
 * it does not take, which hands the key on to the form's standard handling. Radio fields keep
 * their state in selected instead of the text.
 */
#include "screen/field_type.h"

#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/screen_image.h"
#include "screen/toolkit_internal.h"
#include "screen/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Keeps the cursor's column inside the field's display width.
void fix_scroll(Field* f) {
    const LayoutField& d = f->def;
    int plen = static_cast<int>(d.picture.size());
    if (plen <= d.width) {
        f->scroll = 0;
        return;
    }
    // The cursor counts writeable positions only, so it is turned into a picture column by
    // skipping the fixed ones. A cursor past the last writeable position keeps the start value,
    // the last picture column.
    int k = 0, pidx = plen - 1;
    for (int i = 0; i < plen; ++i) {
        if (!d.writeable[i]) continue;
        if (k == f->cursor) {
            pidx = i;
            break;
        }
        ++k;
    }
    if (pidx < f->scroll) f->scroll = pidx;
    // Scrolls just far enough: with 20 picture columns, width 8, scroll 0 and the cursor in column
    // 10, scroll becomes 3 and columns 3 to 10 show. The clamps below then keep it between 0 and
    // 12.
    if (pidx >= f->scroll + d.width) f->scroll = pidx - d.width + 1;
    if (f->scroll < 0) f->scroll = 0;
    if (f->scroll > plen - d.width) f->scroll = plen - d.width;
}

void string_load(Window*, Field* f) {
    if (!f->def.variable) return;
    const char* v = static_cast<const char*>(f->def.variable);
    // The bound on strnlen stops the read after length characters, even when no terminator lies
    // among them.
    std::size_t n = strnlen(v, static_cast<std::size_t>(f->def.length));
    f->text.assign(v, n);
    f->text.resize(f->def.length, ' ');
}

void string_store(Window*, Field* f) {
    if (!f->def.variable) return;
    std::string t = f->text;
    // The padding is not part of the value: "abc" in a field of 10 is stored as 3 characters and a
    // terminator. A completely filled field needs length + 1 bytes in the variable.
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    char* v = static_cast<char*>(f->def.variable);
    std::memcpy(v, t.data(), t.size());
    v[t.size()] = '\0';
}

void char_load(Window*, Field* f) {
    if (!f->def.variable || f->def.length < 1) return;
    f->text.assign(f->def.length, ' ');
    char c = *static_cast<const char*>(f->def.variable);
    // A zero character would not be printable text, so it loads as a blank.
    f->text[0] = c ? c : ' ';
}

void char_store(Window*, Field* f) {
    if (!f->def.variable || f->text.empty()) return;
    *static_cast<char*>(f->def.variable) = f->text[0];
}

void int_load(Window*, Field* f) {
    if (!f->def.variable) return;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", *static_cast<const int*>(f->def.variable));
    f->text = buf;
    f->text.resize(f->def.length, ' ');
}

void int_store(Window*, Field* f) {
    if (!f->def.variable) return;
    char* end = nullptr;
    long v = std::strtol(f->text.c_str(), &end, 10);
    // strtol leaves end at the start when it finds no number, so a blank field does not change the
    // variable.
    if (end != f->text.c_str()) *static_cast<int*>(f->def.variable) = static_cast<int>(v);
}

void real_load(Window*, Field* f) {
    if (!f->def.variable) return;
    double v = *static_cast<const double*>(f->def.variable);
    char buf[64];
    int len = f->def.length;
    std::snprintf(buf, sizeof buf, "%g", v);
    // Tries %g first, then fixed notation with fewer and fewer decimals until the text fits. In a
    // field of 5, 1234.5678 gives "1234.57" (7 characters), then "1234.567800" and so on down to
    // "1235", which fits.
    for (int prec = 6; prec >= 0 && static_cast<int>(std::strlen(buf)) > len; --prec)
        std::snprintf(buf, sizeof buf, "%.*f", prec, v);
    f->text = buf;
    f->text.resize(len, ' ');
}

void real_store(Window*, Field* f) {
    if (!f->def.variable) return;
    char* end = nullptr;
    double v = std::strtod(f->text.c_str(), &end);
    if (end != f->text.c_str()) *static_cast<double*>(f->def.variable) = v;
}

void radio_load(Window*, Field* f) {
    // Any non-zero value counts as selected; radio_store writes back exactly 1 or 0.
    if (f->def.variable) f->selected = *static_cast<const int*>(f->def.variable) != 0;
}

void radio_store(Window*, Field* f) {
    if (f->def.variable) *static_cast<int*>(f->def.variable) = f->selected ? 1 : 0;
}

// Editing starts at the first position on every entry. The window gets its own copy of the insert
// state for the cursor, which KEY_INS in field_edit_text refreshes.
void text_enter(Window* w, Field* f) {
    f->cursor = 0;
    f->scroll = 0;
    w->insert_cursor = key_insert_state();
}

int text_key(Window* w, Field* f, KeyCode* key) {
    // Tested before editing, so that movement keys and mouse events reach the form;
    // key_is_navigation counts mouse keys too.
    if (key_is_navigation(*key)) return 0;
    return field_edit_text(w, f, *key);
}

void button_enter(Window*, Field* f) {
    f->cursor = 0;
}
// Takes nothing, so Enter, Space and hot letters all reach the form's standard handling, where
// buttons and radio marks are worked.
int no_key(Window*, Field*, KeyCode*) {
    return 0;
}

} // namespace

// A plain text field with no writeable positions is a button; in a menu,
// plain text fields and buttons are menu items.
const FieldType ftype_string = {
    "string",     0, text_enter,    nullptr,         text_key, string_load,
    string_store, 0, &ftype_button, &ftype_menu_item};
const FieldType ftype_char = {"char", 1, text_enter, nullptr, text_key, char_load, char_store};
const FieldType ftype_int = {"int",    sizeof(int), text_enter, nullptr,
                             text_key, int_load,    int_store};
const FieldType ftype_real = {"real",   sizeof(double), text_enter, nullptr,
                              text_key, real_load,      real_store};
const FieldType ftype_radio = {"radio", sizeof(int), button_enter, nullptr,
                               no_key,  radio_load,  radio_store,  FT_RADIO};
// Both flags are set: FT_BUTTON makes it choosable with Space or a click when unprotected, while
// FT_MENU_ITEM lets Enter choose it even when protected.
const FieldType ftype_menu_item = {"menu item", 0,       button_enter, nullptr,
                                   no_key,      nullptr, nullptr,      FT_BUTTON | FT_MENU_ITEM};
const FieldType ftype_button = {"button", 0,       button_enter, nullptr, no_key,
                                nullptr,  nullptr, FT_BUTTON,    nullptr, &ftype_menu_item};

const std::string& field_text(const Field* f) {
    return f->text;
}
void field_set_text(Field* f, const std::string& text) {
    f->text = text;
    f->text.resize(f->def.length, ' ');
}
int field_cursor(const Field* f) {
    return f->cursor;
}
void field_set_cursor(Field* f, int cursor) {
    f->cursor = cursor;
}
void field_set_scroll(Field* f, int column) {
    f->scroll = column;
}
int field_length(const Field* f) {
    return f->def.length;
}
int field_row(const Field* f) {
    return f->def.row;
}
int field_col(const Field* f) {
    return f->def.col;
}
int field_width(const Field* f) {
    return f->def.width;
}
void* field_variable(const Field* f) {
    return f->def.variable;
}
const void* field_data(const Field* f, int index) {
    if (index < 0 || index >= static_cast<int>(f->def.data.size())) return nullptr;
    return f->def.data[index];
}

bool key_is_navigation(KeyCode k) {
    switch (k) {
    case KEY_UP:
    case KEY_DOWN:
    case KEY_CTRL_UP:
    case KEY_CTRL_DOWN:
    case KEY_TAB:
    case KEY_SHIFT_TAB:
    case KEY_CTRL_LEFT:
    case KEY_CTRL_RIGHT:
    case KEY_PGUP:
    case KEY_PGDN:
    case KEY_ENTER:
    case KEY_ESC:
    case KEY_CTRL_ENTER:
    case KEY_MOVE_UP:
    case KEY_MOVE_DOWN:
    case KEY_MOVE_NEXT:
    case KEY_MOVE_PREV:
    case KEY_MOVE_FINISH:
    case KEY_MOVE_LEAVE:
        return true;
    default:
        return key_is_mouse(k);
    }
}

Bound* field_bound(const Field* f, int kind) {
    // Callers cast the result to the concrete object type, so the kind must match before the
    // pointer is handed out.
    if (!f->def.has_bound || !f->def.bound || f->def.bound->bound_kind != kind) return nullptr;
    return f->def.bound;
}

bool field_can_be_current(const Field* f) {
    return !f->def.protect;
}

int field_hot_letter(const Field* f) {
    if (f->def.hot < 0 || f->def.hot >= static_cast<int>(f->def.picture.size())) return -1;
    int c = static_cast<unsigned char>(f->def.picture[f->def.hot]);
    // Only a to z are shifted to capitals ('q', 113, becomes 'Q', 81); a digit or sign is its own
    // hot letter.
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

int key_hot_letter(KeyCode key) {
    unsigned ch = key_char(key);
    if (key >= 0xF000 || ch < 32 || ch >= 127) return -1;
    return (ch >= 'a' && ch <= 'z') ? static_cast<int>(ch - 32) : static_cast<int>(ch);
}

int find_hot_field(const Window* w, int from, int letter) {
    // Fields without a hot letter also report -1, so without this test a key that stands for no
    // letter would match them.
    if (letter < 0) return -1;
    int n = static_cast<int>(w->fields.size());
    for (int step = 1; step <= n; ++step) {
        // From field 2 of 5 the order is 3, 4, 0, 1, 2: the starting field comes last and is found
        // when it is the only match. A negative from starts the search at field 0.
        int i = ((from < 0 ? -1 : from) + step) % n;
        if (field_can_be_current(&w->fields[i]) && field_hot_letter(&w->fields[i]) == letter)
            return i;
    }
    return -1;
}

int menu_item_code(const Field* f) {
    // A missing or null pointer 1 falls back to the field number; the + 1 keeps field 0 apart from
    // 0, the exit code form_abandon sets.
    if (f->def.data.size() > 1 && f->def.data[1])
        return std::atoi(static_cast<const char*>(f->def.data[1]));
    return f->def.number + 1;
}

// A radio field's one position holds its mark, not typing.
bool field_is_editable(const Field* f) {
    return !f->def.protect && f->def.length > 0 && !(field_flags(*f) & FT_RADIO);
}

bool field_is_button(const Field* f) {
    return !f->def.protect && (field_flags(*f) & FT_BUTTON);
}

void field_signal_invalid() {
    beep_sound(1500, 1);
}

void field_fix_scroll(Field* f) {
    fix_scroll(f);
}

int field_edit_text(Window* w, Field* f, KeyCode key) {
    int len = f->def.length;
    if (len <= 0) return 0;
    std::string& t = f->text;
    // The edits below index the text up to len - 1, so its size is restored first, and a cursor
    // standing one past the end is brought back to the last position.
    t.resize(len, ' ');
    int& c = f->cursor;
    if (c < 0) c = 0;
    if (c > len - 1) c = len - 1;
    unsigned ch = key_char(key);
    bool handled = true;
    switch (key) {
    case KEY_BACKSPACE:
        if (c > 0) {
            --c;
            // Erasing shortens the text by one, and the blank added at the end restores its
            // length: "abcd" with the cursor at 2 becomes "acd " with the cursor at 1.
            t.erase(c, 1);
            t.push_back(' ');
        }
        break;
    case KEY_DEL:
        t.erase(c, 1);
        t.push_back(' ');
        break;
    case KEY_CTRL_BACKSPACE:
    case KEY_CTRL_DEL:
        t.assign(len, ' ');
        c = 0;
        break;
    case KEY_HOME:
        c = 0;
        break;
    case KEY_END: {
        int e = len;
        while (e > 0 && t[e - 1] == ' ')
            --e;
        // Goes just behind the last non-blank: position 2 for "ab   ", but the last position, 4,
        // for a full "abcde".
        c = e < len ? e : len - 1;
        break;
    }
    case KEY_LEFT:
        if (c > 0) --c;
        break;
    case KEY_RIGHT:
        if (c < len - 1) ++c;
        break;
    case KEY_INS:
        w->insert_cursor = key_insert_state();
        break;
    default:
        if (ch >= 32 && ch != 127 && !key_is_mouse(key) && key < 0xF000) {
            if (key_insert_state()) {
                t.insert(t.begin() + c, static_cast<char>(ch));
                // Inserting pushes the last character out: "abc" in a field of 3 with x typed at
                // position 1 becomes "axb".
                t.resize(len);
            } else {
                t[c] = static_cast<char>(ch);
            }
            if (c < len - 1) ++c;
        } else {
            handled = false;
        }
    }
    if (handled) {
        fix_scroll(f);
        screen_touch();
    }
    // An editing key counts as handled even when nothing moved, such as Left at position 0, so it
    // does not go on to the form.
    return handled ? 1 : 0;
}
