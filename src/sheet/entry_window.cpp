#include "sheet/entry_window.h"

#include "core/class_record.h"
#include "core/student_table.h"
#include "screen/field_type.h"
#include "screen/key_decoder.h"
#include "screen/keyboard.h"
#include "sheet/adder.h"
#include "sheet/column_dialog.h"
#include "sheet/dialog_list.h"
#include "sheet/score_entry.h"
#include "sheet/sheet_cells.h"
#include "ui/dialog_keys.h"
#include "ui/dialog_look.h"
#include "ui/command_list.h"
#include "ui/messages.h"
#include "ui/session.h"
#include "ui/undo_history.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum { EF_LIST = 0, EF_DONE = 1, EF_CANCEL = 2 };
enum { LF_SCORE = 0, LF_NAME = 1 };
constexpr int kVisibleRows = 14;
constexpr int kPageRows = kVisibleRows - 1;

// One run of the window: the list's user data (its cells' types keep none of
// their own: the calculator cell reads no window memory).
struct EntryRun {
    Session& session;
    int column;
    int type;
    StepRun steps;
};

EntryRun* run_of(Window* list) {
    return static_cast<EntryRun*>(window_user(list));
}

// The score of a row as the list holds it, into the student table; a step of
// the history (and a record of the journal) at once when it changes the
// cell. Only while the run is open: nothing goes in after Cancel.
void store_row(Window* list, int row, const std::string& text, bool adder) {
    EntryRun* run = run_of(list);
    if (!run || !run->steps.open) return;
    ClassData& cls = run->session.cls;
    if (row < 0 || row >= StudentCount(cls)) return;
    char stored[7];
    NormaliseScore(text.c_str(), run->type, stored);
    SetScoreText(cls, row, run->column, stored);
    char name[26];
    GetNameText(cls, row, name, sizeof name);
    CloseRunStep(run->session, run->steps, EntryScoreStepLabel(name, adder));
}

// The score cell's exit: the cursor leaves the cell (another row, or out of
// the list), so its score is accepted. The entry cells are the calculator
// cell and the plain text field with this exit; the rest goes to them.
template <const FieldType& Base> int accept_exit(Window* w, Field* f) {
    if (Base.exit && !Base.exit(w, f)) return 0;
    store_row(w, list_current_row(w), field_text(f), false);
    return 1;
}
template <const FieldType& Base> void base_enter(Window* w, Field* f) {
    if (Base.enter) Base.enter(w, f);
}
template <const FieldType& Base> int base_key(Window* w, Field* f, KeyCode* key) {
    return Base.key ? Base.key(w, f, key) : 0;
}
template <const FieldType& Base> void base_load(Window* w, Field* f) {
    if (Base.load) Base.load(w, f);
}
template <const FieldType& Base> void base_store(Window* w, Field* f) {
    if (Base.store) Base.store(w, f);
}

constexpr FieldType entry_number_cell = {"entry number cell",         7,
                                         base_enter<calculator_cell>, accept_exit<calculator_cell>,
                                         base_key<calculator_cell>,   base_load<calculator_cell>,
                                         base_store<calculator_cell>};
constexpr FieldType entry_letter_cell = {"entry letter cell",
                                         0,
                                         base_enter<ftype_string>,
                                         accept_exit<ftype_string>,
                                         base_key<ftype_string>,
                                         base_load<ftype_string>,
                                         base_store<ftype_string>,
                                         0,
                                         &ftype_button,
                                         &ftype_menu_item};

const ScreenLine kNumericRow[] = {
    {"@p[0,1]@f[ ##### ]", nullptr, &entry_number_cell},
    {"@p[0,7]@fp[ @[19,#] ]", nullptr, &ftype_string},
};
// The letter cell is as wide as the numerical one, so that an adder's sum
// (grey + opens it in letter columns too) fits in it whole.
const ScreenLine kLetterRow[] = {
    {"@p[0,1]@f[ ##### ]", nullptr, &entry_letter_cell},
    {"@p[0,7]@fp[ @[19,#] ]", nullptr, &ftype_string},
};

bool is_blank(const std::string& t) {
    return t.find_first_not_of(' ') == std::string::npos;
}

bool mouse_outside(Window* list, KeyCode key) {
    if (!key_is_mouse(key)) return false;
    int r, c;
    mouse_last_event(&r, &c);
    Window* form = window_parent(list);
    return form && !window_contains(form, r, c);
}

// Opens the adder for the current row; its sum (empty when it could not be
// built) replaces the row's score cell.
void adder_for_row(Window* list) {
    char sum[kSumTextSize] = {};
    AdderIntoBuffer(sum, sizeof sum);
    // The sum whole, right-aligned in the cell: its blanks go first when the
    // cell is narrower than the sum field.
    std::string text(sum);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    const std::size_t width = list_cell(list, list_current_row(list), LF_SCORE).size();
    const std::size_t first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first);
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    const int row = list_current_row(list);
    list_set_cell(list, row, LF_SCORE, text.c_str());
    store_row(list, row, text, true); // the sum is accepted as the adder closes
}

// Down: the next row, or out of the list to the buttons.
void down(Window* list) {
    if (!list_move(list, 1)) list_request(list, KEY_MOVE_DOWN);
}

void page(Window* list, int dir) {
    int row = list_current_row(list);
    int target = row + dir * kPageRows;
    int last = list_row_count(list) - 1;
    if (target < 0) target = 0;
    if (target > last) target = last;
    if (target != row) list_move(list, target - row);
}

