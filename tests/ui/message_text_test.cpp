#include "ui/message_text.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Centred {
    const char* text;
    int width;
    const char* shown;
};

// How a case is named in the test output.
void PrintTo(const Centred& c, std::ostream* os) {
    *os << "\"" << c.text << "\" in " << c.width;
}

class CentredTextTest : public ::testing::TestWithParam<Centred> {};

TEST_P(CentredTextTest, IsCutTrimmedAndCentred) {
    const Centred& c = GetParam();
    EXPECT_EQ(CentredMessageText(c.text, c.width), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, CentredTextTest,
    ::testing::Values(
        // 40 characters: the first 36 are shown.
        Centred{"0123456789abcdefghijklmnopqrstuvwxyzWXYZ", 36,
                "0123456789abcdefghijklmnopqrstuvwxyz"},
        // Blanks around a short text go; the free space is split, the
        // smaller half on the left.
        Centred{"   File Saved.  ", 36, "            File Saved.             "},
        Centred{"Can't locate file. ", 36, "         Can't locate file.         "},
        Centred{"Quit WITHOUT Saving?", 28, "    Quit WITHOUT Saving?    "},
        Centred{"", 28, "                            "},
        // The cut comes before the trim: a text whose 36th character falls
        // in a run of blanks loses them too.
        Centred{"abc                                      defgh", 36,
                "                abc                 "}));

TEST(StatusMessageText, ShortTextsAreIndentedAndLongOnesCut) {
    EXPECT_EQ(StatusMessageText("File Saved."), "          File Saved.");
    std::string sixty(60, 'x');
    EXPECT_EQ(StatusMessageText(sixty.c_str()), sixty);
    std::string fifty_nine(59, 'y');
    EXPECT_EQ(StatusMessageText(fifty_nine.c_str()), std::string(10, ' ') + fifty_nine);
    std::string sixty_five(65, 'z');
    EXPECT_EQ(StatusMessageText(sixty_five.c_str()), sixty_five);
    std::string eighty(80, 'w');
    EXPECT_EQ(StatusMessageText(eighty.c_str()), std::string(72, 'w'));
}

} // namespace
