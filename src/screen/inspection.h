// What the tests and their drivers read and do inside the toolkit that the
// program never needs: keys fed from bytes instead of the terminal, the
// added key sequences forgotten, a list's fields and rows inserted, a
// clipboard's and a text editor field's contents, the window stack. Built
// from screen/inspection.cpp into a library of its own that only the test
// programs link; the program holds none of it
// (tests/check_test_seams.sh).
#pragma once
#include <string>
#include <vector>

struct Window;
struct Field;
struct TextClipboard;
struct ScreenImage;

// Feeds keys from a byte source instead of the terminal (the toolkit driven
// without a terminal): the bytes are decoded like terminal input.
void key_feed_bytes(const char* bytes, int length);
// Forgets every sequence added with key_decoder_add.
void key_decoder_reset();

int list_field_count(Window* list);
// Inserts count blank rows before row at (0 .. the row count); the cursor
// stays on its row. 1, or 0 for a bad place or count.
int list_insert_rows(Window* list, int at, int count);
// Forgets the pictures every window keeps from its last drawing (a list's
// rows, a window's frame, text and fields, a text editor's rows), so that
// the next screen is drawn anew.
void screen_forget_kept_pictures();
// The screen drawn in full from what every window shows, as if nothing had
// been drawn before, leaving the pictures kept as they are.
const ScreenImage& screen_drawn_anew();
// How many form fields, list rows and rows of text editor fields the
// screen's compositions have drawn (rather than copied from a kept picture)
// since the program started.
unsigned long screen_fields_drawn();
unsigned long screen_list_rows_drawn();
unsigned long screen_editor_rows_drawn();

// What a clipboard holds, and whether that is a column block.
std::string clipboard_text(const TextClipboard* clipboard);
int clipboard_is_column(const TextClipboard* clipboard);

// A text editor field's display rows as they are wrapped (line feeds not
// included), and the first row shown.
int text_row_count(const Field* field);
std::string text_row(const Field* field, int row);
// Where each display row starts: as the field keeps them (rebuilt from the
// last edit on where stale), or all of them broken anew from the text.
std::vector<int> text_row_starts(const Field* field, bool anew);
int text_top_row(const Field* field);

// 1 when the window is on the screen, else 0.
int window_is_shown(const Window* window);
// Raises a shown window to the top.
void window_raise(Window* window);
// The window at a screen cell, topmost first; null when none.
Window* window_at(int row, int col);
