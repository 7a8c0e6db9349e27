/*
 * Runs a full-screen editor on one text file, as a loop around a form with a single text field.
 * Keys and mouse choices mostly end the form's run with a command's code, which run_command
 * carries out before the form is run again, until a command sets done. EditorState lives on
 * EditTextFile's stack and is reached by the key and mouse functions through the window's user
 * data. The search and replacement texts belong to the Session and outlive the editor. The status
 * line and the idle hook are taken over at the start and given back at the end.
 */
#include "notes/text_file_editor.h"

#include "core/file_names.h"
#include "notes/editor_commands.h"
#include "notes/text_editor_menus.h"
#include "core/text_file_bytes.h"
#include "screen/display.h"
#include "screen/field_type.h"
#include "screen/key_decoder.h"
#include "screen/keyboard.h"
#include "screen/screen_table.h"
#include "screen/text_editor_field.h"
#include "screen/window.h"
#include "system/file_system.h"
#include "system/tagged_memory.h"
#include "system/text_helpers.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"
#include "ui/command_list.h"
#include "ui/status_line.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The first size refused, in bytes on disk: 40959 passes and 40960 does not. Reading and saving
// use the same bound, so a file the editor wrote can be opened again.
constexpr long kTooBig = 40960;
// The field's limit lies 7936 above kTooBig, so a text can grow in the editor past what save_file
// accepts; the size is therefore checked again there.
constexpr int kEditorLimit = 48896;
// The free memory asked for before the reserve of kTooBig bytes is taken.
constexpr std::size_t kFreeNeeded = 65536;
constexpr int kWrapWidth = 76;
constexpr int kNoWrapWidth = 32000;

// One run of the editor: the editor window's user data, through which its
// field type and special-key function reach it.
struct EditorState {
    Session* session = nullptr;
    std::string path;
    Window* window = nullptr;
    Field* field = nullptr;
    EditorMenus menus;
    TextClipboard* clipboard = nullptr;
    // Set by a successful Save & quit or a confirmed Exit; the loop in EditTextFile looks at it
    // after each command.
    bool done = false;
    bool wrap = false;
    TextFileBytes file; // the file as it was read or last saved
};

// Works only once EditTextFile has put its state into the window, which it does before the first
// form_run.
EditorState& editor_of(Window* w) {
    return *static_cast<EditorState*>(window_user(w));
}

void refused() {
    SoundBeep(1500, 1);
}

// The editor's keys (its list of commands, notes/editor_commands.def): the
// menu bar, opened on a title's hot letter where the key names one, or a
// command, which ends the run with its code.
int editor_key(Window* w, Field* f, KeyCode* key) {
    // The lookup is told whether a block is being marked, so the same key can match differently
    // with a block on. A key without a match goes to the standard editor.
    const EditorKeyMatch m = FindEditorKey(*key, text_marking(f) != BLOCK_NONE);
    if (!m.info) return text_editor_key(w, f, key);
    if (m.info->command == EditorCommand::MenuBar) {
        // Pushed before the bar runs, so that the bar reads the letter as its first key and goes
        // to that title.
        if (m.key->opens) key_push(key_for_char(static_cast<unsigned char>(m.key->opens)));
        // A bar left without a choice gives 0, and the form then simply goes on running.
        if (int code = RunEditorBar(&editor_of(w).menus)) form_exit(w, code);
        return 1;
    }
    form_exit(w, CodeOf(m.info->command));
    return 1;
}

// The rest is the standard editor's, called through its type, so that the
// editor's type is a constant of the program's image rather than a copy made
// at start-up.
void editor_enter(Window* w, Field* f) {
    ftype_text_editor.enter(w, f);
}

// Only the key function differs in effect from the standard editor: enter passes straight on, and
// exit, load and store are the standard functions themselves.
constinit const FieldType kEditorType = {"text_file",
                                         0,
                                         editor_enter,
                                         text_editor_exit,
                                         editor_key,
                                         text_editor_load,
                                         text_editor_store,
                                         FT_TEXT_EDITOR};

