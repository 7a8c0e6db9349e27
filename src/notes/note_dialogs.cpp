#include "notes/note_dialogs.h"

#include "core/student_table.h"
#include "core/gradebook_file.h"
#include "core/note_file.h"
#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "screen/screen_table.h"
#include "screen/text_editor_field.h"
#include "screen/window.h"
#include "system/tagged_memory.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"
#include "ui/report_view.h"
#include "ui/text_popup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// ------------------------------------------------------------ text area

// The note text: the editor's keys, and Alt-I for insert mode.
int note_text_key(Window* w, Field* f, KeyCode* key) {
    if (*key == KEY_ALT_I) {
        text_set_insert(f, text_insert_mode(f) ? 0 : 1);
        return 1;
    }
    return text_editor_key(w, f, key);
}

// Entering the text puts the cursor at its end, where the date stamp is.
void note_text_enter(Window*, Field* f) {
    text_move(f, TEXT_FINISH);
}

// The rest is the standard editor's.
constinit const FieldType kNoteTextType = {"note_text",
                                           0,
                                           note_text_enter,
                                           text_editor_exit,
                                           note_text_key,
                                           text_editor_load,
                                           text_editor_store,
                                           FT_TEXT_EDITOR};

// The text area's own keys, before the note text's.
int note_area_keys(Window* w, KeyCode key) {
    switch (key) {
    case KEY_ESC:
    case KEY_MOVE_FINISH:
    case KEY_MOVE_LEAVE:
        form_leave(w, KEY_MOVE_NEXT);
        return 1;
    case KEY_CTRL_ENTER:
        key_push(KEY_ENTER);
        form_leave(w, KEY_MOVE_NEXT);
        return 1;
    case KEY_MOVE_UP:
    case KEY_MOVE_DOWN:
    case KEY_MOVE_NEXT:
    case KEY_MOVE_PREV:
        // The text form has one field: there is nothing to move to inside it.
        form_leave(w, key);
        return 1;
    case KEY_SHIFT_TAB:
        form_leave(w, KEY_MOVE_PREV);
        return 1;
    default:
        break;
    }
    if (key_is_mouse(key)) {
        int r, c;
        mouse_last_event(&r, &c);
        if (!window_contains(w, r, c)) {
            // The click then acts in the dialog.
            if (key == KEY_MOUSE_LEFT) key_push(key);
            form_leave(w, KEY_MOVE_NEXT);
            return 1;
        }
    }
    return 0;
}

// The dialog's own keys: it ends only through its buttons.
int note_dialog_keys(Window* w, KeyCode key) {
    if (key == KEY_ESC || key == KEY_MOVE_LEAVE) {
        SoundBeep(1500, 1);
        return 1;
    }
    if (key_is_mouse(key)) {
        int r, c;
        mouse_last_event(&r, &c);
        if (!window_contains(w, r, c)) return 1;
    }
    return 0;
}

struct NoteDialogShape {
    const ScreenLine* lines;
    int count;
    int row, col, height, width;
    int area_rows, area_cols, wrap;
    int limit;
    int shown_max; // a longer text is cut to shown_max - 1 characters
    bool has_delete;
};

enum { F_NAME = 0, F_BOX = 1, F_ACCEPT = 2, F_CANCEL = 3, F_DELETE = 4 };

