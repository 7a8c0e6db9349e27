// Field types: the table of functions that gives a field its behaviour. The
// toolkit has text, one-character, integer, real, radio, menu-item and button
// types; the program builds its own cell types from the same functions.
#pragma once
#include "screen/key_codes.h"

#include <string>

struct Window;
struct Field;

// What a field type is, for the toolkit's standard handling (FieldType::flags).
enum : unsigned {
    // A radio mark: its one position shows the mark, not text, and takes no
    // typing; Space or a click selects it, and selecting it clears the other
    // radio fields of the same name.
    FT_RADIO = 1u,
    // A button: when not protected it is chosen with Enter, Space or a click
    // (it ends its form, or opens or calls its bound object).
    FT_BUTTON = 2u,
    // A menu item: Enter chooses it whatever its other settings.
    FT_MENU_ITEM = 4u,
};

struct FieldType {
    const char* name;
    int data_size; // bytes of the variable the field edits (0: none)
    // The field becomes current.
    void (*enter)(Window* window, Field* field);
    // The field is being left: 1 lets it go, 0 keeps the cursor in it (the
    // toolkit then shows its invalid-entry signal).
    int (*exit)(Window* window, Field* field);
    // A key the special-key function did not take. 1 when handled; 0 hands
    // the (possibly changed) key on to the toolkit's standard handling.
    int (*key)(Window* window, Field* field, KeyCode* key);
    // The variable into the text, and back.
    void (*load)(Window* window, Field* field);
    void (*store)(Window* window, Field* field);
    unsigned flags = 0; // FT_* above
    // The type a field of this type takes instead when its picture has no
    // writeable positions and it is bound to nothing; null: it keeps this one.
    const FieldType* empty_type = nullptr;
    // The type a field of this type takes in a menu; null: it keeps this one.
    const FieldType* menu_type = nullptr;
};

extern const FieldType ftype_string;    // char[] of length + 1
extern const FieldType ftype_char;      // one char
extern const FieldType ftype_int;       // int
extern const FieldType ftype_real;      // double
extern const FieldType ftype_radio;     // int (1 selected)
extern const FieldType ftype_menu_item; // no variable; ends the form or opens its bound object
extern const FieldType ftype_button;    // the same as a menu item, without hot-letter moves

// What a field type's functions see of their field. Positions are in the
// layout the field came from (a form's inside, or one row of a list).
// The record text: the field's length in characters.
const std::string& field_text(const Field* field);
// Replaces the record text, cut or padded with blanks to the field's length.
// The cursor, the scrolling and the screen are left as they are.
void field_set_text(Field* field, const std::string& text);
// The cursor: an index into the record text (a calculator-style field may
// put it one past the last character).
int field_cursor(const Field* field);
void field_set_cursor(Field* field, int cursor);
// The first picture column shown when the picture is wider than the field.
void field_set_scroll(Field* field, int column);
int field_length(const Field* field); // writeable positions
int field_row(const Field* field);
int field_col(const Field* field);
int field_width(const Field* field); // display width in columns
// The variable the field edits (the template's @f argument), or null.
void* field_variable(const Field* field);
// One of the field's data pointers (option d); null when there is no such
// pointer.
const void* field_data(const Field* field, int index);

// The toolkit's standard pieces, for the program's own types.
// Keys that move between fields or pages (arrows up/down, Tab, Shift-Tab,
// Ctrl-Left, Ctrl-Right, PgUp, PgDn, Enter, Esc, the move requests).
bool key_is_navigation(KeyCode key);
// Text editing of the standard text field: insert or overwrite by the insert
// state, Backspace, Del, Ctrl-Backspace, Home, End, Left, Right. 1 when handled.
int field_edit_text(Window* window, Field* field, KeyCode key);
// Whether a field takes typing (not protected, has writeable positions).
bool field_is_editable(const Field* field);
// Whether it is a button or menu item (no writeable positions, not protected).
bool field_is_button(const Field* field);
// The object a field is bound to when it is of that kind (BOUND_LIST,
// BOUND_MENU, BOUND_ACTION), else null.
struct Bound;
Bound* field_bound(const Field* field, int kind);
// Whether a field can become the current field (it is not protected).
bool field_can_be_current(const Field* field);
// The field's hot letter in capitals, -1 when it has none.
int field_hot_letter(const Field* field);
// The capital a typed key stands for against hot letters, -1 for none.
int key_hot_letter(KeyCode key);
// The next field after from, wrapping, that can be current and has that hot
// letter; -1 when there is none.
int find_hot_field(const Window* window, int from, int letter);
// The code a chosen menu item or button ends its form with: its data pointer
// 1 read as a number, else its field number + 1.
int menu_item_code(const Field* field);

// Keeps the cursor of a field inside its display width (after the program
// changed the text or the cursor).
void field_fix_scroll(Field* field);
// The invalid-entry signal.
void field_signal_invalid();
