// Fixed-width text helpers.
#include "core/text_justify.h"

#include <cstring>

namespace {

// Moves the text's characters [from, from + count) to position to, fills
// the rest of width with blanks (before or after, as to says) and ends the
// text at width.
void place(char* text, int width, int from, int count, int to) {
    if (count > width - to) count = width - to;
    std::memmove(text + to, text + from, static_cast<std::size_t>(count));
    std::memset(text, ' ', static_cast<std::size_t>(to));
    std::memset(text + to + count, ' ', static_cast<std::size_t>(width - to - count));
    text[width] = '\0';
}

int leading_blanks(const char* text, int length) {
    int n = 0;
    while (n < length && text[n] == ' ')
        ++n;
    return n;
}

int without_trailing_blanks(const char* text, int length) {
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return length;
}

} // namespace

int justify_left(char* text, int width) {
    if (text == nullptr || width < 0) return 0;
    int length = static_cast<int>(std::strlen(text));
    int lead = leading_blanks(text, length);
    place(text, width, lead, length - lead, 0);
    return 1;
}

int justify_right(char* text, int width) {
    if (text == nullptr || width < 0) return 0;
    int length = without_trailing_blanks(text, static_cast<int>(std::strlen(text)));
    int to = length < width ? width - length : 0;
    place(text, width, 0, length, to);
    return 1;
}

int justify_centre(char* text, int width) {
    if (text == nullptr || width < 0) return 0;
    int length = static_cast<int>(std::strlen(text));
    int lead = leading_blanks(text, length);
    int end = without_trailing_blanks(text, length);
    int count = end > lead ? end - lead : 0; // a text of blanks only has none left
    int to = count < width ? (width - count) / 2 : 0;
    place(text, width, lead, count, to);
    return 1;
}

int pad_right(char* text, int width) {
    if (text == nullptr || width < 0) return 0;
    place(text, width, 0, static_cast<int>(std::strlen(text)), 0);
    return 1;
}
