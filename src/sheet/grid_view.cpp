#include "sheet/grid_view.h"

#include "core/class_data.h"
#include "screen/field_type.h"
#include "screen/key_decoder.h"
#include "screen/keyboard.h"
#include "screen/list.h"
#include "screen/screen_table.h"
#include "screen/window.h"
#include "ui/colour_table.h"
#include "ui/command_list.h"
#include "ui/messages.h"
#include "ui/undo_history.h"
#include "sheet/sheet_cells.h"
#include "sheet/student_data_box.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned char kRowMarker = 16;

const ScreenLine kSpreadsheetRow[] = {
    {"@p[0,0]@f{FLD_line_num}p[####]", nullptr, &ftype_string},
    {"@p[0,5]@f{FLD_aver}p[######]", nullptr, &ftype_string},
    {"@p[0,12]@f{FLD_grade}[##]", nullptr, &grade_cell},
    {"@p[0,14]@f{FLD_row_arrow}p[#]", nullptr, &ftype_char},
    {"@p[0,15]@f{FLD_note_flag}p[#]", nullptr, &ftype_char},
    {"@p[0,16]@f{FLD_name}w16[@[25,#]]", nullptr, &text_cell},
    {"@p[0,33]@f{FLD_sec}[##]", nullptr, &text_cell},
    {"@p[0,36]@f{FLD_test_1}[######]", nullptr, &score_cell},
    {"@p[0,43]@f{FLD_test_2}[######]", nullptr, &score_cell},
    {"@p[0,50]@f{FLD_test_3}[######]", nullptr, &score_cell},
    {"@p[0,57]@f{FLD_test_4}[######]", nullptr, &score_cell},
    {"@p[0,64]@f{FLD_test_5}[######]", nullptr, &score_cell},
    {"@p[0,71]@f{FLD_test_6}[######]", nullptr, &score_cell},
};

const ScreenLine kRosterRow[] = {
    {"@p[0,1]@f{FLD_name}w20[ @[25,#]]", nullptr, &text_cell},
    {"@p[0,23]@f{FLD_sec}[##]", nullptr, &text_cell},
};

int grid_key_handler(Window* w, KeyCode key);

bool spreadsheet(const GridState& grid) {
    return grid.current_layout == LAYOUT_SPREADSHEET;
}
bool spreadsheet(const Session& s) {
    return spreadsheet(s.view.grid);
}

int score_column_of_field(const GridState& grid, int j) {
    return (grid.first_score_column + j) % 24;
}

// The Session of the view's window (its cells' memory holds it).
Session& session_of(Window* w) {
    return *static_cast<CellMemory*>(window_user(w))->session;
}

void move_marker(Session& s, Window* w, int new_row) {
    GridView& g = s.view.view;
    if (!spreadsheet(s) || !w) return;
    const char blank[2] = {' ', 0};
    const char mark[2] = {static_cast<char>(kRowMarker), 0};
    if (g.marked_row >= 0 && g.marked_row < list_row_count(w) && g.marked_row != new_row)
        list_set_cell(w, g.marked_row, GF_ROW_ARROW, blank);
    if (new_row >= 0 && new_row < list_row_count(w)) list_set_cell(w, new_row, GF_ROW_ARROW, mark);
    g.marked_row = new_row;
}

void on_row_change(Window* w, int, int new_row) {
    move_marker(session_of(w), w, new_row);
}

// The record field a view cell shows: its bytes and size, or null for a cell
// the view only shows (the row number, the marker, the note flag).
char* record_field(const GridState& grid, StudentRecord& r, int field, int* size) {
    auto at = [&](char* bytes, std::size_t n) {
        *size = static_cast<int>(n);
        return bytes;
    };
    if (spreadsheet(grid)) {
        switch (field) {
        case GF_AVER:
            return at(r.average, sizeof r.average);
        case GF_GRADE:
            return at(r.grade, sizeof r.grade);
        case GF_SEC:
            return at(r.section, sizeof r.section);
        case GF_NAME:
            return grid.show_names ? at(r.name, sizeof r.name) : at(r.id, sizeof r.id);
        default:
            if (field >= GF_TEST_1 && field <= GF_TEST_6)
                return at(r.scores[score_column_of_field(grid, field - GF_TEST_1)],
                          sizeof r.scores[0]);
            return nullptr;
        }
    }
    if (field == RF_NAME) return grid.show_names ? at(r.name, sizeof r.name) : at(r.id, sizeof r.id);
    if (field == RF_SEC) return at(r.section, sizeof r.section);
    return nullptr;
}

// The length of a text up to its first NUL (at most n), without the blanks
// after it: what the teacher sees of it.
std::size_t seen_length(const char* text, std::size_t n) {
    if (const void* nul = std::memchr(text, '\0', n))
        n = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    while (n > 0 && text[n - 1] == ' ')
        --n;
    return n;
}

