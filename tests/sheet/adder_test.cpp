/*
 * Checks how a list of text lines is added up and how the sum is written into a five-character
 * field. The table sends its lines through sum_of and compares the whole text, leading spaces
 * included, so alignment, rounding and the error cases are tested together. The second test hands
 * values straight to FormatAdderSum and looks mainly at the width.
 */
#include "sheet/adder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An empty list passes a count of 0, with a data() pointer that may be null; the table expects "
// 0" for it.
std::string sum_of(const std::vector<const char*>& lines) {
    char out[kSumTextSize];
    SumLinesText(lines.data(), static_cast<int>(lines.size()), out, sizeof out);
    return out;
}

TEST(AdderSum, LinesSumToTheTextTheFieldShows) {
    struct {
        std::vector<const char*> lines;
        const char* shown;
    } cases[] = {
        {{"   10", " 12.5", "    7"}, "29.50"},
        {{"   40", "   45"}, "   85"},
        {{"  abc"}, "error"},
        {{"    -"}, "error"},
        {{"   10", "  abc", "    5"}, "error"},
        {{" 7.25"}, " 7.25"},
        {{"123.4", " 0.05"}, "123.5"}, // 123.45 rounded to what fits
        {{"123.45"}, "123.5"},
        {{"   10", "     ", "", "   20"}, "   30"}, // blank lines are skipped
        {{"   -5", "   12"}, "    7"},
        {{"  100"}, "  100"},
        {{"   50", "   50"}, "  100"},
        {{}, "    0"},
        {{"     "}, "    0"},
        {{"99999"}, "99999"},
        {{"99999", "    1"}, "error"}, // 100000 does not fit
        {{"-9999", "   -1"}, "error"}, // nor does -10000
        {{"-9999"}, "-9999"},
        {{"9999.5"}, "10000"}, // no decimal fits: the whole number
        {{"99999.5"}, "error"},
        {{"1234.56"}, " 1235"},
        {{"12.345"}, "12.35"},
        {{"-7.25"}, "-7.25"},
        {{"-12.345"}, "-12.3"},
        {{"0.004"}, " 0.00"},
        {{"1e30"}, "error"},
        {{"  inf"}, "error"},
        {{"  nan"}, "error"},
        {{"0.333", "0.333", "0.334"}, "    1"},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const char* l : c.lines)
            label += std::string("[") + l + "]";
        EXPECT_EQ(sum_of(c.lines), c.shown) << label;
    }
}

TEST(AdderSum, FormattedSumFitsTheFieldAndTheBuffer) {
    char out[kSumTextSize];
    // 99.995 and 12345.5 have more digits than fit, and ten million is too long even as a whole
    // number.
    for (float v : {0.0f, 1.5f, -0.5f, 99.99f, 99.995f, 1e7f, -1e7f, 12345.5f}) {
        FormatAdderSum(v, false, out, sizeof out);
        EXPECT_EQ(std::string(out).size(), 5u) << v << " -> '" << out << "'";
    }
    FormatAdderSum(5.0f, true, out, sizeof out);
    EXPECT_STREQ(out, "error");
}

} // namespace
