#include "core/search_fold.h"

#include "core/cp437.h"

namespace {

// What each byte from 128 up folds to ("" keeps the byte).
const char* const kHigh[128] = {
    // 0x80: Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "c", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "a", "a",
    // 0x90: É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "e", "ae", "ae", "o", "o", "o", "u", "u", "y", "o", "u", "", "", "", "", "f",
    // 0xA0: á í ó ú ñ Ñ
    "a", "i", "o", "u", "n", "n", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    // 0xE0: α ß
    "", "ss", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
};

// The Latin-1 letters U+00C0 to U+00FF without their accents (× and ÷ are
// no letters: ""), and the base letters of Latin Extended-A U+0100 to U+017F.
const char* const kLatin1[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "y",
};
const char kExtendedA[] = "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkklllllll"
                          "lllnnnnnnnnnoooooooorrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";

} // namespace

std::string FoldForSearch(const std::string& cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (unsigned char c : cp437) {
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (c >= 0x80 && kHigh[c - 0x80][0]) {
            out += kHigh[c - 0x80];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int FoldedContains(const std::string& text, const std::string& part) {
    return FoldForSearch(text).find(FoldForSearch(part)) != std::string::npos ? 1 : 0;
}

std::string FoldUtf8ForSearch(const std::string& utf8) {
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        const int n = utf8_decode_one(s + i, utf8.size() - i, &cp);
        if (n <= 0) {
            out += '?';
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(n);
        const int byte = cp437_from_unicode(cp);
        if (byte >= 0) {
            out += FoldForSearch(std::string(1, static_cast<char>(byte)));
        } else if (cp >= 0xC0 && cp <= 0xFF && kLatin1[cp - 0xC0][0]) {
            out += kLatin1[cp - 0xC0];
        } else if (cp >= 0x100 && cp < 0x100 + sizeof kExtendedA - 1) {
            out += kExtendedA[cp - 0x100];
        } else {
            out += '?';
        }
    }
    return out;
}
