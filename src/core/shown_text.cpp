/*
 * Walks the text one UTF-8 character at a time, copying ordinary characters byte for byte and
 * writing the others as hexadecimal escapes, until the text ends or the character limit is
 * reached.
 */
#include "core/shown_text.h"

#include "core/cp437.h"

#include <cstdio>

namespace {

std::string Escape(const char* format, unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

} // namespace

std::string ShownText(const std::string& text, std::size_t max_characters) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Tested before decoding, so a text of exactly the limit is not cut. With a limit of 3,
        // "abcde" gives "abc... (5 characters)".
        if (max_characters && characters == max_characters) {
            std::size_t total = characters;
            for (std::size_t j = i; j < text.size();) {
                char32_t cp = 0;
                const int n = utf8_decode_one(s + j, text.size() - j, &cp);
                j += n > 0 ? static_cast<std::size_t>(n) : 1;
                ++total;
            }
            return out + "... (" + std::to_string(total) + " characters)";
        }
        char32_t cp = 0;
        const int n = utf8_decode_one(s + i, text.size() - i, &cp);
        if (n <= 0) {
            out += Escape("\\x%02X", s[i]);
            ++i;
        } else {
            if (cp < 0x20 || cp == 0x7F)
                out += Escape("\\x%02X", static_cast<unsigned>(cp));
            else if (cp >= 0x80 && cp <= 0x9F)
                out += Escape("\\u%04X", static_cast<unsigned>(cp));
            else
                out.append(text, i, static_cast<std::size_t>(n));
            i += static_cast<std::size_t>(n);
        }
        ++characters;
    }
    return out;
}
