// The toolkit's own view of its windows and fields: the structures behind
// Window, Field, ListData and MenuData, and the calls by which the form and
// list code of src/screen meet. Nothing outside src/screen
// includes this header; the program reaches windows and fields through the
// operations of window.h, list.h, menu.h and field_type.h.
#pragma once
#include "screen/field_type.h"
#include "screen/key_codes.h"
#include "screen/layout.h"
#include "screen/list.h"
#include "screen/menu.h"
#include "screen/screen_image.h"
#include "screen/window.h"

#include <memory>
#include <string>
#include <vector>

struct TextEditor;

// One live field of a form (or the cell being edited in a list).
struct Field {
    LayoutField def;        // where and what, from the layout
    std::string text;       // the record text: def.length characters
    int cursor = 0;         // index into text
    int scroll = 0;         // first picture column shown when the picture is wider than the field
    int colour_normal = -1; // per-field colours; -1 takes the window's
    int colour_current = -1;
    bool selected = false;              // radio fields
    bool last_key_enter = false;        // the last key this field read was Enter
    void* user = nullptr;               // for the program's field types
    std::shared_ptr<TextEditor> editor; // text editor fields (text_editor_internal.h)
};

struct ListData {
    Layout* row_layout = nullptr;                // owned
    int visible = 1;                             // rows shown
    std::vector<std::vector<std::string>> cells; // [row][field]
    int top = 0;                                 // first row shown
    int row = 0;                                 // current row
    int field = -1;                              // current field of the row
    Field live;                                  // the cell being edited
    bool live_valid = false;
    RowChangeFn row_hook = nullptr;
    int row_step = 1; // screen rows one list row takes
    // A move request made by the list's key function (list_request) while
    // the list handles a key; KEY_NONE when there is none.
    KeyCode pending_request = KEY_NONE;
    // Moves on whenever rows come and go, or more cells' rows changed than
    // changed_rows holds.
    unsigned long cells_version = 0;
    // The rows whose cells' text changed since the list was last drawn: each
    // is drawn again on its own into the picture kept (window.cpp, draw_list).
    static constexpr int kMostChangedRows = 8;
    mutable int changed_rows[kMostChangedRows] = {};
    mutable int changed_count = 0;
    // The list as last drawn with no cell being edited (the window's inside,
    // as far as it is on the screen), and what it was drawn from: drawn
    // again only when one of these changed (window.cpp, draw_list).
    struct PictureKey {
        unsigned long cells_version = 0;
        int top = 0, rows = 0, row = 0, col = 0, height = 0, width = 0;
        int colour_window = 0, colour_field = 0, colour_hot = 0;
        bool operator==(const PictureKey&) const = default;
    };
    mutable PictureKey picture_key;
    mutable bool picture_valid = false;
    mutable std::vector<ScreenCell> picture;
    // Whether the row layout's fields lie apart from each other (-1: not yet
    // known): then the cell being edited is drawn again on its own over the
    // row kept in the picture.
    mutable int fields_apart = -1;
};

struct MenuData {
    bool bar = false;    // a one-row bar: Left and Right move along it
    bool chosen = false; // an item was chosen (the menus close)
    int chosen_code = 0;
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
    // The frame and the layout's text as last drawn (as far as they are on
    // the screen), and what they were drawn from: drawn again only when one
    // of these changed (window.cpp, draw_backdrop).
    struct BackdropKey {
        int row = 0, col = 0, height = 0, width = 0;
        bool border = false;
        int colour_window = 0, border_colour = 0;
        const void* text = nullptr;
        std::size_t text_count = 0;
        std::string title, prompt;
    };
    mutable BackdropKey backdrop_key;
    mutable bool backdrop_valid = false;
    mutable std::vector<ScreenCell> backdrop;
    // A form's face: its backdrop with its fields drawn on it, kept like the
    // backdrop, with what each field was drawn from. A field is drawn again
    // only when what it shows changed (window.cpp, draw_form_fields); kept
    // only where the fields lie apart inside the window.
    struct FieldFace {
        std::string text;
        int scroll = 0, attr = 0, hot_attr = 0;
        bool radio = false, selected = false;
    };
    mutable std::vector<FieldFace> field_faces;
    mutable std::vector<ScreenCell> face;
    mutable bool face_valid = false;
    // Whether the fields lie apart inside the window, for the size it was
    // worked out for (-1: not yet).
    mutable int fields_apart = -1;
    mutable int fields_apart_height = 0, fields_apart_width = 0;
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
    Window* held = nullptr;       // a list the form owns (form_holding_list): closed with it
    ListData* list = nullptr;     // list editors
    MenuData* menu = nullptr;     // menus
    void* charge_block = nullptr; // what the window holds of the memory budget
    // A form bound in another form (a text area): the move request it was
    // left with (form_leave), KEY_NONE while it is not being left.
    KeyCode leave_request = KEY_NONE;
};

// The behaviour flags (FT_*) of a field's type; 0 for a field without one.
inline unsigned field_flags(const Field& field) {
    return field.def.type ? field.def.type->flags : 0u;
}

// Where forms and lists meet (form.cpp runs the list a form holds, and a
// standalone list, through these; list.cpp implements them).
// A key for a list (standalone or bound in a form). 1 when handled; otherwise
// *request may be set to a move request for the form (KEY_MOVE_UP,
// KEY_MOVE_DOWN, KEY_MOVE_NEXT, KEY_MOVE_PREV, KEY_MOVE_LEAVE,
// KEY_MOVE_FINISH), which may come from the list's key function through
// list_request.
int list_handle_key(Window* list, KeyCode key, KeyCode* request);
// The list becomes the current field of its form (or starts running): the
// cell under the cursor is loaded for editing.
void list_enter(Window* list, int from_below);
// The list is left: the cell being edited is stored.
void list_leave(Window* list);

// What the toolkit's inspection (screen/inspection.h, built only into the
// tests and their drivers) reads and changes inside the other files.
// How many form fields, list rows and rows of text editor fields the
// screen's compositions have drawn (not copied from a kept picture) since
// the program started.
struct DrawCounts {
    unsigned long fields = 0;
    unsigned long list_rows = 0;
    unsigned long editor_rows = 0; // rows of text editor fields
};
DrawCounts& draw_counts();
// The screen composed as if nothing had been drawn before: every window, row
// and field drawn in full from what it shows, no kept picture read, changed
// or kept.
const ScreenImage& screen_compose_anew();
// A list's rows and the fields of a row.
int rows_of(const ListData* list);
int fields_of(const ListData* list);
// Scrolls the current row into the rows shown.
void scroll_into_view(ListData* list);
// Loads the cell under the cursor for editing.
void load_live(Window* list);
// Leaves the cell under the cursor; its exit may keep it (then false, when
// check is true).
bool commit_live(Window* list, bool check);
// The windows on the screen, bottom first.
std::vector<Window*>& window_stack();
// The key sequences added at run time (key_decoder_add).
struct AddedSequence {
    std::string bytes;
    KeyCode code;
    unsigned shift;
};
std::vector<AddedSequence>& added_sequences();
// Keys given instead of the terminal's: key_feed_start puts the keyboard into
// feed mode (no terminal is read, and Esc ends a script that ran out), and
// each key given to key_feed_decoded is read in turn.
struct DecodedKey;
void key_feed_start();
void key_feed_decoded(const DecodedKey& key);
