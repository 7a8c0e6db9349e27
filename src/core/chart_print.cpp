/*
 * Turns one page of text lines into an ordered list of print steps; the printing itself happens
 * elsewhere. DistributionPrintSteps lays the steps down from top to bottom, and without line
 * graphics it sends each chart row through ChartUpperLine and ChartLowerLine, which convert it
 * byte by byte. The switches in ChartUpperChar and ChartLowerChar form one table in two halves, so
 * a code changed in one needs its partner changed in the other.
 */
#include "core/chart_print.h"

#include <cstring>

namespace {

void Text(std::vector<PrintStep>* steps, const char* text) {
    // A page line may fill all 80 bytes with no terminator; the bound stops the read from running
    // into the next line.
    steps->push_back({PRINT_TEXT, 0, std::string(text, strnlen(text, 80))});
}

void LineEnds(std::vector<PrintStep>* steps, int count) {
    steps->push_back({PRINT_LINE_ENDS, count, std::string()});
}

} // namespace

char ChartUpperChar(unsigned char c) {
    switch (c) {
    case 219:
        return '#';
    case 223:
        return '#';
    case 220:
        return ' ';
    case 194:
    case 218:
        return ' ';
    case 196:
        return ' ';
    case 180:
    case 197:
    case 195:
        return '|';
    default:
        break;
    }
    if (c >= '0' && c <= '9') return ' ';
    if (c < 32 || c >= 127) return ' ';
    return static_cast<char>(c);
}

char ChartLowerChar(unsigned char c) {
    switch (c) {
    case 219:
        return '#';
    case 223:
        return '-';
    case 220:
        return '#';
    case 194:
    case 218:
        return '+';
    case 196:
        return '-';
    case 180:
    case 197:
    case 195:
        return '|';
    default:
        break;
    }
    if (c < 32 || c >= 127) return ' ';
    return static_cast<char>(c);
}

std::string ChartUpperLine(const char* line) {
    std::string out;
    // Reads up to the zero byte, so the line must have one; null gives an empty string.
    for (const char* p = line; p && *p; ++p)
        out += ChartUpperChar(static_cast<unsigned char>(*p));
    return out;
}

std::string ChartLowerLine(const char* line) {
    std::string out;
    for (const char* p = line; p && *p; ++p)
        out += ChartLowerChar(static_cast<unsigned char>(*p));
    return out;
}

std::vector<PrintStep> DistributionPrintSteps(const char lines[14][80], int line_graphics) {
    std::vector<PrintStep> steps;
    LineEnds(&steps, 5);
    Text(&steps, line_graphics == 1 ? "     Distribution" : "Distribution");
    LineEnds(&steps, 2);
    Text(&steps, lines[0]);
    Text(&steps, lines[1]);
    LineEnds(&steps, 2);
    for (int i = 2; i <= 4; ++i)
        Text(&steps, lines[i]);
    LineEnds(&steps, 2);
    if (line_graphics == 1) {
        for (int i = 5; i <= 12; ++i)
            Text(&steps, lines[i]);
    } else {
        // Seven chart rows become fourteen text steps, the upper half pushed before the lower.
        for (int i = 5; i <= 11; ++i) {
            steps.push_back({PRINT_TEXT, 0, ChartUpperLine(lines[i])});
            steps.push_back({PRINT_TEXT, 0, ChartLowerLine(lines[i])});
        }
        Text(&steps, lines[12]);
    }
    steps.push_back({PRINT_NEW_PAGE, 1, std::string()});
    return steps;
}
