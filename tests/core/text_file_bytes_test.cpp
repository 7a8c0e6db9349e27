// A text file read into the editor's PC text and written back: characters
// the PC set lacks stand as the shaded cell and keep their bytes, CR LF is
// one line end and stays CR LF, an unchanged text gives the file's bytes.
#include "core/text_file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const std::string kStand(1, static_cast<char>(kTextStandIn));

struct Case {
    const char* what;
    std::string raw;
    std::string text; // the PC text
    int stand_ins;
};

const Case kCases[] = {
    {"plain", "line one\nline two\n", "line one\nline two\n", 0},
    {"CR LF", "line one\r\nline two\r\n", "line one\nline two\n", 0},
    {"a lone CR", "a\rb\n", "a\rb\n", 0},
    {"emoji", "hi \xF0\x9F\x98\x80!\nnext\n", "hi " + kStand + "!\nnext\n", 1},
    {"CJK", "\xE6\xBC\xA2\xE5\xAD\x97 x\n", kStand + kStand + " x\n", 2},
    {"invalid UTF-8", "a\xFF\xC3(b\n", "a" + kStand + kStand + "(b\n", 2},
    {"a cut-off character at the end", "ok\xE2\x82", "ok" + kStand + kStand, 2},
    {"a byte order mark", "\xEF\xBB\xBFtext\r\n", kStand + "text\n", 1},
    {"a combining accent", "Cafe\xCC\x81\n", "Cafe" + kStand + "\n", 1},
    {"PC glyphs", "\xE2\x98\xBA \xE2\x99\x80 \xE2\x98\xBC\n", "\x01 \x0C \x0F\n", 0},
    {"glyphs of a tab, a line feed and a CR", "\xE2\x97\x8B\xE2\x97\x99\xE2\x99\xAA\n",
     kStand + kStand + kStand + "\n", 3},
    {"PC letters and the shaded cell itself", "Caf\xC3\xA9 \xE2\x96\x92\n", "Caf\x82 \xB1\n", 0},
};

TEST(TextFileBytes, ReadsEachFileAndWritesItBackByteIdentical) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const TextFileBytes f = ReadTextFileBytes(c.raw);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.stand_ins, c.stand_ins);
        std::string out;
        ASSERT_EQ(TextFileBytesFor(f, f.text, &out), TextWrite::ok);
        EXPECT_EQ(out, c.raw);
    }
}

// A character typed at the start of every file: everything after it keeps
// its bytes.
TEST(TextFileBytes, ATypedCharacterLeavesTheRestInItsBytes) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const TextFileBytes f = ReadTextFileBytes(c.raw);
        std::string out;
        ASSERT_EQ(TextFileBytesFor(f, "X" + f.text, &out), TextWrite::ok);
        EXPECT_EQ(out, "X" + c.raw);
    }
}

struct Edit {
    const char* what;
    std::string raw;
    std::string (*change)(const std::string& text);
    std::string want;
};

const Edit kEdits[] = {
    {"typed at the end of a CR LF line", "line one\r\nline two\r\n",
     [](const std::string& t) { return t.substr(0, 8) + "X" + t.substr(8); },
     "line oneX\r\nline two\r\n"},
    {"a new line in a CR LF file", "a\r\nb\r\n",
     [](const std::string& t) { return t + "c\n"; }, "a\r\nb\r\nc\r\n"},
    {"a new line in an LF file", "a\nb\n", [](const std::string& t) { return t + "c\n"; },
     "a\nb\nc\n"},
    {"mixed line ends each kept", "a\r\nb\nc\r\n",
     [](const std::string& t) { return "Z" + t; }, "Za\r\nb\nc\r\n"},
    {"the line before an emoji deleted", "one\n\xF0\x9F\x98\x80 two\nthree\n",
     [](const std::string& t) { return t.substr(4); }, "\xF0\x9F\x98\x80 two\nthree\n"},
    {"the emoji's own line changed", "one\nx\xF0\x9F\x98\x80y\n",
     [](const std::string& t) { return t.substr(0, 6) + "-" + t.substr(6); },
     "one\nx\xF0\x9F\x98\x80-y\n"},
    {"an emoji deleted beside another line's", "\xF0\x9F\x98\x80\n\xF0\x9F\x8E\x89 x\n",
     [](const std::string& t) { return t.substr(1); }, "\n\xF0\x9F\x8E\x89 x\n"},
    {"a pasted stand-in of the file's one emoji", "\xF0\x9F\x98\x80 a\n",
     [](const std::string& t) { return t + t; }, "\xF0\x9F\x98\x80 a\n\xF0\x9F\x98\x80 a\n"},
    {"a pasted smiley", "\xE2\x98\xBA\n", [](const std::string& t) { return t + t; },
     "\xE2\x98\xBA\n\xE2\x98\xBA\n"},
    {"a page break inserted in a file with the female sign", "\xE2\x99\x80\n",
     [](const std::string& t) { return t + "\x0C\n"; }, "\xE2\x99\x80\n\x0C\n"},
    {"an invalid byte kept beside a typed one", "a\xFF" "b\n",
     [](const std::string& t) { return t.substr(0, 3) + "\x82" + t.substr(3); },
     "a\xFF" "b\xC3\xA9\n"},
};