// The keys every mode shares. 1 when taken.
int common_keys(Window* list, KeyCode key, bool grey_plus_adds) {
    switch (key) {
    case KEY_UP:
    case KEY_CTRL_UP:
        list_move(list, -1); // on the first row the focus stays
        return 1;
    case KEY_DOWN:
    case KEY_CTRL_DOWN:
        down(list);
        return 1;
    case KEY_ENTER:
        if (!list_move(list, 1)) list_request(list, KEY_MOVE_NEXT);
        return 1;
    case KEY_PGUP:
        page(list, -1);
        return 1;
    case KEY_PGDN:
        page(list, 1);
        return 1;
    case KEY_ESC:
    case KEY_MOVE_FINISH:
        list_request(list, KEY_MOVE_NEXT);
        return 1;
    case KEY_CTRL_ENTER:
        key_push(KEY_CTRL_ENTER);
        list_request(list, KEY_MOVE_NEXT);
        return 1;
    case KEY_TAB:
    case KEY_SHIFT_TAB:
    case KEY_CTRL_LEFT:
    case KEY_CTRL_RIGHT:
    case KEY_MOVE_NEXT:
    case KEY_MOVE_PREV:
        return 1;
    case KEY_MOVE_UP:
    case KEY_MOVE_DOWN:
    case KEY_MOVE_LEAVE:
        list_request(list, key);
        return 1;
    default:
        break;
    }
    if (grey_plus_adds && (key == KEY_GREY_PLUS || key == KEY_ALT_EQUALS)) {
        adder_for_row(list);
        return 1;
    }
    if (mouse_outside(list, key)) {
        list_request(list, KEY_MOVE_NEXT);
        return 1;
    }
    return 0;
}

int manual_keys(Window* list, KeyCode key) {
    return common_keys(list, key, true);
}

int automatic_adder_keys(Window* list, KeyCode key) {
    if (key != KEY_ENTER) return common_keys(list, key, true);
    if (!list_move(list, 1)) {
        list_request(list, KEY_MOVE_NEXT);
        return 1;
    }
    if (is_blank(list_cell(list, list_current_row(list), LF_SCORE)))
        adder_for_row(list);
    else
        down(list);
    return 1;
}

int quick_letter_keys(Window* list, KeyCode key) {
    if (key < 0xF000) {
        char letter = QuickLetterOf(static_cast<unsigned char>(key_char(key)));
        if (letter) {
            key_push(key_for_char(static_cast<unsigned char>(letter)));
            return 1;
        }
    }
    return common_keys(list, key, false);
}

} // namespace

char QuickLetterOf(unsigned char digit) {
    static const char kLetters[] = "ABCDFXABC";
    return digit >= '1' && digit <= '9' ? kLetters[digit - '1'] : 0;
}

std::string EntryScoreStepLabel(const char* name, bool adder) {
    std::string n(name ? name : "", name ? strnlen(name, 25) : 0);
    while (!n.empty() && n.back() == ' ')
        n.pop_back();
    const char* what = adder ? "Adder sum" : "Score";
    return n.empty() ? std::string(what) : std::string(what) + " for " + n;
}

int EntryWindow(Session& session, int column, int type, int aid, const ScoreColumn& settings) {
    ClassData& cls = session.cls;
    bool letter = type == ENTRY_LETTER;
    SpecialKeyFn keys = !aid ? manual_keys : letter ? quick_letter_keys : automatic_adder_keys;
    Window* list = letter
                       ? OpenDialogList(kLetterRow, count_of(kLetterRow), kVisibleRows, 29, keys)
                       : OpenDialogList(kNumericRow, count_of(kNumericRow), kVisibleRows, 29, keys);
    if (!list) return -1;
    const ScreenLine lines[] = {
        {"@p[1,2]@f{enterscore2}b[]", nullptr, nullptr, nullptr, nullptr, window_bound(list)},
        {"@p[17,4]@f{doit_butt}[   Done   ]", nullptr, &ftype_button},
        {"@p[17,20]@f[  Cancel  ]", nullptr, &ftype_button},
    };
    Window* form = form_holding_list(lines, count_of(lines), list,
                                     DialogLook(2, 18, 19, 34, "[ Enter Scores ]"));
    if (!form) {
        ShowMemoryWarning();
        return -1;
    }
    SetButtonColours(form, EF_DONE);
    SetButtonColours(form, EF_CANCEL);
    window_set_special(form, DialogKeys);
    int count = StudentCount(cls);
    for (int i = 0; i < count; ++i) {
        char name[26];
        GetNameText(cls, i, name, sizeof name);
        list_set_cell(list, i, LF_NAME, name);
        list_set_cell(list, i, LF_SCORE, "");
    }
    list_goto(list, 0, LF_SCORE);

    // The column's settings first, as a step of their own, then each score
    // as it is accepted.
    EntryRun run{session, column, type, {}};
    window_set_user(list, &run);
    BeginStepRun(session, run.steps);
    PutColumn(cls, column, settings);
    CloseRunStep(session, run.steps,
                 CommandStepLabel(
                     CodeOf(letter ? Command::EnterLetterScores : Command::EnterNumericalScores)));
    for (;;) {
        form_goto_field(form, EF_LIST);
        window_paint(form);
        if (aid && !letter) key_push(KEY_GREY_PLUS);
        int code = form_run(form);
        if (code != EF_CANCEL + 1) break;
        if (AskYesNo("Cancel Operation?") == 1) {
            // Everything typed is thrown away: the class as before the window.
            DiscardStepRun(session, run.steps, kEntryCancelledLabel);
            window_close(form);
            return 0;
        }
    }
    // Every row once more: what is still being typed, and the rows never
    // visited (six blanks).
    for (int i = 0; i < count && i < list_row_count(list); ++i)
        store_row(list, i, list_cell(list, i, LF_SCORE), false);
    EndStepRun(session, run.steps);
    window_close(form);
    return 1;
}
