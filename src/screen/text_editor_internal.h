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
    // Display rows: where each starts in the text, and the last place its
    // breaking looked at (the line feed that ends it, the character that
    // did not fit, or the text's end). Rebuilt when stale: after one edit
    // since the last rebuild (edit_valid), only from the first row whose
    // breaking looked at the edited place until the rows meet the old ones.
    std::vector<int> starts;
    std::vector<int> ends;
    bool stale = true;
    bool edit_valid = false;
    int edit_at = 0, edit_removed = 0, edit_added = 0;
    std::vector<int> old_starts, old_ends; // room for the rebuild
    // The rows of the view as last drawn (text_editor_draw), each with what
    // it was drawn from: a row is drawn again only when one of these changed.
    struct DrawnRow {
        bool valid = false;
        bool blank = false; // past the last display row
        std::string text;   // the display row's characters
        int start = 0;      // where it starts in the text (for a marked block)
        int left = 0, cols = 0, normal = 0, marked = 0;
        int mark = 0, b_from = 0, b_to = 0, c1 = 0, c2 = 0;
        bool in_column = false; // the row is inside a column block's rows
        std::vector<ScreenCell> cells; // from the view's first column on
    };
    std::vector<DrawnRow> drawn;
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
// cursor cell when the field is current. With keep, a row whose text,
// columns, colours and marking are as when it was last drawn is copied from
// the row kept then; without, every row is drawn and nothing is kept.
void text_editor_draw(ScreenImage& image, const Window* window, int origin_row, int origin_col,
                      const Field& field, bool current, int* cursor_row, int* cursor_col,
                      bool* cursor_on, bool keep = true);
