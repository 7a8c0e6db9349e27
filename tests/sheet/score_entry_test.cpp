/*
 * Checks three parts of score entry: turning typed text into the six-character form that is
 * stored, mapping digit keys to letter grades, and marking the score columns that hold anything.
 * The first two work on plain values; the last needs a class table, which the test allocates,
 * fills with two students and releases.
 */
#include "sheet/score_entry.h"
#include "core/class_data.h"

#include "core/class_record.h"
#include "core/student_table.h"
#include "sheet/column_dialog.h"
#include "sheet/entry_window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NormaliseScore, NumericalAndLetterForms) {
    struct {
        const char* text;
        int type;
        const char* stored;
    } cases[] = {
        {"   85", ENTRY_NUMERICAL, "    85"},   {"85", ENTRY_NUMERICAL, "    85"},
        {"29.50", ENTRY_NUMERICAL, " 29.50"},   {"", ENTRY_NUMERICAL, "      "},
        {"     ", ENTRY_NUMERICAL, "      "},   {" error", ENTRY_NUMERICAL, " error"},
        {"A+  ", ENTRY_LETTER, "    A+"},       {"A   ", ENTRY_LETTER, "    A "},
        {"B-", ENTRY_LETTER, "    B-"},         {"", ENTRY_LETTER, "      "},
        {"    ", ENTRY_LETTER, "      "},       {"  C ", ENTRY_LETTER, "    C "},
        {"X", ENTRY_LETTER, "    X "},          {"abcde", ENTRY_LETTER, "abcde "},
        {"abcdefg", ENTRY_NUMERICAL, "abcdef"}, // at most six characters are taken
    };
    for (const auto& c : cases) {
        // Six characters and the terminator. Numbers are set to the right, "85" giving "    85",
        // while a short letter grade starts in the fifth place and leaves the sixth for its sign,
        // so "A" gives "    A ".
        char out[7];
        NormaliseScore(c.text, c.type, out);
        EXPECT_EQ(std::string(out), c.stored) << "'" << c.text << "' type " << c.type;
    }
}

TEST(QuickLetters, TheKeypadRowsGiveABCThenDFXThenABC) {
    const std::string digits = "789456123";
    const std::string letters = "ABCDFXABC";
    for (std::size_t i = 0; i < digits.size(); ++i)
        EXPECT_EQ(QuickLetterOf(static_cast<unsigned char>(digits[i])), letters[i]) << digits[i];
    for (unsigned char c : {'0', 'a', '+', ' '})
        EXPECT_EQ(QuickLetterOf(c), 0) << c;
}

TEST(ColumnUseTable, ColumnsWithAnyNonBlankCellAreUsed) {
    ClassData cls;
    ASSERT_EQ(AllocateTable(cls, nullptr), 1);
    StudentRecord r;
    ClearRecord(&r);
    std::snprintf(r.scores[0], 7, "    90");
    // Six spaces are not use: column 2 counts only through the second student's X.
    std::snprintf(r.scores[2], 7, "      ");
    PutRecord(cls, 0, r);
    ClearRecord(&r);
    std::snprintf(r.scores[2], 7, "     X");
    std::snprintf(r.scores[23], 7, "1");
    AppendRecord(cls, r, nullptr);
    short flags[25];
    // Starting from 7 shows up an entry the call leaves unwritten, since unused columns and the
    // 25th entry must be set to 0.
    for (short& f : flags)
        f = 7;
    ColumnUseTable(cls, flags);
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(flags[k], (k == 0 || k == 2 || k == 23) ? 1 : 0) << k;
    EXPECT_EQ(flags[24], 0);
    ReleaseTable(cls);
}

} // namespace
