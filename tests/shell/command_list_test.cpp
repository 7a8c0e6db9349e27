// The list of commands (ui/commands.def) and the editor's own list
// (notes/editor_commands.def) against everything made from them or written
// after them: the menus' items, the hot keys, the key reference and the
// manual page's keys.
#include "notes/editor_commands.h"
#include "notes/text_editor_menus.h"
#include "shell/command_dispatcher.h"
#include "shell/menu_bar.h"
#include "ui/command_list.h"
#include "ui/text_popup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> split(const std::string& s, const std::string& by) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(by, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + by.size();
    }
}

// The text of an item template, "@p[r,c]@f...[text]": in its last brackets.
std::string item_text(const std::string& tmpl) {
    const std::size_t close = tmpl.rfind(']');
    const std::size_t open = tmpl.rfind('[', close);
    return tmpl.substr(open + 1, close - open - 1);
}

// Two conditions under which one key could run two commands.
bool overlap(KeyWhen a, KeyWhen b) {
    auto disjoint = [](KeyWhen x, KeyWhen y) {
        return (x == KeyWhen::Spreadsheet && y == KeyWhen::Roster) ||
               (x == KeyWhen::Shifted && y == KeyWhen::Unshifted);
    };
    return !disjoint(a, b) && !disjoint(b, a);
}

// The sheet's keys of a command, without the menu bar's openers.
std::vector<const KeyBinding*> sheet_keys(Command c) {
    std::vector<const KeyBinding*> keys;
    for (const KeyBinding& b : InfoOf(c).keys.all())
        if (b.context == KeyContext::Sheet && !b.opens) keys.push_back(&b);
    return keys;
}

// The command a key of the view runs under some condition, by the key's name.
const CommandInfo* sheet_command_named(const std::string& name, bool ignore_case) {
    for (const CommandInfo& c : Commands())
        for (const KeyBinding& b : c.keys.all())
            if (b.context == KeyContext::Sheet &&
                (ignore_case ? lower(KeyName(b)) == lower(name) : KeyName(b) == name))
                return &c;
    return nullptr;
}

std::string manual_page() {
    std::ifstream in(std::string(TALLY_FIXTURES) + "/../../docs/tallyslate.1");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(CommandList, NoCodeIsClaimedTwiceInEitherList) {
    std::map<int, std::string> seen;
    for (const CommandInfo& c : Commands()) {
        auto [at, fresh] = seen.emplace(CodeOf(c.command), c.name);
        EXPECT_TRUE(fresh) << c.name << " and " << at->second << " both claim " << CodeOf(c.command);
    }
    std::map<int, std::string> editor;
    for (const EditorCommandInfo& c : EditorCommands()) {
        auto [at, fresh] = editor.emplace(CodeOf(c.command), c.name);
        EXPECT_TRUE(fresh) << c.name << " and " << at->second << " both claim " << CodeOf(c.command);
    }
    EXPECT_EQ(seen.size(), Commands().size());
    EXPECT_EQ(editor.size(), EditorCommands().size());
}

// The dispatcher's table is the list: every command with a function, none
// without. The menu bar (99) is opened first and carried out by nothing.
TEST(CommandList, TheDispatcherCarriesOutTheListsCommands) {
    std::size_t carried = 0;
    for (const CommandInfo& c : Commands()) {
        const CommandEntry* e = FindCommand(CodeOf(c.command));
        if (c.command == Command::MenuBar) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr) << c.name;
        ++carried;
    }
    EXPECT_EQ(CommandTable().size(), carried);
}

TEST(CommandList, NoKeyIsBoundTwiceInOneContext) {
    struct Bound {
        const CommandInfo* command;
        const KeyBinding* binding;
    };
    std::vector<Bound> all;
    for (const CommandInfo& c : Commands())
        for (const KeyBinding& b : c.keys.all())
            all.push_back({&c, &b});
    ASSERT_GT(all.size(), 30u);
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const KeyBinding& a = *all[i].binding;
            const KeyBinding& b = *all[j].binding;
            if (a.context != b.context || a.key != b.key) continue;
            EXPECT_FALSE(overlap(a.when, b.when))
                << KeyName(a) << " runs " << all[i].command->name << " and "
                << all[j].command->name;
        }
    std::map<KeyCode, std::string> editor;
    for (const EditorCommandInfo& c : EditorCommands())
        for (const EditorKey& k : c.keys.all()) {
            auto [at, fresh] = editor.emplace(KeyOf(k), c.name);
            EXPECT_TRUE(fresh) << EditorKeyName(k) << " runs " << c.name << " and " << at->second;
        }
    EXPECT_GT(editor.size(), 20u);
}