// A text into a record field of size bytes as the view's store puts it: up to
// size - 1 characters and the first NUL. False, the field left alone, when
// what it shows would not change (the view only pads its cells with blanks).
bool put_text(char* dest, int size, const char* text, std::size_t length) {
    const std::size_t room = static_cast<std::size_t>(size - 1);
    std::size_t n = length < room ? length : room;
    if (const void* nul = std::memchr(text, '\0', n))
        n = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    const std::size_t seen = seen_length(text, n);
    if (seen_length(dest, room) == seen && std::memcmp(dest, text, seen) == 0) return false;
    std::memcpy(dest, text, n);
    dest[n] = '\0';
    return true;
}

// The cursor leaves a cell of the view: the cell goes into the class and is
// one step of the undo history (and so of the change journal) before the
// screen shows the move. A cell left unchanged is no step.
void on_cell_left(Window* w, Field* f) {
    Session& s = session_of(w);
    GridView& g = s.view.view;
    if (w != g.window || g.filling) return;
    const int row = list_current_row(w);
    if (row < 0 || row >= StudentCount(s.cls)) return;
    StudentRecord r;
    GetRecord(s.cls, row, &r);
    int size = 0;
    char* dest = record_field(s.view.grid, r, list_current_field(w), &size);
    const std::string& text = field_text(f);
    if (!dest || !put_text(dest, size, text.data(), text.size())) return;
    PutRecord(s.cls, row, r);
    CloseCellSteps(s);
}

int build_window(Session& s) {
    GridView& g = s.view.view;
    bool sheet = spreadsheet(s);
    Layout* rl = sheet ? layout_from_lines(kSpreadsheetRow, count_of(kSpreadsheetRow))
                       : layout_from_lines(kRosterRow, count_of(kRosterRow));
    if (!rl) {
        ShowMemoryWarning();
        return -1;
    }
    Window* w = list_open(rl, sheet ? 21 : 18, grid_key_handler);
    if (!w) {
        layout_free(rl);
        ShowMemoryWarning();
        return -1;
    }
    WindowLook look;
    look.row = sheet ? 1 : 2;
    look.col = sheet ? 0 : 5;
    look.height = sheet ? 21 : 18;
    look.width = sheet ? 78 : 26;
    look.border = true;
    look.shadow = !sheet && ColourTable[CR_SHADOW_WANTED] != 0;
    look.shadow_attr = ColourTable[CR_SHADOW];
    look.field = ColourTable[CR_VIEW_FIELD];
    look.window = ColourTable[CR_VIEW_WINDOW];
    look.current = ColourTable[CR_VIEW_CURRENT];
    look.border_colour = ColourTable[CR_VIEW_BORDER];
    window_apply_look(w, look);
    list_set_row_hook(w, on_row_change);
    // The cursor starts on the name column, once the list has its rows.
    g.start_on_name = true;
    g.cells.cls = &s.cls;
    g.cells.session = &s;
    g.cells.cell_left = on_cell_left;
    g.filling = false;
    window_set_user(w, &g.cells);
    g.window = w;
    g.marked_row = -1;
    return 1;
}

void set_header(Session& s) {
    GridView& g = s.view.view;
    GridState& grid = s.view.grid;
    if (!g.window || !spreadsheet(grid)) return;
    FormatGridHeader(grid, grid.header, sizeof grid.header);
    border_message_cp437(g.window, BORDER_TITLE, grid.header);
}

void write_row_numbers(Session& s) {
    Window* w = s.view.view.window;
    if (!w || !spreadsheet(s)) return;
    char buf[16];
    for (int i = 0; i < list_row_count(w); ++i) {
        const int n = i + 1;
        if (n < 1000) { // "%3d)" without the C library: every refill writes them
            buf[0] = n >= 100 ? static_cast<char>('0' + n / 100) : ' ';
            buf[1] = n >= 10 ? static_cast<char>('0' + n / 10 % 10) : ' ';
            buf[2] = static_cast<char>('0' + n % 10);
            buf[3] = ')';
            buf[4] = '\0';
        } else {
            std::snprintf(buf, sizeof buf, "%3d)", n);
        }
        list_set_cell(w, i, GF_LINE_NUM, buf);
    }
}

// Up or down by one row, or five when the key is held (more keys waiting).
void move_rows(Window* w, int dir) {
    if (form_move_dir(w, dir < 0 ? DIR_UP : DIR_DOWN)) return;
    if (key_wait(0)) {
        key_flush();
        if (!list_move(w, 5 * dir)) key_flush();
        return;
    }
    list_move(w, dir);
}

