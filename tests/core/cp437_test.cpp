#include "core/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string bytes_from(unsigned first, unsigned last) {
    std::string s;
    for (unsigned b = first; b <= last; ++b)
        s += static_cast<char>(b);
    return s;
}

} // namespace

TEST(Cp437, EveryByteHasItsOwnCodePointAndComesBack) {
    std::set<char32_t> seen;
    for (unsigned b = 1; b < 256; ++b) {
        char32_t cp = cp437_to_unicode(static_cast<unsigned char>(b));
        EXPECT_TRUE(seen.insert(cp).second)
            << "byte " << b << " shares U+" << std::hex << unsigned(cp);
        EXPECT_EQ(cp437_from_unicode(cp), static_cast<int>(b)) << "byte " << b;
    }
    // Byte 0 shows as a blank; the code point 0 still names byte 0.
    EXPECT_EQ(cp437_to_unicode(0), U' ');
    EXPECT_EQ(cp437_from_unicode(0), 0);
}

TEST(Cp437, AllBytesSurviveUtf8AndBack) {
    std::string all = bytes_from(1, 255);
    std::string utf8 = cp437_to_utf8(all);
    EXPECT_NE(utf8, all); // the upper half and the PC glyphs are multi-byte in UTF-8
    EXPECT_EQ(cp437_from_utf8(utf8.c_str()), all);
}

TEST(Cp437, PcGlyphsOfTheControlBytes) {
    EXPECT_EQ(cp437_to_utf8(bytes_from(1, 31)), "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
    EXPECT_EQ(cp437_to_utf8(std::string(1, '\x7F')), "⌂");
    EXPECT_EQ(cp437_to_utf8(bytes_from(32, 126)), bytes_from(32, 126)); // ASCII as it is
}

TEST(Cp437, UpperHalf) {
    EXPECT_EQ(cp437_to_utf8(bytes_from(128, 191)),
              "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
              "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐");
    EXPECT_EQ(cp437_to_utf8(bytes_from(192, 255)), "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                                                   "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0");
}

TEST(Cp437, KnownGlyphs) {
    struct Anchor {
        unsigned byte;
        char32_t cp;
    };
    const Anchor anchors[] = {
        {196, U'─'}, {179, U'│'}, {218, U'┌'}, {191, U'┐'}, {192, U'└'}, {217, U'┘'},
        {195, U'├'}, {180, U'┤'}, {194, U'┬'}, {193, U'┴'}, {197, U'┼'}, {205, U'═'},
        {186, U'║'}, {201, U'╔'}, {187, U'╗'}, {200, U'╚'}, {188, U'╝'}, {219, U'█'},
        {220, U'▄'}, {223, U'▀'}, {176, U'░'}, {177, U'▒'}, {178, U'▓'}, {251, U'√'},
        {16, U'►'},  {17, U'◄'},  {250, U'·'}, {249, U'∙'}, {254, U'■'}, {255, U'\u00A0'},
        {130, U'é'}, {225, U'ß'}, {224, U'α'}, {230, U'µ'}, {253, U'²'}, {127, U'⌂'},
    };
    for (const Anchor& a : anchors) {
        EXPECT_EQ(cp437_to_unicode(static_cast<unsigned char>(a.byte)), a.cp) << a.byte;
        EXPECT_EQ(cp437_from_unicode(a.cp), static_cast<int>(a.byte)) << a.byte;
    }
}

TEST(Cp437, CodePointsOutsideTheSet) {
    const char32_t missing[] = {U'€', U'β', U'Ā', U'中', U'\uFFFD', U'\U0001F600', 0x110000};
    for (char32_t cp : missing)
        EXPECT_EQ(cp437_from_unicode(cp), -1) << std::hex << unsigned(cp);
    EXPECT_EQ(cp437_from_unicode(U'A'), 'A');
    EXPECT_EQ(cp437_from_unicode(U'\n'), '\n'); // ASCII control codes are themselves
}

TEST(Cp437, TemplateLiteralWithBoxDrawing) {
    const std::string expected = {'\xDA', '\xC4', '\xC4', '\xBF', '\n',   '\xB3', 'a',    '\xFB',
                                  '\xB3', '\n',   '\xC0', '\xC4', '\xC4', '\xD9', '\x10', ' '};
    EXPECT_EQ(cp437_from_utf8("┌──┐\n│a√│\n└──┘► "), expected);
}

TEST(Cp437, Utf8ToCp437EdgeCases) {
    struct Case {
        const char* utf8;
        std::string cp437;
    };
    const Case cases[] = {
        {"", ""},
        {"a€b", "a?b"},            // no CP437 byte: '?'
        {"\xF0\x9F\x98\x80", "?"}, // four-byte form, not in the set
        {"a\xFF"
         "b",
         "a\xFF"
         "b"},                                    // never valid in UTF-8: kept
        {"\x80x", "\x80x"},                       // stray continuation byte
        {"\xE2\x94", "\xE2\x94"},                 // cut short at the end
        {"\xE2\x94x", "\xE2\x94x"},               // cut short before a character
        {"\xC0\xAF", "\xC0\xAF"},                 // overlong '/'
        {"\xE0\x80\xAF", "\xE0\x80\xAF"},         // overlong, three bytes
        {"\xED\xA0\x80", "\xED\xA0\x80"},         // a surrogate
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"}, // past U+10FFFF
        {"\xC3\xA9\xC3", "\x82\xC3"},             // é, then a cut-off lead byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp437_from_utf8(c.utf8), c.cp437) << c.utf8;
    EXPECT_EQ(cp437_from_utf8(nullptr), "");
}

TEST(Cp437, ByteZeroPrintsAsBlank) {
    EXPECT_EQ(cp437_to_utf8(std::string("a\0b", 3)), "a b");
}

TEST(Cp437, Utf8DecodeOne) {
    struct Case {
        const char* bytes;
        std::size_t len;
        int result;
        char32_t cp;
    };
    const Case cases[] = {
        {"A", 1, 1, U'A'},
        {"\xC3\xA9", 2, 2, U'é'},
        {"\xE2\x94\x80", 3, 3, U'─'},
        {"\xF0\x9F\x98\x80", 4, 4, U'\U0001F600'},
        {"\xE2\x94\x80", 2, 0, 0}, // needs one more byte
        {"\xF0\x9F", 2, 0, 0},
        {"", 0, 0, 0},
        {"\xE0\x80", 2, -1, 0}, // an overlong form is refused at its second byte
        {"\xED\xA0", 2, -1, 0}, // so is a surrogate
        {"\xF4\x90", 2, -1, 0}, // and a value past U+10FFFF
        {"\xC3"
         "A",
         2, -1, 0}, // a lead byte without its continuation
        {"\x80", 1, -1, 0},
        {"\xC1\xBF", 2, -1, 0},
        {"\xF5\x80\x80\x80", 4, -1, 0},
    };
    for (const Case& c : cases) {
        char32_t cp = 0;
        int r = utf8_decode_one(reinterpret_cast<const unsigned char*>(c.bytes), c.len, &cp);
        EXPECT_EQ(r, c.result) << testing::PrintToString(std::string(c.bytes, c.len));
        if (r > 0) {
            EXPECT_EQ(cp, c.cp);
        }
    }
}
