// How the message texts are laid out in their boxes and on the status line.
#pragma once
#include <string>

// At most width characters of text, blanks trimmed, centred in width (half
// the free space, rounded down, on the left).
std::string CentredMessageText(const char* text, int width);

// A status-line message: a text shorter than 60 characters is indented by
// 10 blanks; the whole is cut to 72 characters.
std::string StatusMessageText(const char* text);