TEST(TextFileBytes, EditsKeepTheBytesOfWhatTheyLeftAlone) {
    for (const Edit& e : kEdits) {
        SCOPED_TRACE(e.what);
        const TextFileBytes f = ReadTextFileBytes(e.raw);
        std::string out;
        ASSERT_EQ(TextFileBytesFor(f, e.change(f.text), &out), TextWrite::ok);
        EXPECT_EQ(out, e.want);
    }
}

// A pasted stand-in that stood for two different characters cannot be
// written back: the write says so and gives nothing.
TEST(TextFileBytes, APastedStandInOfTwoFormsIsRefused) {
    const TextFileBytes f = ReadTextFileBytes("\xF0\x9F\x98\x80\n\xF0\x9F\x8E\x89\n");
    std::string out = "old";
    EXPECT_EQ(TextFileBytesFor(f, f.text + kStand, &out), TextWrite::unknown_form);
    EXPECT_EQ(out, "");
    // A typed shaded cell in a file without stand-ins is the shaded cell.
    const TextFileBytes plain = ReadTextFileBytes("a\n");
    ASSERT_EQ(TextFileBytesFor(plain, plain.text + kStand, &out), TextWrite::ok);
    EXPECT_EQ(out, "a\n\xE2\x96\x92");
}

// Far apart edits over a long text: each line left alone keeps its bytes.
TEST(TextFileBytes, ManyEditsOverALongText) {
    std::string raw, text;
    for (int i = 0; i < 400; ++i)
        raw += "line " + std::to_string(i) + " \xF0\x9F\x98\x80\r\n";
    const TextFileBytes f = ReadTextFileBytes(raw);
    std::string changed = f.text, want = raw;
    for (std::size_t at = changed.find("line 3"); at != std::string::npos;
         at = changed.find("line 3", at + 2))
        changed[at] = 'L';
    for (std::size_t at = want.find("line 3"); at != std::string::npos;
         at = want.find("line 3", at + 2))
        want[at] = 'L';
    std::string out;
    ASSERT_EQ(TextFileBytesFor(f, changed, &out), TextWrite::ok);
    EXPECT_EQ(out, want);
}

// A file whose bytes are its text written plainly is written plainly, and an
// edit to it is too; any other file goes through the alignment.
TEST(TextFileBytes, OnlyAFileOfPlainBytesIsWrittenPlainly) {
    const struct {
        std::string raw;
        bool plain;
    } cases[] = {
        {"a\nb\n", true},           {"a\r\nb\r\n", true},        {"Caf\xC3\xA9\n", true},
        {"", true},                  {"a\r\nb\n", false},          {"\xE2\x98\xBA\n", false},
        {"\xF0\x9F\x98\x80\n", false}, {"\xFF\n", false},          {"a\r\nb\r\nc\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        const TextFileBytes f = ReadTextFileBytes(c.raw);
        EXPECT_EQ(f.plain, c.plain);
        std::string out;
        ASSERT_EQ(TextFileBytesFor(f, f.text + "\x82\n", &out), TextWrite::ok);
        EXPECT_EQ(out, c.raw + "\xC3\xA9" + (f.crlf ? "\r\n" : "\n"));
    }
}

// More edits than the alignment looks for (a global replace of every "a"):
// the untouched start and end keep their bytes, and in the stretch between
// the stand-ins and the line ends, as many as before, keep theirs in order.
TEST(TextFileBytes, TooManyEditsToAlignKeepTheUntouchedEnds) {
    std::string raw = "\xF0\x9F\x98\x80 top\n";
    for (int i = 0; i < 3000; ++i)
        raw += i == 1500 ? "a\xF0\x9F\x98\x80\r\n" : "ab\r\n";
    raw += "\xF0\x9F\x8E\x89 end\n";
    const TextFileBytes f = ReadTextFileBytes(raw);
    ASSERT_FALSE(f.plain);
    std::string changed = f.text, want = raw;
    std::replace(changed.begin(), changed.end(), 'a', 'A');
    std::replace(want.begin(), want.end(), 'a', 'A');
    std::string out;
    ASSERT_EQ(TextFileBytesFor(f, changed, &out), TextWrite::ok);
    EXPECT_EQ(out.substr(0, 12), want.substr(0, 12));
    EXPECT_EQ(out, want);
}

} // namespace