// The mouse: the second button's pop-up, and the block pop-up after a drag.
int editor_mouse(Window* w, KeyCode k) {
    if (k == KEY_MOUSE_RIGHT) {
        if (int code = RunEditorMouseMenu(&editor_of(w).menus)) form_exit(w, code);
        return 1;
    }
    if (k == KEY_MOUSE_RELEASE) {
        Field* f = editor_of(w).field;
        // A release without a marked block is an ordinary click and opens nothing.
        if (text_marking(f) != BLOCK_NONE) {
            int code = RunEditorBlockMenu(&editor_of(w).menus);
            // Cut and Copy are done here on the spot, so the form's run is not ended for them.
            if (code == CodeOf(EditorCommand::Cut))
                text_cut(f);
            else if (code == CodeOf(EditorCommand::Copy))
                text_copy(f);
            // The mark comes off whatever was chosen, also when the pop-up was left without a
            // choice.
            text_mark(f, BLOCK_NONE);
        }
        return 1;
    }
    return 0;
}

void show_flags(EditorState& e) {
    SetStatusFlag(1, text_insert_mode(e.field) ? 'I' : 'O');
    SetStatusFlag(2, e.wrap ? 'W' : ' ');
    RefreshStatusLine(0);
}

// Writes the text in the bytes it came from where it was left alone; never
// a file too big for the editor to open again.
int save_file(EditorState& e) {
    std::string bytes;
    // The bytes are built completely before the disk is touched, so a text that cannot be turned
    // back into bytes leaves the file as it was.
    if (TextFileBytesFor(e.file, text_save(e.field), &bytes) != TextWrite::ok) {
        ShowMessage("Copied \xB1 could be one of several. File NOT saved.");
        return -1;
    }
    // Measures the bytes to be written and not the text in the field: a character of one byte
    // inside can take two or three in UTF-8.
    if (static_cast<long>(bytes.size()) >= kTooBig) {
        ShowMessage("The text is too big to open again. File NOT saved.");
        return -1;
    }
    if (sys_replace_file(e.path.c_str(), bytes.data(), bytes.size()) != 1) {
        ShowMessage("Disk error: file NOT saved");
        return -1;
    }
    // The bytes just written become the base for the next save, which matches the text against
    // them. This happens only after the write succeeded; after a failure the old base still
    // describes the file on disk.
    e.file = ReadTextFileBytes(bytes);
    return 1;
}

// Enter on the last field, or Esc, ends the prompt with its texts kept.
int prompt_keys(Window* w, KeyCode k) {
    if (k == KEY_ESC || k == KEY_MOVE_LEAVE) {
        form_exit(w, 0);
        return 1;
    }
    // With the search line alone, the first Enter ends the prompt. With two lines, Enter on the
    // search line is left to the form, and only Enter on the replacement line ends it.
    if ((k == KEY_ENTER || k == KEY_CTRL_ENTER) &&
        form_current_field(w) == form_field_count(w) - 1) {
        form_exit(w, form_current_field(w) + 1);
        return 1;
    }
    return 0;
}

// The search prompt (with the replacement line for Replace). 1, or 0 after
// the out-of-memory warning.
int run_prompt(EditorMemory& memory, bool with_replace) {
    // The fields edit the Session's buffers directly, which is how the texts are still there for
    // Search again and for the next run of the editor.
    char* const g_search = memory.search;
    char* const g_replace = memory.replace;
    Layout* l = layout_new();
    bool ok = l && layout_add(l, "%s  : @fw20[@[50,#]]", "Search", g_search, &ftype_string);
    if (ok && with_replace)
        ok = layout_add(l, "\n%s : @fw20[@[50,#]]", "Replace", g_replace, &ftype_string);
    Window* w = nullptr;
    if (ok) {
        layout_finish(l);
        w = form_open(l);
    }
    if (!w) {
        if (l) layout_free(l);
        ShowMemoryWarning();
        return 0;
    }
    WindowLook look = DialogLook(10, 20, -1, -1);
    look.height = with_replace ? 2 : 1;
    look.width = 30;
    window_apply_look(w, look);
    window_set_special(w, prompt_keys);
    window_paint(w);
    // The form's exit code is dropped: leaving with Esc also returns 1, and the command goes on
    // with the texts as they stand.
    form_run(w);
    window_close(w);
    // Cuts trailing blanks, so "total  " is searched as "total". Blanks in front or inside stay.
    for (char* t : {g_search, g_replace}) {
        std::size_t n = std::strlen(t);
        while (n > 0 && t[n - 1] == ' ')
            t[--n] = '\0';
    }
    return 1;
}

