#include "sheet/sheet_cells.h"

#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "screen/screen_image.h"
#include "screen/window.h"
#include "ui/messages.h"
#include "sheet/field_lock.h"
#include "ui/choice_field.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The memory of the window that holds the cell; null for a window that keeps
// none (its cells then remember nothing).
CellMemory* memory_of(Window* w) {
    return static_cast<CellMemory*>(window_user(w));
}

// The class the window's cells edit; null for a window that keeps none.
ClassData* class_of(Window* w) {
    const CellMemory* m = memory_of(w);
    return m ? m->cls : nullptr;
}

// The student data box's cells are edited whatever the field access level.
bool in_data_box(Window* w) {
    const CellMemory* m = memory_of(w);
    return m && m->unlocked;
}

bool printable(KeyCode k) {
    unsigned ch = key_char(k);
    return k < 0xF000 && ch >= 32 && ch <= 126;
}

// Keys the toolkit's standard handling takes before a cell: moves between
// fields and pages, help, mouse.
bool standard_first(KeyCode k) {
    return key_is_navigation(k) || k == KEY_F1;
}

// The calculator keys shared by score and calculator cells. 1 when handled.
int calculator_key(Window*, Field* f, KeyCode k) {
    std::string t = field_text(f);
    int len = field_length(f);
    int cursor = field_cursor(f);
    t.resize(len, ' ');
    bool handled = true;
    if (printable(k)) {
        if (t[0] == ' ') {
            t.erase(0, 1);
            t.push_back(static_cast<char>(key_char(k)));
        } else {
            SoundBeep(1800, 2);
        }
        cursor = len;
    } else if (k == KEY_BACKSPACE || k == KEY_DEL) {
        if (cursor > 0) {
            int c = std::min(cursor, len);
            t.erase(c - 1, 1);
            t.insert(t.begin(), ' ');
        }
    } else if (k == KEY_CTRL_BACKSPACE || k == KEY_CTRL_DEL) {
        t.assign(len, ' ');
        cursor = len;
    } else if (k == KEY_LEFT) {
        if (cursor > 0) --cursor;
    } else if (k == KEY_RIGHT) {
        if (cursor < len) ++cursor;
    } else if (k == KEY_TAB) {
        // nothing
    } else {
        handled = false;
    }
    field_set_text(f, t);
    field_set_cursor(f, cursor);
    if (!handled) return 0;
    screen_touch();
    return 1;
}

void calc_enter(Window*, Field* f) {
    field_set_cursor(f, field_length(f));
    field_set_scroll(f, 0);
}

// The window is told that the cursor leaves the cell (the view and the data
// box close the cell as a step there). Always 1: the cell lets go.
int tell_left(Window* w, Field* f) {
    const CellMemory* m = memory_of(w);
    if (m && m->cell_left) m->cell_left(w, f);
    return 1;
}

// ---- score cell

// A key for a locked cell: Left and Right move between fields, the standard
// keys go on, everything else is refused with the message. 1 when taken.
int locked_key(KeyCode* key, const char* message) {
    KeyCode k = *key;
    if (k == KEY_LEFT || k == KEY_RIGHT) {
        *key = k == KEY_LEFT ? KEY_CTRL_LEFT : KEY_CTRL_RIGHT;
        return 0;
    }
    if (standard_first(k) || key_is_mouse(k)) return 0;
    StatusMessage(message, STATUS_ALERT);
    return 1;
}

int score_key(Window* w, Field* f, KeyCode* key) {
    KeyCode k = *key;
    ClassData* cls = class_of(w);
    if (cls && !NumericFieldsEditable(*cls, in_data_box(w)))
        return locked_key(key, "Score columns are LOCKED");
    if (standard_first(k) && k != KEY_TAB) return 0;
    if (!calculator_key(w, f, k)) return 0;
    if (cls) MarkScoresChanged(*cls);
    return 1;
}

void score_enter(Window* w, Field* f) {
    calc_enter(w, f);
    if (CellMemory* m = memory_of(w)) m->score_on_entry = field_text(f);
}

int score_exit(Window* w, Field* f) {
    std::string t = field_text(f);
    const CellMemory* m = memory_of(w);
    if (t.empty() || (m && t == m->score_on_entry)) return tell_left(w, f);
    char c = t[0];
    if (!std::strchr(" *EHLXx", c) || c == '\0') {
        t[0] = 'E';
        field_set_text(f, t);
        SoundBeep(1500, 1);
        screen_touch();
    }
    return tell_left(w, f);
}

// ---- text and grade cells

void text_enter(Window* w, Field* f) {
    field_set_cursor(f, 0);
    field_set_scroll(f, 0);
    window_set_insert_cursor(w, key_insert_state());
}

int text_key(Window* w, Field* f, KeyCode* key) {
    KeyCode k = *key;
    const ClassData* cls = class_of(w);
    if (cls && !TextFieldsEditable(*cls, in_data_box(w)))
        return locked_key(key, "All fields are LOCKED");
    if (standard_first(k)) return 0;
    return field_edit_text(w, f, k);
}

void rewind_text(Field* f) {
    field_set_cursor(f, 0);
    field_set_scroll(f, 0);
}

int text_exit(Window* w, Field* f) {
    rewind_text(f);
    return tell_left(w, f);
}

void grade_enter(Window* w, Field* f) {
    bool blank = field_text(f).find_first_not_of(' ') == std::string::npos;
    const CellMemory* m = memory_of(w);
    if (m && m->last_key_enter && blank && m->last_grade[0]) {
        field_set_text(f, m->last_grade);
        screen_touch();
    }
    text_enter(w, f);
}

int grade_exit(Window* w, Field* f) {
    rewind_text(f);
    if (CellMemory* m = memory_of(w))
        std::snprintf(m->last_grade, sizeof m->last_grade, "%.4s", field_text(f).c_str());
    return tell_left(w, f);
}

// ---- calculator cell

void calc_load(Window*, Field* f) {
    std::string t = field_text(f);
    if (field_variable(f)) t = static_cast<const char*>(field_variable(f));
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    int len = field_length(f);
    if (static_cast<int>(t.size()) > len) t.resize(len);
    field_set_text(f, std::string(len - t.size(), ' ') + t);
}

int calc_key(Window* w, Field* f, KeyCode* key) {
    if (standard_first(*key) && *key != KEY_TAB) return 0;
    return calculator_key(w, f, *key);
}

// A cell of a form (the student data box) edits its variable; a list's cells
// have none and keep their text.
void variable_load(Window*, Field* f) {
    if (!field_variable(f)) return;
    const char* v = static_cast<const char*>(field_variable(f));
    field_set_text(f, std::string(v, strnlen(v, static_cast<std::size_t>(field_length(f)))));
}

} // namespace

const FieldType score_cell = {"score cell",    7, score_enter, score_exit, score_key, variable_load,
                              StoreFieldRecord};
const FieldType text_cell = {"text cell",     26, text_enter, text_exit, text_key, variable_load,
                             StoreFieldRecord};
const FieldType grade_cell = {"grade cell",    3, grade_enter, grade_exit, text_key, variable_load,
                              StoreFieldRecord};
const FieldType calculator_cell = {"calculator cell", 7,         calc_enter,      nullptr,
                                   calc_key,          calc_load, StoreFieldRecord};

void NoteSheetKey(CellMemory& memory, KeyCode key) {
    memory.last_key_enter = key == KEY_ENTER;
}