// Runs one of the dialogs on the text. The exit code of the run (0 when it
// could not be built), and the edited text.
int run_note_dialog(const NoteDialogShape& shape, char* name, std::string* text, bool ask_delete) {
    const ScreenLine area_lines[] = {{"@p[0,0]@fd2[]", nullptr, &kNoteTextType}};
    WindowLook area_look = DialogLook(0, 0, shape.area_rows, shape.area_cols);
    area_look.shadow = false;
    Window* area = form_from_lines(area_lines, 1, area_look);
    TextClipboard* clipboard = clipboard_create();
    if (!area || !clipboard) {
        if (area) window_close(area);
        clipboard_release(clipboard);
        ShowMemoryWarning();
        return -1;
    }
    window_set_special(area, note_area_keys);
    Field* editor = form_get_field(area, 0);
    text_set_limit(editor, shape.limit);
    text_set_line_width(editor, shape.wrap, 1);
    text_set_clipboard(editor, clipboard);
    text_set_insert(editor, 1);
    if (static_cast<int>(text->size()) > shape.shown_max)
        text->resize(static_cast<std::size_t>(shape.shown_max - 1));
    text_load(editor, text->data(), static_cast<int>(text->size()));

    // The box field binds the text area into the dialog.
    std::vector<ScreenLine> lines(shape.lines, shape.lines + shape.count);
    lines[F_NAME].variable = name;
    lines[F_BOX].bound = window_bound(area);
    Window* dlg = form_from_lines(lines.data(), static_cast<int>(lines.size()),
                                  DialogLook(shape.row, shape.col, shape.height, shape.width));
    if (!dlg) {
        window_close(area);
        clipboard_release(clipboard);
        ShowMemoryWarning();
        return -1;
    }
    for (int b = F_ACCEPT; b < static_cast<int>(lines.size()); ++b)
        field_set_colours(dlg, b, ColourTable[CR_BUTTON], ColourTable[CR_BUTTON_CURRENT]);
    window_set_special(dlg, note_dialog_keys);
    form_goto_field(dlg, F_BOX);
    window_paint(dlg);
    int code;
    for (;;) {
        code = form_run(dlg);
        if (!(ask_delete && code == F_DELETE + 1)) break;
        if (AskYesNo("Delete note?") == 1) break;
        form_goto_field(dlg, F_BOX);
    }
    *text = text_save(editor);
    window_close(dlg);
    window_close(area);
    clipboard_release(clipboard);
    return code;
}

const ScreenLine kStudentDialog[] = {
    {"@p[0,0] Name:@p[0,7]@fp[@[25,#]]", nullptr, &ftype_string},
    {"@p[1,0]@fb[]"},
    {"@p[12, 5]@f[  Accept  ]", nullptr, &ftype_button},
    {"@p[12,20]@f[  Cancel  ]", nullptr, &ftype_button},
    {"@p[12,35]@f[  Delete  ]", nullptr, &ftype_button},
};

const ScreenLine kClassDialog[] = {
    {"@p[0,0] Class Note:@p[0,80]@fp[#]", nullptr, &ftype_string},
    {"@p[1,0]@fb[]"},
    {"@p[15,12]@f[  Accept  ]", nullptr, &ftype_button},
    {"@p[15,33]@f[  Cancel  ]", nullptr, &ftype_button},
};

constinit const NoteDialogShape kStudentShape = {
    kStudentDialog,        count_of(kStudentDialog), 4,   14, 13, 50, 9, 48, 46,
    kStudentNoteEditLimit, kStudentNoteBuffer,       true};
constinit const NoteDialogShape kClassShape = {
    kClassDialog,     count_of(kClassDialog), 3,    9, 16, 60, 12, 58, 56,
    kClassNoteBuffer, kClassNoteBuffer,       false};

std::string trimmed(const char* s) {
    std::string t(s);
    std::size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    std::size_t b = t.find_last_not_of(' ');
    return t.substr(a, b - a + 1);
}

// The row a note command acts on: its argument, given by the student data
// box, or the row under the view's cursor.
int command_row(const Session& s) {
    if (s.argument.row >= 0) return s.argument.row;
    int row = 0;
    CurrentStudentRow(s, &row);
    return row;
}

// The note file operations with their messages shown and their questions
// asked on the screen.
int EnsureNoteFileShown(ClassData& cls, GradebookFile* file) {
    ScreenReport report;
    int r = EnsureNoteFile(cls, file, &report);
    if (r == kAnswerNeeded)
        r = ShowReportAndAsk(&report) ? EnsureNoteFile(cls, file, &report, Answer::yes) : 0;
    ShowReport(&report);
    return r;
}