void search(EditorState& e) {
    const char* const g_search = e.session->editor.search;
    StatusMessage("Searching...", STATUS_NORMAL_NOW);
    int at = text_find(e.field, g_search, text_cursor(e.field));
    if (at < 0) {
        StatusMessage("Pattern not found.", STATUS_ALERT);
        return;
    }
    // The cursor goes behind the match, so that Search again finds the next one: a match at 10 of
    // a pattern of 3 leaves it at 13.
    text_set_cursor(e.field, at + static_cast<int>(std::strlen(g_search)));
    StatusMessage("F3 to search again.", STATUS_ALERT);
}

void replace(EditorState& e) {
    // These point into the buffers the prompt edits, so they show the new texts after it; the
    // lengths are measured only then.
    const char* const g_search = e.session->editor.search;
    const char* const g_replace = e.session->editor.replace;
    if (!run_prompt(e.session->editor, true)) return;
    StatusMessage("Searching...", STATUS_NORMAL_NOW);
    Field* f = e.field;
    const int start = text_cursor(f);
    const int len = static_cast<int>(std::strlen(g_search));
    const int rlen = static_cast<int>(std::strlen(g_replace));
    int at = text_find(f, g_search, start);
    if (at < 0) {
        StatusMessage("Pattern not found.", STATUS_ALERT);
        return;
    }
    bool global = false, escaped = false, limited = false;
    int replaced = 0;
    while (at >= 0) {
        // The match is marked as a block, from its start to the cursor behind it, so the question
        // is asked with the match shown.
        text_set_cursor(f, at);
        text_mark(f, BLOCK_NORMAL);
        text_set_cursor(f, at + len);
        // Yes is the default: a key other than Esc, N or G replaces the match. G replaces this one
        // as well and stops the asking, and the repainting, for the rest.
        bool replace_it = true;
        if (!global) {
            window_paint(e.window);
            StatusMessage("Replace? Yes, No, Global : ", STATUS_QUESTION);
            KeyCode k = key_read();
            unsigned ch = key_char(k);
            if (k == KEY_ESC) {
                // Esc leaves the cursor on the match in question; the other ways out put it back
                // where the replace began.
                text_mark(f, BLOCK_NONE);
                text_set_cursor(f, at);
                escaped = true;
                break;
            }
            if (ch == 'G' || ch == 'g') {
                global = true;
                StatusMessage("Replacing...", STATUS_NORMAL_NOW);
            } else if (ch == 'N' || ch == 'n') {
                replace_it = false;
            }
        }
        text_mark(f, BLOCK_NONE);
        // A match left alone is stepped over whole: at 5 with a length of 3, the search goes on at
        // 8.
        int next_from = at + len;
        if (replace_it) {
            // Checked before the erase, so a match is not removed without room for its
            // replacement. With 48890 characters, replacing 3 by 9 gives 48896 and fits; replacing
            // 3 by 10 gives 48897 and stops.
            if (text_length(f) - len + rlen > text_limit(f)) {
                limited = true;
                break;
            }
            text_erase(f, at, len);
            text_set_cursor(f, at);
            text_insert(f, g_replace, rlen);
            ++replaced;
            // The search goes on after the replacement, never inside it.
            next_from = at + rlen;
        }
        at = text_find(f, g_search, next_from);
    }
    if (!escaped) text_set_cursor(f, start);
    window_paint(e.window);
    if (limited) {
        char said[80];
        std::snprintf(said, sizeof said, "%d replaced; the text limit stopped the replace.",
                      replaced);
        StatusMessage(said, STATUS_ALERT);
        return;
    }
    StatusMessage("Done.", STATUS_NORMAL_NOW);
}