// Every key finds its own command in the view, the data box and the editor,
// under each condition that holds it.
TEST(CommandList, EveryHotKeyFindsItsCommand) {
    for (const CommandInfo& c : Commands())
        for (const KeyBinding& b : c.keys.all()) {
            KeyState state;
            state.spreadsheet = b.when != KeyWhen::Roster;
            state.shifted = b.when == KeyWhen::Shifted;
            const KeyMatch m = FindKey(b.context, b.key, state);
            ASSERT_NE(m.info, nullptr) << KeyName(b);
            EXPECT_EQ(m.info->command, c.command) << KeyName(b);
            EXPECT_EQ(m.binding, &b) << KeyName(b);
            if (b.when == KeyWhen::Spreadsheet || b.when == KeyWhen::Roster) {
                // In the other layout the key is bound but does nothing.
                state.spreadsheet = !state.spreadsheet;
                const KeyMatch other = FindKey(b.context, b.key, state);
                EXPECT_TRUE(other.bound);
                EXPECT_EQ(other.info, nullptr) << KeyName(b);
            }
        }
    EXPECT_FALSE(FindKey(KeyContext::Sheet, KEY_UP, KeyState{}).bound);
    EXPECT_FALSE(FindKey(KeyContext::DataBox, KEY_ALT_S, KeyState{}).bound);
    for (const EditorCommandInfo& c : EditorCommands())
        for (const EditorKey& k : c.keys.all()) {
            const EditorKeyMatch m = FindEditorKey(KeyOf(k), true);
            ASSERT_NE(m.info, nullptr) << EditorKeyName(k);
            EXPECT_EQ(m.info->command, c.command) << EditorKeyName(k);
            EXPECT_EQ(FindEditorKey(KeyOf(k), false).info != nullptr, !k.marked)
                << EditorKeyName(k);
        }
}

// Each command with a menu text has exactly one item, which shows that text
// and its hint and runs the command; each hint names keys of the view, the
// command's own when it has any.
TEST(CommandList, EveryMenuItemShowsItsCommandsTextAndHint) {
    std::map<Command, int> items;
    for (const MenuItem& item : MenuItems()) {
        const CommandInfo& c = InfoOf(item.command);
        SCOPED_TRACE(item.tmpl);
        ++items[item.command];
        EXPECT_NE(FindCommand(CodeOf(item.command)), nullptr);
        const std::string text = item_text(item.tmpl);
        if (!c.menu[0]) continue; // a scroll button of the bar
        EXPECT_EQ(text.find(c.menu), text.find_first_not_of(' '));
        if (c.hint[0]) {
            EXPECT_NE(text.find("(" + std::string(c.hint) + ")"), std::string::npos);
        }
    }
    for (const CommandInfo& c : Commands()) {
        if (c.menu[0]) {
            EXPECT_EQ(items[c.command], 1) << c.name;
        }
        if (!c.hint[0]) continue;
        const std::vector<const KeyBinding*> own = sheet_keys(c.command);
        for (const std::string& name : split(c.hint, ",")) {
            const CommandInfo* runs = sheet_command_named(name, true);
            ASSERT_NE(runs, nullptr) << c.name << "'s hint names " << name;
            if (!own.empty()) {
                EXPECT_EQ(runs->command, c.command) << c.name << ": " << name;
            }
        }
    }
}

TEST(CommandList, EveryEditorMenuItemShowsItsCommandsTextAndHint) {
    std::map<EditorCommand, int> pulled;
    for (const EditorMenuItem& item : EditorMenuItems()) {
        const EditorCommandInfo& c = InfoOf(item.command);
        SCOPED_TRACE(item.tmpl);
        const std::string text = item_text(item.tmpl);
        if (item.tmpl.find("@fbh") != std::string::npos) { // a pull-down's item
            ++pulled[item.command];
            EXPECT_EQ(text.find(c.menu), 1u);
            if (c.hint[0]) {
                EXPECT_NE(text.find("(" + std::string(c.hint) + ")"), std::string::npos);
            }
        }
        // A hint names one of the command's own keys, or no key of the editor
        // at all (marking with Shift and the arrows is the text field's own).
        const std::size_t open = text.find('(');
        if (open == std::string::npos) continue;
        const std::string hint = lower(text.substr(open + 1, text.find(')') - open - 1));
        bool own = false, any = false;
        for (const EditorCommandInfo& other : EditorCommands())
            for (const EditorKey& k : other.keys.all())
                if (lower(EditorKeyName(k)) == hint) {
                    any = true;
                    own = own || other.command == c.command;
                }
        EXPECT_TRUE(own || !any) << hint;
    }
    for (const EditorCommandInfo& c : EditorCommands())
        EXPECT_EQ(pulled[c.command], c.menu[0] ? 1 : 0) << c.name;
}