int ReadNoteShown(GradebookFile* file, int slot, char* buffer, int limit) {
    ScreenReport report;
    const int r = ReadNote(file, slot, buffer, limit, &report);
    ShowReport(&report);
    return r;
}

// WriteNote; when its save of the gradebook stops at "File changed: replace
// it?", a yes saves again over the file. The note counts written either way.
int WriteNoteShown(ClassData& cls, GradebookFile* file, int slot, const char* tag, const char* text,
                   int size) {
    ScreenReport report;
    int r = WriteNote(cls, file, slot, tag, text, size, &report);
    if (r == kAnswerNeeded) {
        if (ShowReportAndAsk(&report)) SaveGradebook(cls, file, &report, Answer::yes);
        r = 1;
    }
    ShowReport(&report);
    return r;
}

// WriteNewStudentNote, its questions asked as WriteNoteShown asks them.
int WriteNewNoteShown(ClassData& cls, GradebookFile* file, int row, const char* tag,
                      const char* text, int size) {
    ScreenReport report;
    int r = WriteNewStudentNote(cls, file, row, tag, text, size, &report);
    if (r == kAnswerNeeded) {
        if (ShowReportAndAsk(&report)) SaveGradebook(cls, file, &report, Answer::yes);
        r = 1;
    }
    ShowReport(&report);
    return r;
}

int DeleteNoteShown(GradebookFile* file, int slot) {
    ScreenReport report;
    const int r = DeleteNote(file, slot, &report);
    ShowReport(&report);
    return r;
}

} // namespace

int RunStudentNoteDialog(const char* name, char* buffer, int size) {
    char shown[26] = {};
    std::snprintf(shown, sizeof shown, "%s", name ? name : "");
    std::string text(buffer);
    int code = run_note_dialog(kStudentShape, shown, &text, true);
    if (code < 0) return -1;
    if (code == F_ACCEPT + 1) {
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text.c_str());
        return NOTE_ACCEPT;
    }
    return code == F_DELETE + 1 ? NOTE_DELETE : NOTE_CANCEL;
}

int RunClassNoteDialog(char* buffer, int size) {
    char placeholder[2] = " ";
    std::string text(buffer);
    int code = run_note_dialog(kClassShape, placeholder, &text, false);
    if (code < 0) return -1;
    if (code != F_ACCEPT + 1) return NOTE_CANCEL;
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text.c_str());
    return NOTE_ACCEPT;
}

int EditStudentNote(Session& s, int row) {
    GradebookFile* file = &s.gradebook;
    if (EnsureNoteFileShown(s.cls, file) != 1) return 0;
    char* buffer = static_cast<char*>(tagged_alloc(TAG_NOTE_BUFFER_1, kStudentNoteBuffer));
    if (!buffer) {
        ShowMemoryWarning();
        return -1;
    }
    int old_slot = 0;
    GetNoteSlot(s.cls, row, &old_slot);
    char name[26] = {};
    GetNameText(s.cls, row, name, 25);
    char tag[kNoteTagSize];
    MakeNoteTag(name, tag);
    int slot = old_slot;
    if (slot != 0)
        ReadNoteShown(file, slot, buffer, kStudentNoteReadLimit);
    else
        FreeNoteSlot(s.cls, &s.gradebook, &slot);
    AppendDateStamp(buffer, kStudentNoteBuffer);
    int result = RunStudentNoteDialog(name, buffer, kStudentNoteBuffer);
    if (result == NOTE_ACCEPT && old_slot == 0 && slot != 0) {
        // A first note: its slot is chosen again under the note file's lock.
        WriteNewNoteShown(s.cls, file, row, tag, buffer, kStudentNoteReadLimit);
    } else if (result == NOTE_ACCEPT && slot != 0) {
        // The slot goes into the record before WriteNote saves the gradebook,
        // so that the saved file links the student to the note; a failed
        // write gives the student back the slot it had.
        SetNoteSlot(s.cls, row, slot);
        if (WriteNoteShown(s.cls, file, slot, tag, buffer, kStudentNoteReadLimit) != 1)
            SetNoteSlot(s.cls, row, old_slot);
    } else if (result == NOTE_ACCEPT) {
        ShowMessage("Note NOT saved");
    } else if (result == NOTE_DELETE) {
        if (old_slot == 0 || DeleteNoteShown(file, old_slot) == 1) SetNoteSlot(s.cls, row, 0);
    }
    tagged_free(TAG_NOTE_BUFFER_1, buffer);
    // Shown at once: the data box goes on over the view.
    RefillView(s);
    return result < 0 ? -1 : 1;
}

