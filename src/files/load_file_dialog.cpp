#include "files/file_dialogs.h"

#include "core/cp437.h"
#include "screen/field_type.h"
#include "screen/list.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"
#include "system/file_system.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMaxEntries = 100;
constexpr int kVisibleRows = 12;

enum EntryKind { ENTRY_FILE = 0, ENTRY_DIRECTORY = 1 };

struct Entry {
    std::string name;
    int kind;
};

constexpr int kShownWidth = 30; // characters of a name the list shows

// How the entries are shown: a directory as its name (as spelled on the
// disk) and "/"; a file as its
// name padded to 8 and its extension, in lower case where no other entry
// then looks the same (else as spelled on the disk). A name too long for the
// list is cut, with "~" where it was cut, and names that would still look
// alike get a number ("~2") so that no two entries are ever shown the same.
std::vector<std::string> shown_texts(const std::vector<Entry>& entries) {
    struct Parts {
        std::string base, ext;
    };
    std::vector<Parts> parts;
    for (const Entry& e : entries) {
        std::string name = cp437_from_file_name(e.name);
        Parts p;
        if (e.kind == ENTRY_DIRECTORY) {
            p.base = name;
            p.ext = "/";
        } else {
            std::size_t dot = name.rfind('.');
            p.base = dot != std::string::npos && dot > 0 ? name.substr(0, dot) : name;
            p.ext = dot != std::string::npos && dot > 0 ? name.substr(dot) : "";
        }
        parts.push_back(p);
    }
    auto lower = [](std::string t) {
        for (char& c : t)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return t;
    };
    auto join = [&](const Parts& p, bool pad, const std::string& tag) {
        std::string base = p.base;
        const std::size_t room = static_cast<std::size_t>(kShownWidth) - p.ext.size();
        if (base.size() + tag.size() > room || (!tag.empty() && tag[0] == '~'))
            base =
                base.substr(0, room > tag.size() ? std::min(base.size(), room - tag.size()) : 0) +
                tag;
        if (pad && base.size() < 8) base.resize(8, ' ');
        return base + p.ext;
    };
    std::vector<std::string> out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool file = entries[i].kind != ENTRY_DIRECTORY;
        const bool cut = parts[i].base.size() + parts[i].ext.size() > kShownWidth;
        const std::string shown = join(parts[i], file, cut ? "~" : "");
        out.push_back(file ? lower(shown) : shown); // a folder keeps its case
    }
    // Lower case only where it makes nothing alike.
    std::vector<bool> keep_case(out.size(), false);
    for (std::size_t i = 0; i < out.size(); ++i)
        for (std::size_t j = 0; j < out.size(); ++j)
            if (i != j && out[i] == out[j]) keep_case[i] = true;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (keep_case[i]) {
            const bool cut = parts[i].base.size() + parts[i].ext.size() > kShownWidth;
            out[i] = join(parts[i], entries[i].kind != ENTRY_DIRECTORY, cut ? "~" : "");
        }
    // Names still alike (cut the same, or the same "?" in them) are numbered.
    for (std::size_t i = 0; i < out.size(); ++i) {
        int number = 1;
        for (std::size_t j = 0; j < i; ++j) {
            if (out[j] != out[i]) continue;
            std::string tagged;
            do {
                tagged = join(parts[i], entries[i].kind != ENTRY_DIRECTORY,
                              "~" + std::to_string(++number));
            } while (std::find(out.begin(), out.end(), tagged) != out.end());
            out[i] = tagged;
            j = static_cast<std::size_t>(-1); // look again from the start
        }
    }
    return out;
}

std::vector<Entry> collect(const char* dir) {
    std::vector<Entry> out;
    std::vector<SysDirEntry> all;
    if (sys_list_directory(dir, &all) != 1) return out;
    for (const SysDirEntry& d : all)
        if (d.is_directory && static_cast<int>(out.size()) < kMaxEntries)
            out.push_back({d.name, ENTRY_DIRECTORY});
    for (const SysDirEntry& d : all)
        if (!d.is_directory && sys_name_matches(d.name, "*.tly") &&
            static_cast<int>(out.size()) < kMaxEntries)
            out.push_back({d.name, ENTRY_FILE});
    return out;
}

const ScreenLine kRow[] = {
    {"@p[0,2]@f[  @[30,#]  ]  ", nullptr, &ftype_string},
};

int list_keys(Window* w, KeyCode key) {
    switch (key) {
    case KEY_UP:
    case KEY_DOWN:
    case KEY_PGUP:
    case KEY_PGDN:
        return 0;
    case KEY_ENTER:
        form_exit(w, list_current_row(w) + 1);
        return 1;
    case KEY_ESC:
        form_abandon(w);
        return 1;
    case KEY_MOUSE_LEFT: {
        int r, c;
        mouse_last_event(&r, &c);
        int row = list_top_row(w) + r - window_inner_row(w);
        if (window_contains(w, r, c) && r >= window_inner_row(w) && row < list_row_count(w) &&
            r < window_inner_row(w) + kVisibleRows) {
            list_goto(w, row, 0);
            form_exit(w, row + 1);
        }
        return 1;
    }
    default:
        return 1; // every other key is ignored
    }
}

// One run of the file list. The chosen entry's index, or -1.
int run_list(const std::vector<Entry>& entries) {
    Layout* l = layout_from_lines(kRow, count_of(kRow));
    Window* w = l ? list_open(l, kVisibleRows, list_keys) : nullptr;
    if (!w) {
        if (l) layout_free(l);
        ShowMemoryWarning();
        return -1;
    }
    window_apply_look(w, FurnitureDialogLook(4, 28, kVisibleRows, l->cols, "[ Load File ]"));
    window_set_cursor_visible(w, 0);
    const std::vector<std::string> shown = shown_texts(entries);
    for (std::size_t i = 0; i < entries.size(); ++i)
        list_set_cell(w, static_cast<int>(i), 0, shown[i].c_str());
    int code = entries.empty() ? 0 : form_run(w);
    window_close(w);
    return code - 1;
}

} // namespace

int LoadFileDialog(char* path, int size) {
    // Paths are whole, however deep the folder: no buffer of a fixed size.
    std::string start;
    if (sys_get_cwd(&start) != 1) return 0;
    const int start_handle = sys_hold_directory();
    int result = 0;
    for (;;) {
        std::string here;
        if (sys_get_cwd(&here) != 1) break;
        std::vector<Entry> entries = collect(".");
        int chosen = run_list(entries);
        if (chosen < 0) break;
        const Entry& e = entries[static_cast<std::size_t>(chosen)];
        if (e.kind == ENTRY_DIRECTORY) {
            if (sys_chdir(e.name.c_str()) != 1) break;
            continue;
        }
        std::string full = here;
        if (full.empty() || full.back() != '/') full += '/';
        full += e.name;
        // A full path too long for a gradebook name is given relative to the
        // caller's directory when it lies below it.
        std::string from = start;
        if (from.empty() || from.back() != '/') from += '/';
        if (static_cast<int>(full.size()) >= size && full.compare(0, from.size(), from) == 0)
            full.erase(0, from.size());
        if (static_cast<int>(full.size()) < size) {
            std::snprintf(path, static_cast<std::size_t>(size), "%s", full.c_str());
            result = 1;
        } else {
            ShowMessage("Can't open file. ");
        }
        break;
    }
    if (sys_return_to_directory(start_handle) != 1) sys_chdir(start.c_str());
    return result;
}
