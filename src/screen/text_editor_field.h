// The toolkit's text editor field: a multi-line text in one field that fills
// the form from the field's position to the form's lower right corner. The
// text is CP437, lines end with a line feed, a tab is one character shown up
// to the next multiple of 8 columns. Lines longer than the line width are
// wrapped at their last blank (a word longer than the line is cut).
//
// The cursor is an index into the text. Word-wrapping movement lets Left and
// Right cross line ends; free movement keeps them inside the line. A block
// is marked from an anchor to the cursor: ordinary (the characters between
// them) or column (the rectangle of columns between them on every row from
// the one to the other). Cut and copy put the block into the clipboard the
// field is given; paste puts the clipboard back at the cursor (a column block
// as a rectangle, one line on each row from the cursor's down).
//
// Operations that change the text answer 1, or 0 when they were refused
// (the text limit, no block, no clipboard, nothing there); a refusal never
// beeps here: the key function does.
#pragma once
#include "screen/field_type.h"
#include "screen/window.h"

#include <string>

// The standard text editor type: a field of this type (an empty picture,
// "@p[0,0]@fd2[]") becomes a text editor when its form opens. Its key
// function is text_editor_key; the program builds its own types from it
// (flags must keep FT_TEXT_EDITOR).
extern const FieldType ftype_text_editor;
enum : unsigned { FT_TEXT_EDITOR = 8u };
// The type's leave, load and store, for the program's types built from it:
// leaving always succeeds, and the text lives in the field's editor.
int text_editor_exit(Window* window, Field* field);
void text_editor_load(Window* window, Field* field);
void text_editor_store(Window* window, Field* field);

// The standard keys: printable characters (32 to 126, 128 to 255) and Tab
// insert or overwrite (a beep when refused), Enter breaks the line in insert
// mode and moves to the next line's start otherwise, Backspace, Del and
// Ctrl-Del (a marked block is cut), Ins switches insert mode, the arrows,
// Home, End, PgUp and PgDn (with Shift marking starts first), Ctrl-Home and
// Ctrl-PgUp to the start, Ctrl-End and Ctrl-PgDn to the end, Ctrl-X, Ctrl-C
// and Ctrl-V, a left click and a drag inside the field. 1 when handled.
int text_editor_key(Window* window, Field* field, KeyCode* key);

// A clipboard for cut and paste, shared by the fields it is given to.
struct TextClipboard;
// Null when memory ran out.
TextClipboard* clipboard_create();
void clipboard_release(TextClipboard* clipboard);

// The text. text_load replaces it (cut to the limit: then 0, else 1) and puts
// the cursor at the start; text_save gives it whole.
int text_load(Field* field, const char* text, int length);
std::string text_save(const Field* field);
int text_length(const Field* field);

// Settings. The limit is the most characters the text may hold. The line
// width is where lines wrap (32000 for practically never); wrap_moves chooses
// word-wrapping cursor movement (1) or free movement (0).
void text_set_limit(Field* field, int limit);
int text_limit(const Field* field);
void text_set_line_width(Field* field, int width, int wrap_moves);
void text_set_clipboard(Field* field, TextClipboard* clipboard);
void text_set_insert(Field* field, int on);
int text_insert_mode(const Field* field);

// The cursor.
int text_cursor(const Field* field);
void text_set_cursor(Field* field, int index);

enum : int {
    TEXT_LEFT,
    TEXT_RIGHT,
    TEXT_UP,
    TEXT_DOWN,
    TEXT_HOME, // start of the display row
    TEXT_END,  // end of the display row
    TEXT_PAGE_UP,
    TEXT_PAGE_DOWN,
    TEXT_START, // of the text
    TEXT_FINISH,
};
// 1 when the cursor moved, 0 when it could not.
int text_move(Field* field, int move);

// Typing: one character, inserted or overwriting by the insert mode.
int text_type(Field* field, unsigned char ch);
// Inserts n characters at the cursor (the cursor goes after them).
int text_insert(Field* field, const char* chars, int n);
// Deletes the character at the cursor.
int text_delete(Field* field);
// Enter: a line break in insert mode, else the start of the next line.
int text_enter(Field* field);
// Deletes count characters from index (the cursor moves with the text).
int text_erase(Field* field, int index, int count);

enum : int { BLOCK_NONE = 0, BLOCK_NORMAL = 1, BLOCK_COLUMN = 2 };
// Starts marking at the cursor (BLOCK_NONE ends marking).
void text_mark(Field* field, int kind);
int text_marking(const Field* field);
int text_cut(Field* field);
int text_copy(Field* field); // marking ends
int text_paste(Field* field);

// The first index at or after from where pattern stands, exactly as typed;
// -1 when it is not there or the pattern is empty.
int text_find(const Field* field, const char* pattern, int from);

// A screen cell to a text index (the nearest character of that row): 1 and
// the index, 0 when the cell is outside the field's window part.
int text_index_at(Window* window, Field* field, int screen_row, int screen_col, int* index);
