/*
 * Fits message texts to fixed widths, taking a null text as empty.
 */
#include "ui/message_text.h"

#include "core/text_justify.h"

#include <cstring>

std::string CentredMessageText(const char* text, int width) {
    char buf[128] = {};
    if (width < 0) width = 0;
    // Keeps the terminator at buf[width] inside the 128 bytes.
    if (width > 127) width = 127;
    std::strncpy(buf, text ? text : "", static_cast<std::size_t>(width));
    buf[width] = '\0';
    justify_centre(buf, width);
    return std::string(buf, static_cast<std::size_t>(width));
}

std::string StatusMessageText(const char* text) {
    std::string t = text ? text : "";
    // Indenting comes before the cut: 59 characters become 69 and lose nothing.
    if (t.size() < 60) t = std::string(10, ' ') + t;
    if (t.size() > 72) t.resize(72);
    return t;
}