int DeleteStudentNote(Session& s, int row) {
    // The note outlives the student until the deletion is saved (the save
    // deletes it): quitting without saving, or undoing the deletion, keeps
    // it, and the row keeps its slot.
    (void)s;
    (void)row;
    return 1;
}

int EditClassNote(Session& s) {
    GradebookFile* file = &s.gradebook;
    if (EnsureNoteFileShown(s.cls, file) != 1) return 0;
    char* buffer = static_cast<char*>(tagged_alloc(TAG_NOTE_BUFFER_2, kClassNoteBuffer + 16));
    if (!buffer) {
        ShowMemoryWarning();
        return -1;
    }
    ReadNoteShown(file, 0, buffer, kClassNoteBuffer - 1);
    AppendDateStamp(buffer, kClassNoteBuffer + 16);
    int result = RunClassNoteDialog(buffer, kClassNoteBuffer + 16);
    if (result == NOTE_ACCEPT) WriteNoteShown(s.cls, file, 0, " ", buffer, kClassNoteBuffer);
    tagged_free(TAG_NOTE_BUFFER_2, buffer);
    return result < 0 ? -1 : 1;
}

int ViewStudentNote(Session& s, int row) {
    char name[26] = {};
    GetNameText(s.cls, row, name, 25);
    std::string title = "[ ";
    title.append(trimmed(name));
    title.append(" ]");
    int slot = 0;
    GetNoteSlot(s.cls, row, &slot);
    if (slot == 0) {
        StatusMessage("No note available.", STATUS_ALERT);
        return 0;
    }
    char* buffer = static_cast<char*>(tagged_alloc(TAG_NOTE_BUFFER_3, kStudentNoteBuffer));
    if (!buffer) {
        ShowMemoryWarning();
        return -1;
    }
    int result = 1;
    if (ReadNoteShown(&s.gradebook, slot, buffer, kStudentNoteBuffer - 1) == 1) {
        ShowTextPopup(buffer, 11, 50, title.c_str());
    } else {
        StatusMessage("Error: can't load note.", STATUS_ALERT);
        result = 0;
    }
    tagged_free(TAG_NOTE_BUFFER_3, buffer);
    return result;
}

int ViewClassNote(Session& s) {
    char* buffer = static_cast<char*>(tagged_alloc(TAG_NOTE_BUFFER_3, kClassNoteBuffer));
    if (!buffer) {
        ShowMemoryWarning();
        return -1;
    }
    int result = 1;
    if (ReadNoteShown(&s.gradebook, 0, buffer, kClassNoteBuffer - 1) == 1) {
        ShowTextPopup(buffer, 14, 60, "[ Class Note ]");
    } else {
        StatusMessage("Error: can't load class note.", STATUS_ALERT);
        result = 0;
    }
    tagged_free(TAG_NOTE_BUFFER_3, buffer);
    return result;
}

int EditCurrentStudentNote(Session& s) {
    return EditStudentNote(s, command_row(s));
}
int ViewCurrentStudentNote(Session& s) {
    return ViewStudentNote(s, command_row(s));
}
int ViewClassNoteCommand(Session& s) {
    return ViewClassNote(s);
}
int DeleteStudentNoteCommand(Session& s) {
    return DeleteStudentNote(s, command_row(s));
}
