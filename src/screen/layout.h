// A layout: the text and the fields of one screen, built from screen
// templates. layout_add interprets one template (a small markup of positions,
// literal text, repeats and fields) into the layout; a form, list row or menu
// is then opened on the finished layout.
#pragma once
#include <cstdarg>
#include <string>
#include <vector>

struct FieldType; // the field's behaviour (screen/field_type.h)

// Everything a field can be bound to (a list editor window, a pull-down menu,
// an action object) starts with this header, so that a layout can learn its
// size. Templates take a bound object as a Bound* argument.
struct Bound {
    int bound_kind = 0; // BOUND_* below
    int bound_rows = 0; // size the object takes on the screen
    int bound_cols = 0;
};
enum : int { BOUND_NONE = 0, BOUND_LIST = 1, BOUND_MENU = 2, BOUND_ACTION = 3, BOUND_FORM = 4 };

struct LayoutField {
    int number = 0;   // order of creation, from 0
    std::string name; // from {name}; empty when none
    int row = 0;      // position of the field's first column
    int col = 0;
    int width = 0; // display width in columns (option w, else the picture's length)
    // The picture in CP437, one byte per column; writeable[i] is 1 where
    // picture[i] is a writeable position (a '#').
    std::string picture;
    std::vector<unsigned char> writeable;
    int length = 0;                  // number of writeable positions: the record text's length
    bool protect = false;            // option p
    int hot = -1;                    // option h: picture index of the hot letter, -1 none
    void* variable = nullptr;        // the @f argument
    const FieldType* type = nullptr; // the @f argument
    std::vector<const void*> data;   // option d<n>: n data pointers
    Bound* bound = nullptr;          // option b
    bool has_bound = false;
};

struct LayoutText {
    int row = 0;
    int col = 0;
    unsigned char ch = ' '; // CP437
};

struct Layout {
    unsigned magic = 0x1A7E; // tells a layout from anything else passed as one
    int cur_row = 0;         // current position, kept between layout_add calls
    int cur_col = 0;
    int rows = 0; // extent: rows and columns covered by everything placed
    int cols = 0;
    int calls = 0; // layout_add calls made (1 for the first)
    bool finished = false;
    std::vector<LayoutText> text; // literal text, in the order written
    std::vector<LayoutField> fields;
};

// A new, empty layout; null when memory has run out.
Layout* layout_new();
void layout_free(Layout* layout);

// Interprets one template. The template is UTF-8 in the source and is turned
// into CP437 before it is read; values of % conversions are taken as CP437.
// Arguments are consumed left to right: one value per % conversion; for @f
// the variable (void*, may be null) then the field type (const FieldType*);
// for option d<n> n data pointers (const void*); for option b a Bound*.
// Returns 1, or 0 after a malformed template has been reported through
// fatal_hook(1, err, calls) or when memory ran out.
int layout_add(Layout* layout, const char* tmpl, ...);
int layout_vadd(Layout* layout, const char* tmpl, va_list args);

// The same for a template already in CP437 (a text built at run time).
int layout_add_cp437(Layout* layout, const char* tmpl, ...);

// The arguments of a template given as data (a table line) instead of in
// the call. Every field (@f) takes variable and type; its option d<n> takes
// the next n pointers of data (null past data_count); its option b takes
// bound. There are no values for % conversions: only %% may be used.
struct LayoutArgs {
    void* variable = nullptr;
    const FieldType* type = nullptr;
    const void* const* data = nullptr;
    int data_count = 0;
    Bound* bound = nullptr;
};
// Interprets one template (UTF-8, as for layout_add) with its arguments
// taken from args. Returns 1, or 0 as layout_add does.
int layout_add_args(Layout* layout, const char* tmpl, const LayoutArgs* args);

// Closes the layout for further additions. Returns 1.
int layout_finish(Layout* layout);

// The number of the field named name, or -1.
int layout_find_name(const Layout* layout, const char* name);

// Template error numbers reported through fatal_hook.
enum : int {
    TEMPLATE_ERR_CONVERSION_TOO_LONG = 53,
    TEMPLATE_ERR_BAD_CONVERSION = 56,
    TEMPLATE_ERR_UNEXPECTED_END = 58,
    TEMPLATE_ERR_BAD_REPEAT = 59,
    TEMPLATE_ERR_QUOTED_TOO_LONG = 60,
    TEMPLATE_ERR_NO_LAYOUT = 61,
    TEMPLATE_ERR_BRACKET_TOO_LONG = 62,
    TEMPLATE_ERR_PICTURE_TOO_LONG = 63,
    TEMPLATE_ERR_REPEAT_RANGE = 64,
    TEMPLATE_ERR_NOT_LAYOUT = 69,
    TEMPLATE_ERR_UNKNOWN_CODE = 74,
    TEMPLATE_ERR_POSITION_BRACKET = 75,
    TEMPLATE_ERR_BAD_OPTION = 77,
    TEMPLATE_ERR_NAME_TOO_LONG = 79,
};
