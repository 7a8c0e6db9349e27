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

// A window and its fields are the toolkit's own: the program holds them by
// pointer and works on them through the operations below, in list.h and
// menu.h, and (for its field types) in field_type.h.
struct Window;
struct Field;

// The program's special-key function: sees every key before the toolkit.
// Returns 1 when it handled the key (the toolkit then ignores it), 0 to let
// the toolkit handle it.
using SpecialKeyFn = int (*)(Window* window, KeyCode key);

enum : int { WINDOW_FORM = 0, WINDOW_LIST = 1, WINDOW_MENU = 2 };

// Border message places.
enum : int { BORDER_TITLE = 22, BORDER_PROMPT = 24 };
// window_paint parts.
enum : int { PAINT_ALL = 15 };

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
// The colour of the border and of its title and prompt.
void window_set_border_colour(Window* window, int colour);
// Gives the terminal cursor the insert-state shape (on) or the overwrite
// shape; it shows at the next repaint.
void window_set_insert_cursor(Window* window, int on);
// The program's own data for its special-key function (null until set).
void window_set_user(Window* window, void* user);
void* window_user(const Window* window);
// WINDOW_FORM, WINDOW_LIST or WINDOW_MENU.
int window_kind(const Window* window);
// The window as a bound object, for a template's option b: a list editor
// held by a form, or a pull-down menu opened by an item.
Bound* window_bound(Window* window);
// The form a bound list belongs to; null for a window that no form holds.
Window* window_parent(const Window* window);
// Puts the window on the screen (top of the stack) and redraws it.
void window_paint(Window* window, int parts = PAINT_ALL);
// Takes the window off the screen without freeing it.
void window_hide(Window* window);

// Runs the form until a field ends it. The result is the exit code: a menu
// item's data pointer 1 read as a number, or the ending field's number + 1;
// 0 when the form was left with Esc.
int form_run(Window* window);
// Ends the running form with the code (from a special-key function).
void form_exit(Window* window, int code);
// Ends it as abandoned (Esc): fields are not stored, the code is 0.
void form_abandon(Window* window);
// From the special-key function of a form bound in another form (a text
// area in a dialog): leaves it with a move request for the form that holds
// it (KEY_MOVE_NEXT, KEY_MOVE_PREV, KEY_MOVE_UP, KEY_MOVE_DOWN).
void form_leave(Window* window, KeyCode request);
// 1 while form_run (or a menu's run) is running the window, else 0.
int form_is_running(const Window* window);
// 1 when the window was (or is being) left with Esc, so that its fields are
// not stored; 0 otherwise. Field types read it in their store function.
int form_was_abandoned(const Window* window);

// Fields. A form's fields are numbered from 0 in layout order; in a list
// only the cell being edited is a field (its number is its column's).
Field* form_get_field(Window* window, int number);
// The number of fields of a form or menu (of a row, for a list).
int form_field_count(const Window* window);
int form_current_field(Window* window);
// Sets the field's text (CP437), cut or padded with blanks to its length.
void field_set_text(Window* window, int number, const char* text);
// The field's text (its record), without terminator padding removed.
std::string field_get_text(Window* window, int number);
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

bool window_contains(const Window* window, int row, int col);
// The screen cell of the window's inside (0,0).
int window_inner_row(const Window* window);
int window_inner_col(const Window* window);
// The last mouse event's cell.
void mouse_last_event(int* row, int* col);
