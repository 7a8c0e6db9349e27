// Windows of the text-mode toolkit: forms, list editors and menus, each built
// on a layout (screen/layout.h), stacked on the 80x25 screen with borders,
// titles, prompts, shadows and PC colour attributes.
//
// A window's position is the top-left cell of its frame (the border when it
// has one); its height and width are those of the inside, so a bordered
// window takes two more rows and columns on the screen.
#pragma once
#include "screen/key_codes.h"
#include "screen/layout.h"

#include <string>
#include <vector>

struct Window;
struct Field;
struct ListData;
struct MenuData;

// The program's special-key function: sees every key before the toolkit.
// Returns 1 when it handled the key (the toolkit then ignores it), 0 to let
// the toolkit handle it.
using SpecialKeyFn = int (*)(Window* window, KeyCode key);

enum : int { WINDOW_FORM = 0, WINDOW_LIST = 1, WINDOW_MENU = 2 };

// Border message places.
enum : int { BORDER_TITLE = 22, BORDER_PROMPT = 24 };
// window_paint parts.
enum : int { PAINT_ALL = 15 };

// One live field of a form (or the cell being edited in a list).
struct Field {
    LayoutField def;        // where and what, from the layout
    std::string text;       // the record text: def.length characters
    int cursor = 0;         // index into text
    int scroll = 0;         // first picture column shown when the picture is wider than the field
    int colour_normal = -1; // per-field colours; -1 takes the window's
    int colour_current = -1;
    bool selected = false;       // radio fields
    bool last_key_enter = false; // the last key this field read was Enter
    void* user = nullptr;        // for the program's field types
};

struct Window : Bound {
    int kind = WINDOW_FORM;
    int row = 0, col = 0;      // frame position
    int height = 0, width = 0; // inside size
    bool border = false;
    int border_colour = 0x07;
    std::string title;  // CP437, in the top border
    std::string prompt; // CP437, in the bottom border
    bool shadow = false;
    int shadow_attr = 0x08;
    int colour_field = 0x07, colour_window = 0x07, colour_current = 0x70;
    int colour_hot = 0x0F, colour_hot_current = 0x70;
    bool cursor_visible = true; // show the terminal cursor in editable fields
    bool insert_cursor = false; // the insert-state cursor shape
    Layout* layout = nullptr;   // owned
    std::vector<Field> fields;  // forms and menus: one per layout field
    int current = -1;           // current field, -1 none
    SpecialKeyFn special = nullptr;
    void* user = nullptr; // the program's data for the special-key function
    bool shown = false;
    bool painted = false;
    // Running state.
    bool running = false;
    bool exit_requested = false;
    int exit_code = 0;
    bool abandoned = false;       // left with Esc: fields are not stored
    Window* parent = nullptr;     // the form a bound list or menu belongs to
    ListData* list = nullptr;     // list editors
    MenuData* menu = nullptr;     // menus
    void* charge_block = nullptr; // what the window holds of the memory budget
};

// Forms.
Window* form_open(Layout* layout); // takes ownership of the layout; null when out of memory
void window_close(Window* window); // takes it off the screen and frees it
void window_set_position(Window* window, int row, int col);
void window_set_height(Window* window, int height);
void window_set_width(Window* window, int width);
void window_set_border(Window* window, int on);
void border_message(Window* window, int where, const char* text); // text in UTF-8 or CP437 ASCII
void border_message_cp437(Window* window, int where, const char* text);
void window_set_shadow(Window* window, int on, int attr);
void form_set_colours(Window* window, int field, int win, int current);
void form_set_hot_colours(Window* window, int hot, int hot_current);
void field_set_colours(Window* window, int field, int normal, int current);
void window_set_special(Window* window, SpecialKeyFn fn);
void window_set_cursor_visible(Window* window, int on);
// Puts the window on the screen (top of the stack) and redraws it.
void window_paint(Window* window, int parts = PAINT_ALL);
// Takes the window off the screen without freeing it.
void window_hide(Window* window);
// Raises a shown window to the top.
void window_raise(Window* window);

// Runs the form until a field ends it. The result is the exit code: a menu
// item's data pointer 1 read as a number, or the ending field's number + 1;
// 0 when the form was left with Esc.
int form_run(Window* window);
// Ends the running form with the code (from a special-key function).
void form_exit(Window* window, int code);
// Ends it as abandoned (Esc): fields are not stored, the code is 0.
void form_abandon(Window* window);

// Fields.
Field* form_get_field(Window* window, int number);
int form_current_field(Window* window);
const void* field_get_data(Window* window, int number, int index);
// Sets the field's text (CP437), cut or padded with blanks to its length.
void field_set_text(Window* window, int number, const char* text);
// The field's text (its record), without terminator padding removed.
std::string field_get_text(Window* window, int number);
// Redraws one field after its text changed.
void form_update_field(Window* window, int number);
// Loads the field's text again from its variable.
void form_reload_field(Window* window, int number);
// Makes a field current. 1, or 0 when it cannot be (protected, no such field).
int form_goto_field(Window* window, int number);
int form_goto_named(Window* window, const char* name);
enum : int { DIR_UP = 0, DIR_DOWN = 1, DIR_RIGHT = 2, DIR_LEFT = 3 };
// Moves to the nearest field in a direction by screen position. 1, or 0 when
// there is none in the window.
int form_move_dir(Window* window, int dir);
// Moves to the next / previous field in field order, wrapping.
int form_next_field(Window* window, int delta);
// Finishes the field being edited (its exit and store run), so that its text
// is in its variable or list cell.
void form_finish_field(Window* window);
// Radio fields.
int field_is_selected(Window* window, int number);
void field_select(Window* window, int number);

// The window at a screen cell, topmost first; null when none.
Window* window_at(int row, int col);
bool window_contains(const Window* window, int row, int col);
// The screen cell of the window's inside (0,0).
int window_inner_row(const Window* window);
int window_inner_col(const Window* window);
// The last mouse event's cell.
void mouse_last_event(int* row, int* col);