void page_rows(Session& s, Window* w, int dir) {
    int step = (spreadsheet(s) ? 21 : 18) - 1;
    int row = list_current_row(w);
    int target = row + dir * step;
    int last = list_row_count(w) - 1;
    if (target < 0) target = 0;
    if (target > last) target = last;
    if (target != row) list_move(w, target - row);
}

void command(Session& s, Window* w, int code) {
    s.pending_command = code;
    form_exit(w, 0);
}

// The student data box for the student under the cursor, the view stored
// into the table first; Save & Quit when the box left the quit flag set.
void open_data_box(Session& s, Window* w) {
    int row = 0;
    CurrentStudentRow(s, &row);
    StoreGrid(s);
    OpenStudentDataBox(s, row);
    if (s.quit) command(s, w, CodeOf(Command::SaveAndQuit));
}

// The command keys of the sheet (the list of commands, ui/commands.def). 1
// when the key was one: a key of the other layout only does nothing here.
int command_key(Session& s, Window* w, KeyCode key) {
    unsigned shift = key_shift_state();
    KeyState state;
    state.spreadsheet = spreadsheet(s);
    state.shifted = (shift & (SHIFT_LEFT | SHIFT_RIGHT | SHIFT_CTRL)) != 0;
    const KeyMatch m = FindKey(KeyContext::Sheet, key, state);
    if (!m.bound) return 0;
    if (!m.info) return 1;
    if (m.binding->opens) key_push(key_for_char(static_cast<unsigned char>(m.binding->opens)));
    if (m.info->command == Command::StudentData)
        open_data_box(s, w);
    else
        command(s, w, CodeOf(m.info->command));
    return 1;
}

int grid_key_handler(Window* w, KeyCode key) {
    Session& s = session_of(w);
    // The grade cell carries the last grade down after Enter, not after Down.
    NoteSheetKey(s.view.view.cells, key);
    if (spreadsheet(s) && key == KEY_ENTER) key = KEY_DOWN;
    if (command_key(s, w, key)) return 1;
    if (key == KEY_ENTER) {
        open_data_box(s, w);
        return 1;
    }
    if (key == KEY_MOUSE_LEFT) {
        // A click on the menu bar: the bar is opened and takes the click
        // itself (a title opens its pull-down, a scroll button runs).
        int row, col;
        mouse_last_event(&row, &col);
        if (row == 0) {
            key_push(KEY_MOUSE_LEFT);
            command(s, w, CodeOf(Command::MenuBar));
            return 1;
        }
        if (list_click(w)) open_data_box(s, w);
        return 1;
    }
    switch (key) {
    case KEY_UP:
    case KEY_CTRL_UP:
        move_rows(w, -1);
        return 1;
    case KEY_DOWN:
    case KEY_CTRL_DOWN:
        move_rows(w, 1);
        return 1;
    case KEY_PGUP:
        page_rows(s, w, -1);
        return 1;
    case KEY_PGDN:
        page_rows(s, w, 1);
        return 1;
    case KEY_TAB:
    case KEY_CTRL_RIGHT:
        form_move_dir(w, DIR_RIGHT);
        return 1;
    case KEY_SHIFT_TAB:
    case KEY_CTRL_LEFT:
        form_move_dir(w, DIR_LEFT);
        return 1;
    default:
        return 0;
    }
}

} // namespace

void FormatGridHeader(const GridState& grid, char* out, int size) {
    int c[6];
    for (int j = 0; j < 6; ++j)
        c[j] = score_column_of_field(grid, j) + 1;
    std::snprintf(out, static_cast<std::size_t>(size),
                  "       Ave  Gr *Name/ID          Sn    %2d     %2d     %2d     %2d     %2d     "
                  "%2d   ",
                  c[0], c[1], c[2], c[3], c[4], c[5]);
}

int OpenGridView(Session& s) {
    s.view.grid.current_layout = s.cls.record().default_layout;
    return build_window(s);
}

void CloseGridView(Session& s) {
    GridView& g = s.view.view;
    window_close(g.window);
    g.window = nullptr;
    g.marked_row = -1;
}

int ChangeLayout(Session& session) {
    CloseGridView(session);
    GridState& s = session.view.grid;
    s.current_layout = s.current_layout == LAYOUT_SPREADSHEET ? LAYOUT_ROSTER : LAYOUT_SPREADSHEET;
    if (build_window(session) != 1) return -1;
    set_header(session);
    return 1;
}

namespace {

int fill_grid(Session& session);

} // namespace

// The cell being edited is given the table's text by the fill: it is not
// put back into the class on the way.
int FillGrid(Session& session) {
    GridView& g = session.view.view;
    const bool was = g.filling;
    g.filling = true;
    const int r = fill_grid(session);
    g.filling = was;
    return r;
}

