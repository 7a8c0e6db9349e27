/*
 * Asks for a file name in a one-field window and repeats until a name passes or the user leaves
 * with Esc. Each round puts the extension in the field, runs the form, settles the text through
 * TypedFileName and has CheckFileNameText judge it. The caller's buffer stays empty until a name
 * is accepted.
 */
#include "ui/file_name_prompt.h"

#include "core/gradebook_name.h"
#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"
#include "ui/report_view.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const ScreenLine kPrompt[] = {
    {"\n Filename:"},
    // 25 columns shown; the field scrolls to take a whole path.
    {"@p[1,10]@fw25[@[1000,#]]", nullptr, &ftype_string},
};

int prompt_keys(Window* w, KeyCode key) {
    if (key == KEY_ENTER) {
        form_exit(w, 1);
        return 1;
    }
    return 0;
}

bool ends_with_no_case(const std::string& text, const std::string& end) {
    if (end.empty() || text.size() < end.size()) return false;
    // The size test above keeps this unsigned subtraction from wrapping below zero.
    const std::size_t at = text.size() - end.size();
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) !=
            std::tolower(static_cast<unsigned char>(end[i])))
            return false;
    return true;
}

} // namespace

// The first comparison respects case, as it looks for the extension the prompt itself put there;
// only the typed part is compared without case. With ".tly", the text ".tly.tly" leaves ".tly" as
// typed, which is no longer than the extension, so the whole text is kept.
std::string TypedFileName(const std::string& text, const char* ext) {
    const std::string e = ext ? ext : "";
    if (e.empty() || text.size() < e.size() || text.compare(text.size() - e.size(), e.size(), e) != 0)
        return text;
    const std::string typed = text.substr(0, text.size() - e.size());
    // The typed part must be a name before its extension: ".tly" alone is not.
    if (typed.size() > e.size() && ends_with_no_case(typed, e)) return typed;
    return text;
}

int NewFilePrompt(const char* ext, const char* title, char* name, int size) {
    name[0] = '\0';
    Window* w =
        form_from_lines(kPrompt, count_of(kPrompt), FurnitureDialogLook(7, 21, 3, 36, title));
    if (!w) {
        ShowMemoryWarning();
        return -1;
    }
    window_set_special(w, prompt_keys);
    key_set_insert(true);
    window_set_insert_cursor(w, 1);
    // Holds five characters and the terminator. A longer ext is cut, and the same cut form goes to
    // TypedFileName below.
    char start[6] = {};
    std::snprintf(start, sizeof start, "%s", ext ? ext : "");
    for (;;) {
        field_set_text(w, 0, start);
        key_push(KEY_INS);
        window_paint(w);
        int code = form_run(w);
        if (code == 0) {
            window_close(w);
            name[0] = '\0';
            return 0;
        }
        std::string t = field_get_text(w, 0);
        // Trailing blanks must go first, since TypedFileName looks for the extension at the very
        // end.
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        t = TypedFileName(t, start);
        char text[1024];
        std::snprintf(text, sizeof text, "%s", t.c_str());
        // Nothing typed: the name would be the extension alone, a hidden file.
        const bool empty = text[0] == '\0';
        if (empty) ShowMessage("Invalid filename");
        ScreenReport report;
        const bool passed = !empty && CheckFileNameText(text, &report) == 1;
        ShowReport(&report);
        // Strictly less, to leave room for the terminator: a size of 13 takes names of up to 12
        // characters.
        if (passed && static_cast<int>(std::strlen(text)) < size) {
            std::snprintf(name, static_cast<std::size_t>(size), "%s", text);
            window_close(w);
            return 1;
        }
        ShowMessage("Invalid Filename");
    }
}
