// The text file editor's keys as a terminal sends them: Enter and Tab are
// the text field's (they type), Ctrl-M and Ctrl-I run their commands only
// when the terminal reports them as modified keys, and Ins switches insert
// mode through the editor's command, which shows the flag.
#include "notes/editor_commands.h"
#include "screen/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

KeyCode decoded(const std::string& bytes) {
    std::size_t consumed = 0;
    DecodedKey key;
    const DecodeResult r = decode_key(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size(), true, &consumed, &key);
    EXPECT_EQ(r, DECODE_KEY) << bytes;
    EXPECT_EQ(consumed, bytes.size()) << bytes;
    return key.code;
}

TEST(EditorKeys, TerminalBytesRunTheCommandsTheKeyTableGives) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* command; // nullptr: the text field's own key
    } cases[] = {
        {"Enter", "\r", nullptr},
        {"Tab", "\t", nullptr},
        {"Ctrl-M, CSI u", "\x1b[109;5u", "Mark"},
        {"Ctrl-M, modifyOtherKeys", "\x1b[27;5;109~", "Mark"},
        {"Ctrl-I, CSI u", "\x1b[105;5u", "ToggleInsert"},
        {"Ctrl-I, modifyOtherKeys", "\x1b[27;5;105~", "ToggleInsert"},
        {"Ins", "\x1b[2~", "ToggleInsert"},
        {"Ctrl-B", "\x02", "MarkColumn"},
        {"Ctrl-B, CSI u", "\x1b[98;5u", "MarkColumn"},
        {"Ctrl-W", "\x17", "ToggleWrap"},
        {"Ctrl-P", "\x10", "PageBreak"},
        {"a letter", "m", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EditorKeyMatch m = FindEditorKey(decoded(c.bytes), false);
        if (!c.command) {
            EXPECT_EQ(m.info, nullptr) << m.info->name;
            continue;
        }
        ASSERT_NE(m.info, nullptr);
        EXPECT_STREQ(m.info->name, c.command);
    }
}

TEST(EditorKeys, TheKeyOfEachCtrlBindingIsNeitherEnterNorTab) {
    for (const EditorCommandInfo& c : EditorCommands())
        for (const EditorKey& k : c.keys.all()) {
            EXPECT_NE(KeyOf(k), KEY_ENTER) << EditorKeyName(k);
            EXPECT_NE(KeyOf(k), KEY_TAB) << EditorKeyName(k);
        }
    EXPECT_EQ(EditorKeyName(InfoOf(EditorCommand::ToggleInsert).keys.keys[1]), "Ins");
}

} // namespace
