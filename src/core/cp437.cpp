// The PC character set and its Unicode code points.
#include "core/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// Code points of the bytes 0..31 (byte 0 shows as a blank), 127 and 128..255.
// Bytes 32..126 are ASCII.
// clang-format off
constexpr char32_t kLow[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

constexpr char32_t kHouse = U'\u2302'; // byte 127

// Indexed by the byte less 128: byte 0x82 is entry 2, U+00E9.
constexpr char32_t kHigh[128] = {
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
// clang-format on

struct Glyph {
    char32_t cp;
    unsigned char byte;
};

// The non-ASCII code points of bytes 1..31, 127 and 128..255, sorted by code point.
const std::array<Glyph, 31 + 1 + 128>& glyphs_by_code_point() {
    // Built on the first call and kept; C++ runs the initialization of a local static once, even
    // with several threads.
    static const std::array<Glyph, 31 + 1 + 128> table = [] {
        std::array<Glyph, 31 + 1 + 128> t{};
        std::size_t n = 0;
        // Byte 0 is left out because it shows as a blank, whose code point belongs to byte 32.
        // Bytes 1 to 31, 127 and 128 to 255 make 160 entries, which fill the array exactly.
        for (unsigned b = 1; b < 32; ++b)
            t[n++] = {kLow[b], static_cast<unsigned char>(b)};
        t[n++] = {kHouse, 127};
        for (unsigned b = 128; b < 256; ++b)
            t[n++] = {kHigh[b - 128], static_cast<unsigned char>(b)};
        // cp437_from_unicode searches by halves and depends on this order.
        std::sort(t.begin(), t.end(), [](const Glyph& a, const Glyph& b) { return a.cp < b.cp; });
        return t;
    }();
    return table;
}

// Splits the code point into groups of six bits from the low end, each in a byte marked 0x80; the
// lead byte holds the rest and shows the length. U+2592 gives E2 96 92. The value is not checked,
// so it must be a real code point.
void utf8_append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

// *cp is written only when a whole character has been read. For E2 96 92 the lead leaves 2, the
// next byte makes it 0x96 and the last one 0x2592, with 3 returned.
int utf8_decode_one(const unsigned char* s, std::size_t len, char32_t* cp) {
    if (len == 0) return 0;
    unsigned char lead = s[0];
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    int need = 0;
    char32_t value = 0;
    // The second byte's range rules out overlong forms, surrogates and
    // values past U+10FFFF before the character is complete.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0xC0 and 0xC1 could only begin two-byte forms of ASCII characters, so the range starts
    // at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        value = lead & 0x0F;
        // After 0xE0 a second byte below 0xA0 would give a value under 0x800, which fits in two
        // bytes. After 0xED one above 0x9F would give a surrogate, U+D800 or higher.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        value = lead & 0x07;
        // After 0xF0 a second byte below 0x90 would give a value under 0x10000, which fits in
        // three bytes. After 0xF4, 0x90 would already give 0x110000.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // A continuation byte on its own, 0xC0, 0xC1 and 0xF5 to 0xFF end here.
        return -1;
    }
    for (int i = 1; i < need; ++i) {
        // The length is tested byte by byte, so a wrong byte is reported ahead of a missing one:
        // E2 96 alone returns 0, but E2 41 returns -1.
        if (static_cast<std::size_t>(i) >= len) return 0;
        unsigned char c = s[i];
        if (i == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80) return -1;
        value = (value << 6) | (c & 0x3F);
    }
    *cp = value;
    return need;
}

char32_t cp437_to_unicode(unsigned char byte) {
    if (byte < 32) return kLow[byte];
    if (byte < 127) return byte;
    if (byte == 127) return kHouse;
    return kHigh[byte - 128];
}

int cp437_from_unicode(char32_t cp) {
    // Control codes keep their value and do not pass through the table, so U+000A and the glyph
    // U+25D9 both give byte 10.
    if (cp < 128) return static_cast<int>(cp);
    const auto& table = glyphs_by_code_point();
    auto it = std::lower_bound(table.begin(), table.end(), cp,
                               [](const Glyph& g, char32_t c) { return g.cp < c; });
    // lower_bound stops at the first entry not below cp, which may be a different character, so
    // equality must be tested.
    if (it == table.end() || it->cp != cp) return -1;
    return it->byte;
}

std::string cp437_from_utf8(const char* utf8) {
    std::string out;
    if (utf8 == nullptr) return out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* end = s + std::strlen(utf8);
    // Each character read takes at least one byte and gives exactly one, so the result is never
    // longer than the input.
    out.reserve(static_cast<std::size_t>(end - s));
    while (s < end) {
        char32_t cp = 0;
        int len = utf8_decode_one(s, static_cast<std::size_t>(end - s), &cp);
        // A character cut short at the end (0) is treated like a wrong one (-1). Moving on by one
        // byte keeps the loop going and lets the next valid character be found.
        if (len <= 0) { // not UTF-8: the byte is kept as it is
            out += static_cast<char>(*s++);
            continue;
        }
        int byte = cp437_from_unicode(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        s += len;
    }
    return out;
}

std::string cp437_to_utf8(const std::string& cp437) {
    std::string out;
    // An estimate only: ASCII takes one byte and line-drawing characters take three, and the
    // string grows when needed.
    out.reserve(cp437.size() * 2);
    for (char c : cp437)
        utf8_append(out, cp437_to_unicode(static_cast<unsigned char>(c)));
    return out;
}

// Differs from cp437_from_utf8 in what it does with a bad byte: a lone 0xE9 becomes "?" here,
// where the other would keep it and show it as U+0398. The length comes from the string, so a NUL
// does not end the name.
std::string cp437_from_file_name(const std::string& utf8) {
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t left = utf8.size();
    while (left > 0) {
        char32_t cp = 0;
        int n = utf8_decode_one(p, left, &cp);
        int byte = n > 0 ? cp437_from_unicode(cp) : -1;
        // Testing for more than 0 turns a NUL into "?" as well, so the result holds no NUL byte.
        out.push_back(byte > 0 ? static_cast<char>(byte) : '?');
        if (n <= 0) n = 1;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return out;
}
