#include "compute/prompt_cells.h"

#include "core/class_record.h"

#include "screen/field_type.h"
#include "screen/window.h"
#include "ui/choice_field.h"

namespace {

const char* DataText(const Field* f, int index) {
    return static_cast<const char*>(field_data(f, index));
}

void ShowPrompt(Window* form, const char* text) {
    if (form) border_message(form, BORDER_PROMPT, text ? text : "");
}

// The prompt of the form field that holds the list window.
const char* ListPrompt(Window* list) {
    Window* form = window_parent(list);
    if (!form) return nullptr;
    for (int i = 0; i < form_field_count(form); ++i) {
        const Field* f = form_get_field(form, i);
        if (field_bound(f, BOUND_LIST) == window_bound(list)) return DataText(f, 0);
    }
    return nullptr;
}

void ChoiceEnter(Window* w, Field* f) {
    choice_field.enter(w, f);
    ShowPrompt(w, DataText(f, 1));
}

int ChoiceExit(Window* w, Field*) {
    ShowPrompt(w, nullptr);
    return 1;
}

void ListTextEnter(Window* w, Field* f) {
    ftype_string.enter(w, f);
    ShowPrompt(window_parent(w), ListPrompt(w));
}

void ListChoiceEnter(Window* w, Field* f) {
    choice_field.enter(w, f);
    ShowPrompt(window_parent(w), ListPrompt(w));
}

int ListExit(Window* w, Field*) {
    ShowPrompt(window_parent(w), nullptr);
    return 1;
}

// The edit goes through as the text field makes it, and is taken back when
// the title it leaves would not be kept.
int TitleKey(Window* w, Field* f, KeyCode* key) {
    const std::string before = field_text(f);
    const int cursor = field_cursor(f);
    const int handled = ftype_string.key(w, f, key);
    if (ColumnTitleAllowed(field_text(f).c_str())) return handled;
    field_set_text(f, before);
    field_set_cursor(f, cursor);
    field_signal_invalid();
    return 1;
}

// The choice field's and the text field's own functions, called through
// their types, so that the types below are constants of the program's image
// rather than copies made at start-up.
int ChoiceKey(Window* w, Field* f, KeyCode* key) {
    return choice_field.key(w, f, key);
}

void ChoiceLoad(Window* w, Field* f) {
    choice_field.load(w, f);
}

int StringKey(Window* w, Field* f, KeyCode* key) {
    return ftype_string.key(w, f, key);
}

} // namespace

constinit const FieldType prompted_choice = {
    "prompted choice", 0, ChoiceEnter, ChoiceExit, ChoiceKey, ChoiceLoad, StoreFieldRecord};
constinit const FieldType list_text_cell = {"list text cell", 0,       ListTextEnter, ListExit,
                                            StringKey,        nullptr, nullptr};
constinit const FieldType list_title_cell = {"list title cell", 0,       ListTextEnter, ListExit,
                                             TitleKey,          nullptr, nullptr};
constinit const FieldType list_choice_cell = {"list choice cell", 0,       ListChoiceEnter, ListExit,
                                              ChoiceKey,          nullptr, nullptr};