namespace {

int fill_grid(Session& session) {
    GridView& g = session.view.view;
    Window* w = g.window;
    if (!w) return -1;
    int count = StudentCount(session.cls);
    if (count < 1) return -1;
    int rows = list_row_count(w);
    if (rows > count) {
        list_delete_rows(w, 0, rows - count);
        key_push(KEY_HOME);
        if (g.marked_row >= count) g.marked_row = -1;
        // Back to the first row, in the same column.
        list_goto(w, 0, list_current_field(w));
    }
    const GridState& s = session.view.grid;
    StudentRecord r;
    for (int i = 0; i < count; ++i) {
        GetRecord(session.cls, i, &r);
        const char* who = s.show_names ? r.name : r.id;
        if (spreadsheet(s)) {
            list_set_cell(w, i, GF_AVER, r.average);
            list_set_cell(w, i, GF_GRADE, r.grade);
            list_set_cell(w, i, GF_SEC, r.section);
            list_set_cell(w, i, GF_NOTE_FLAG, r.note_slot ? "*" : " ");
            list_set_cell(w, i, GF_NAME, who);
            for (int j = 0; j < 6; ++j)
                list_set_cell(w, i, GF_TEST_1 + j, r.scores[score_column_of_field(s, j)]);
        } else {
            list_set_cell(w, i, RF_NAME, who);
            list_set_cell(w, i, RF_SEC, r.section);
        }
    }
    write_row_numbers(session);
    if (g.start_on_name) {
        g.start_on_name = false;
        list_goto(w, 0, spreadsheet(s) ? static_cast<int>(GF_NAME) : static_cast<int>(RF_NAME));
    }
    move_marker(session, w, list_current_row(w));
    window_paint(w);
    return 1;
}

// A view cell back into a record field of width places, trailing blanks kept
// as the view holds them.
void copy_back(Window* w, int row, int field, char* dest, int width) {
    char text[64];
    list_get_cell(w, row, field, text, width < 64 ? width : 64);
    std::memcpy(dest, text, std::strlen(text) + 1); // up to the first NUL, as a text
}

} // namespace

int StoreGrid(Session& session) {
    Window* w = session.view.view.window;
    ++session.view.stores;
    if (w) {
        // The whole view is stored below: the cell finished here is no step
        // of its own.
        GridView& g = session.view.view;
        const bool was = g.filling;
        g.filling = true;
        form_finish_field(w);
        g.filling = was;
        ++session.view.finishes;
    }
    int count = StudentCount(session.cls);
    if (count < 0) return 0;
    if (!w) return 1;
    const GridState& s = session.view.grid;
    StudentRecord r;
    const int fields = spreadsheet(s) ? GF_TEST_6 + 1 : RF_SEC + 1;
    for (int i = 0; i < count && i < list_row_count(w); ++i) {
        GetRecord(session.cls, i, &r);
        for (int field = 0; field < fields; ++field) {
            int size = 0;
            if (char* dest = record_field(s, r, field, &size))
                copy_back(w, i, field, dest, size);
        }
        PutRecord(session.cls, i, r);
    }
    return 1;
}

int EditGrid(Session& session) {
    Window* w = session.view.view.window;
    if (!w) return 0;
    set_header(session);
    write_row_numbers(session);
    window_paint(w);
    form_run(w);
    return session.quit ? 0 : 1;
}

// The dispatcher stored the view before; the view is refilled here, before
// the cursor is moved in it.
int ScrollScoreColumns(Session& session, int delta) {
    if (!spreadsheet(session)) return 0;
    Window* w = session.view.view.window;
    GridState& s = session.view.grid;
    int add = delta == -6 ? 18 : delta == -1 ? 23 : delta;
    s.first_score_column = static_cast<short>((s.first_score_column + add) % 24);
    FillGrid(session);
    set_header(session);
    if (!w) return 0;
    int field = form_current_field(w);
    int row = list_current_row(w);
    bool in_score = field >= GF_TEST_1 && field <= GF_TEST_6;
    if (in_score) {
        if (delta == 6 || delta == -6)
            list_goto(w, row, GF_TEST_1);
        else if (delta == 1 && field > GF_TEST_1)
            list_goto(w, row, field - 1);
        else if (delta == -1 && field < GF_TEST_6)
            list_goto(w, row, field + 1);
    }
    window_paint(w);
    return 0;
}

int ExchangeNameId(Session& session) {
    GridState& s = session.view.grid;
    s.show_names = s.show_names ? 0 : 1;
    return 1;
}

int CurrentScoreColumn(const Session& session, int* column) {
    Window* w = session.view.view.window;
    if (!spreadsheet(session)) return 0;
    if (!w) return -1;
    int field = form_current_field(w);
    if (field < GF_TEST_1 || field > GF_TEST_6) return -1;
    *column = score_column_of_field(session.view.grid, field - GF_TEST_1);
    return 1;
}