void insert_checked(Field* f, const char* s, int n) {
    if (!text_insert(f, s, n)) refused();
}

// Carries out the code that ended the form's run, whether it came from a key, the bar or the mouse
// pop-up. Only Save & quit and Exit can set done; after the others the editor goes on.
void run_command(EditorState& e, int code) {
    Field* f = e.field;
    switch (static_cast<EditorCommand>(code)) {
    case EditorCommand::Nothing:
        return;
    case EditorCommand::SaveFile:
        save_file(e);
        return;
    case EditorCommand::Print: {
        // Prints the text as it stands in the field, with changes not yet saved to the file.
        RunCommandOnText(*e.session, CodeOf(Command::PrintEditorText), text_save(f));
        return;
    }
    case EditorCommand::SaveAndQuit:
        // The editor stays open when the text could not be saved.
        if (save_file(e) == 1) e.done = true;
        return;
    case EditorCommand::Exit:
        if (AskYesNo("Exit WITHOUT Saving?") == 1) e.done = true;
        return;
    case EditorCommand::Mark:
        text_mark(f, BLOCK_NORMAL);
        return;
    case EditorCommand::MarkColumn:
        text_mark(f, BLOCK_COLUMN);
        return;
    case EditorCommand::Unmark:
        text_mark(f, BLOCK_NONE);
        return;
    case EditorCommand::Cut:
        text_cut(f);
        return;
    case EditorCommand::Copy:
        text_copy(f);
        return;
    case EditorCommand::Paste:
        if (!text_paste(f)) refused();
        return;
    case EditorCommand::Search:
        if (run_prompt(e.session->editor, false)) search(e);
        return;
    case EditorCommand::SearchAgain:
        search(e);
        return;
    case EditorCommand::Replace:
        replace(e);
        return;
    case EditorCommand::InsertDate: {
        char now[32];
        CtimeText(now);
        insert_checked(f, now, static_cast<int>(std::strlen(now)));
        return;
    }
    case EditorCommand::PageBreak:
        // A form feed on a line end of its own making. The two are inserted separately, so each
        // can be refused with a beep.
        insert_checked(f, "\x0C", 1);
        insert_checked(f, "\n", 1);
        return;
    case EditorCommand::ToggleInsert:
        text_set_insert(f, text_insert_mode(f) ? 0 : 1);
        show_flags(e);
        return;
    case EditorCommand::ToggleWrap:
        e.wrap = !e.wrap;
        // The width and the wrap switch are set together; without wrapping, lines may run to 32000
        // places instead of 76.
        text_set_line_width(f, e.wrap ? kWrapWidth : kNoWrapWidth, e.wrap ? 1 : 0);
        show_flags(e);
        return;
    default:
        ShowMessage("Internal error.");
        return;
    }
}

// Stands in for the usual idle handler while the editor runs: it keeps the status line fresh and
// the journal synced, and reports that no key came.
int editor_idle(int) {
    RefreshStatusLine(REFRESH_IDLE);
    IdleJournalSync();
    return IDLE_NO_KEY;
}

// Reads the whole file: 1, 0 when it cannot be opened, -1 too big.
int read_text_file(const char* path, std::string* out) {
    if (sys_is_directory(path)) return 0;
    SysFile* f = sys_open_read(path);
    if (!f) return 0;
    long size = sys_file_size(path);
    if (size >= kTooBig) {
        sys_close(f);
        return -1;
    }
    char chunk[4096];
    int n;
    while ((n = sys_read_chunk(f, chunk, sizeof chunk)) > 0) {
        out->append(chunk, static_cast<std::size_t>(n));
        // The limit is checked again on what was really read, so the size asked for beforehand is
        // not relied on alone.
        if (out->size() >= static_cast<std::size_t>(kTooBig)) {
            sys_close(f);
            return -1;
        }
    }
    sys_close(f);
    // A read error counts as a file that cannot be opened, so a part of a file is never handed to
    // the editor.
    return n < 0 ? 0 : 1;
}

} // namespace

