// The text editor field's state and its drawing, as the window code of
// src/screen meets them. Nothing outside src/screen includes this header.
#pragma once
#include "screen/screen_image.h"

#include <string>
#include <vector>

struct Window;
struct Field;
struct TextClipboard;

struct TextEditor {
    std::string text;
    int limit = 32767;
    int line_width = 32000;
    bool wrap_moves = false;
    bool insert = true;
    int cursor = 0;
    int want_col = -1; // the column Up and Down keep to; -1: the cursor's
    int top = 0;       // first display row shown
    int left = 0;      // first column shown
    int mark = 0;      // BLOCK_*
    int anchor = 0;
    TextClipboard* clipboard = nullptr;
    Window* owner = nullptr;
    // Display rows: where each starts in the text. Rebuilt when stale.
    std::vector<int> starts;
    bool stale = true;
};

struct TextClipboard {
    std::string text;
    bool column = false;
};

// Where each display row starts (rebuilt when stale), and the end of a
// row's characters for display (its line feed left out).
const std::vector<int>& text_editor_rows(TextEditor& editor);
int text_editor_row_stop(TextEditor& editor, int row);

// Makes a field of a text editor type an editor (form_open calls it).
void text_editor_attach(Window* window, Field* field);
// Draws the editor field into the image at the layout origin; sets the
// cursor cell when the field is current.
void text_editor_draw(ScreenImage& image, const Window* window, int origin_row, int origin_col,
                      const Field& field, bool current, int* cursor_row, int* cursor_col,
                      bool* cursor_on);