// Each key line of the key reference shows its label and the names of its
// command's keys, within its column.
TEST(CommandList, EveryKeyReferenceLineNamesItsCommandsKeys) {
    const std::vector<std::string> rows = KeyReferenceLines();
    ASSERT_EQ(rows.size(), 16u);
    std::map<std::pair<int, bool>, int> used;
    for (const ReferenceKey& k : KeyReferenceKeys()) {
        SCOPED_TRACE(k.label);
        EXPECT_EQ(++used[std::make_pair(k.row, k.right)], 1);
        const std::string& row = rows[static_cast<std::size_t>(k.row)];
        const std::size_t start = k.right ? 30 : 2, end = k.right ? 53 : 24;
        ASSERT_GE(row.size(), end);
        const std::string cell = row.substr(start, end - start);
        EXPECT_EQ(cell.rfind(std::string(k.label) + ":", 0), 0u) << cell;
        const std::string keys = ReferenceKeys(k.command, k.when, k.keys);
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(cell.substr(cell.size() - keys.size()), keys);
        for (const std::string& name : split(keys, " or  ")) {
            bool found = false;
            for (const KeyBinding* b : sheet_keys(k.command))
                found = found || ReferenceKeyName(*b) == name;
            EXPECT_TRUE(found) << name;
        }
    }
    EXPECT_NE(rows[2].find("SHIFT->, SHIFT-<,"), std::string::npos);
    EXPECT_NE(rows[3].find("CTRL-PgUp, CTRL-PgDn"), std::string::npos);
}

// The manual page's keys: the menu bar's, and each "key what-it-does" of the
// list of keys is a key of the command whose words those are; every command
// with such words is there.
TEST(CommandList, TheManualPagesKeysAreTheListsKeys) {
    const std::string page = manual_page();
    ASSERT_NE(page.find(".SH KEYS"), std::string::npos);
    const std::string menu_words = "The menu bar opens with ";
    const std::size_t m = page.find(menu_words);
    ASSERT_NE(m, std::string::npos);
    const std::string menu_keys =
        page.substr(m + menu_words.size(), page.find(".\n", m) - m - menu_words.size());
    std::vector<std::string> bar;
    for (const KeyBinding* b : sheet_keys(Command::MenuBar))
        bar.push_back(KeyName(*b));
    EXPECT_EQ(split(menu_keys, " or "), bar);

    const std::string lead = "reach the commands directly: ";
    const std::size_t from = page.find(lead);
    ASSERT_NE(from, std::string::npos);
    std::string list = page.substr(from + lead.size(), page.find(".\n", from) - from - lead.size());
    std::replace(list.begin(), list.end(), '\n', ' ');
    std::map<Command, int> named;
    for (const std::string& clause : split(list, ", ")) {
        SCOPED_TRACE(clause);
        const std::size_t space = clause.find(' ');
        ASSERT_NE(space, std::string::npos);
        const std::string key = clause.substr(0, space), words = clause.substr(space + 1);
        const CommandInfo* runs = sheet_command_named(key, false);
        ASSERT_NE(runs, nullptr) << key << " is no key of the view";
        EXPECT_EQ(runs->man, words) << key << " runs " << runs->name;
        ++named[runs->command];
    }
    for (const CommandInfo& c : Commands())
        EXPECT_EQ(named[c.command], c.man[0] ? 1 : 0) << c.name;
}

// The menu bar's openers push the hot letter of a title of the bar, as a key.
TEST(CommandList, TheMenuOpenersAreAltWithTheirLetter) {
    int openers = 0;
    for (const KeyBinding& b : InfoOf(Command::MenuBar).keys.all()) {
        if (!b.opens) continue;
        ++openers;
        EXPECT_EQ(KeyName(b), std::string("Alt-") + b.opens);
    }
    EXPECT_EQ(openers, 6);
    for (const EditorKey& k : InfoOf(EditorCommand::MenuBar).keys.all())
        if (k.opens) {
            EXPECT_EQ(EditorKeyName(k), std::string("Alt-") + k.opens);
        }
}