int EditPrintFileCommand(Session& s) {
    // A copy: the editor's own commands (its Print) put their argument in
    // the Session while it runs.
    const std::string path = s.argument.text;
    return EditTextFile(s, path.c_str());
}

int EditTextFile(Session& session, const char* path) {
    EditorState e;
    e.session = &session;
    e.path = path ? path : "";
    const ScreenLine lines[] = {{"@p[0,0]@fd2[]", nullptr, &kEditorType}};
    WindowLook look;
    look.row = 1;
    look.col = 0;
    look.height = 20;
    look.width = 78;
    look.shadow = false;
    look.field = look.window = ColourTable[CR_EDITOR_TEXT];
    look.current = ColourTable[CR_VIEW_CURRENT];
    look.border_colour = ColourTable[CR_VIEW_BORDER];
    e.window = form_from_lines(lines, 1, look);
    // When the menus fail they have already cleaned up after themselves, so only the window is
    // left to close.
    if (!e.window || BuildEditorMenus(&e.menus) != 1) {
        if (e.window) window_close(e.window);
        ShowMemoryWarning();
        return 1;
    }
    void* reserve = nullptr;
    if (memory_free_bytes() >= kFreeNeeded) reserve = tagged_alloc(TAG_EDITOR_RESERVE, kTooBig);
    // Too little free memory, a failed reserve and a failed clipboard all end in a null clipboard,
    // so the one test below covers the three.
    e.clipboard = reserve ? clipboard_create() : nullptr;
    // Shared by the failure exits and the normal end. It captures by reference, so it sees the
    // state as it is when called.
    auto close_all = [&] {
        if (reserve) tagged_free(TAG_EDITOR_RESERVE, reserve);
        clipboard_release(e.clipboard);
        DestroyEditorMenus(&e.menus);
        window_close(e.window);
    };
    if (!e.clipboard) {
        close_all();
        ShowMemoryWarning();
        return 1;
    }
    std::string bytes;
    int r = read_text_file(e.path.c_str(), &bytes);
    if (r != 1) {
        close_all();
        ShowMessage(r == 0 ? "Can't open file." : "File is too big.");
        return 1;
    }
    // The limit and clipboard are set before the text is loaded. The file's bytes are converted
    // first, and the field gets the converted text.
    e.field = form_get_field(e.window, 0);
    text_set_limit(e.field, kEditorLimit);
    text_set_clipboard(e.field, e.clipboard);
    e.file = ReadTextFileBytes(bytes);
    text_load(e.field, e.file.text.data(), static_cast<int>(e.file.text.size()));

    StatusLineState& status = session.status_line;
    // Copies, taken before the editor writes its own flags and file name into the same status
    // line.
    const char old_flag1 = status.flag1, old_flag2 = status.flag2;
    const std::string old_name = status.file_name;
    char bare[256];
    BareFileName(e.path.c_str(), bare, sizeof bare);
    SetStatusFileName(bare);
    idle_hook_set(editor_idle);
    text_set_line_width(e.field, kNoWrapWidth, 0);
    text_set_insert(e.field, 1);
    show_flags(e);

    window_set_special(e.window, editor_mouse);
    // Must come before the first form_run, as the key and mouse functions fetch the state from
    // here.
    window_set_user(e.window, &e);
    PaintEditorBar(&e.menus);
    if (e.file.stand_ins > 0) {
        // Paints the text first, so that the message appears over the characters it speaks of.
        window_paint(e.window);
        ShowMessage("Characters the PC set lacks show as \xB1 and are saved as they were.");
    }
    while (!e.done) {
        window_paint(e.window);
        int code = form_run(e.window);
        run_command(e, code);
        window_paint(e.window);
        // The bar is a window of its own, so painting the editor's window does not bring it back
        // after a command.
        PaintEditorBar(&e.menus);
    }

    // The idle hook goes back before the window and menus are closed, then the saved flags and
    // name are restored and shown.
    idle_hook_set(IdleHandler);
    SetStatusFlag(1, old_flag1);
    SetStatusFlag(2, old_flag2);
    SetStatusFileName(old_name.c_str());
    RefreshStatusLine(0);
    close_all();
    return 1;
}
