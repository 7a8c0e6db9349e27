/*
 * Formats dates and times into fixed-size buffers, tests texts for blanks and wraps notes in
 * place. The functions without a time argument take the local time from NowOrEpoch and pass it to
 * their For counterparts, which bring each field into range before printing. Wrapping first builds
 * the whole result in a string, then copies it back over the text with carriage returns added and
 * the length limited.
 */
#include "system/text_helpers.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kContentScan = 20;
constexpr int kBlankScan = 2000;

const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Keeps a value inside 0..limit-1 so that a damaged time cannot widen a text.
unsigned Within(int value, int limit) {
    return value < 0 || value >= limit ? 0u : static_cast<unsigned>(value);
}

unsigned TwoDigitYear(const std::tm& when) {
    int year = (when.tm_year + 1900) % 100;
    // The remainder of a negative year is negative: -5 becomes 95. A tm_year of 105 is 2005 and
    // gives 5.
    return static_cast<unsigned>(year < 0 ? year + 100 : year);
}

// Copies src into dst, a line feed becoming LF CR, stopping before more than
// size - 1 characters would be written; terminates dst.
void CopyWithCarriageReturns(const std::string& src, char* dst, int size) {
    const std::size_t limit = static_cast<std::size_t>(size - 1);
    std::size_t n = 0;
    for (char c : src) {
        if (n == limit) break;
        dst[n++] = c;
        if (c == '\n') {
            // A line feed that takes the last free place goes without its carriage return, which
            // leaves room for the terminator.
            if (n == limit) break;
            dst[n++] = '\r';
        }
    }
    dst[n] = '\0';
}

} // namespace

int DateTextFor(const std::tm& when, char* buf) {
    std::snprintf(buf, 9, "%2u/%2u/%02u", (Within(when.tm_mon, 12) + 1) % 100u,
                  Within(when.tm_mday, 32) % 100u, TwoDigitYear(when) % 100u);
    return 1;
}

int TimeTextFor(const std::tm& when, char* buf) {
    const unsigned hour = Within(when.tm_hour, 24) % 24u;
    const unsigned minute = Within(when.tm_min, 60) % 60u;
    if (hour >= 12)
        std::snprintf(buf, 7, "%2u:%2.2up", hour > 12 ? hour - 12 : hour, minute);
    else
        std::snprintf(buf, 7, "%2u:%2.2ua", hour, minute);
    return 1;
}

int CtimeTextFor(const std::tm& when, char* buf) {
    // The limits let day 31 and the leap second 60 through; anything outside its range becomes 0,
    // which also keeps the name indexes inside their tables.
    std::snprintf(buf, 26, "%s %s %2u %02u:%02u:%02u %04u\n", kDays[Within(when.tm_wday, 7) % 7u],
                  kMonths[Within(when.tm_mon, 12) % 12u], Within(when.tm_mday, 32) % 32u,
                  Within(when.tm_hour, 24) % 24u, Within(when.tm_min, 60) % 60u,
                  Within(when.tm_sec, 61) % 61u, Within(when.tm_year + 1900, 10000) % 10000u);
    return 1;
}

int LocalTimeNow(std::tm* out) {
    if (!out) return -1;
    std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, out)) return -1;
    return 1;
}

namespace {

std::tm NowOrEpoch() {
    std::tm when{};
    if (LocalTimeNow(&when) != 1) {
        // Cleared again in case the failed call left something behind. The day must be set to 1,
        // since a zeroed tm has day 0.
        when = std::tm{};
        when.tm_mday = 1;
        when.tm_year = 70;
    }
    return when;
}

} // namespace

int DateText(char* buf) {
    return DateTextFor(NowOrEpoch(), buf);
}

int TimeText(char* buf) {
    return TimeTextFor(NowOrEpoch(), buf);
}

int CtimeText(char* buf) {
    return CtimeTextFor(NowOrEpoch(), buf);
}

// Not the opposite of TextIsBlank: 30 blanks followed by a letter give 0 from both, because this
// scan stops sooner. Only the space counts as blank, so a tab or a line feed is content.
int TextHasContent(const char* text) {
    if (!text) return 0;
    for (int i = 0; i < kContentScan && text[i] != '\0'; ++i)
        if (text[i] != ' ') return 1;
    return 0;
}

int TextIsBlank(const char* text) {
    if (!text) return 1;
    for (int i = 0; i < kBlankScan && text[i] != '\0'; ++i)
        if (text[i] != ' ') return 0;
    return 1;
}

int WrapText(char* text, int width, int size) {
    // A width of 1 would never end: the one character read would be handed on to the next line
    // each time.
    if (!text || text[0] == '\0' || width <= 1 || size < 1) return 0;
    const std::string src = text;
    const std::size_t w = static_cast<std::size_t>(width);
    std::string out;
    out.reserve(src.size() + src.size() / w + 2);
    int lines = 0;
    std::size_t pos = 0;
    while (pos < src.size()) {
        ++lines;
        std::string line;
        std::size_t last_blank = std::string::npos; // index in line
        bool ended = false;
        while (pos < src.size()) {
            const char c = src[pos++];
            if (c == '\n') {
                line += '\n';
                ended = true;
                break;
            }
            if (c == ' ') last_blank = line.size();
            line += c;
            if (line.size() == w) break;
        }
        // A full line has no place left for its break. With width 10, "hello world foo" is read as
        // far as "hello worl"; the blank at 5 moves pos from 10 back to 6, giving "hello" and
        // "world foo". With width 4, "abcdef" has no blank and gives "abc" and "def".
        if (!ended && line.size() == w) {
            if (last_blank != std::string::npos) {
                // The last blank becomes the break; the next line starts after it.
                pos -= line.size() - last_blank - 1;
                line.resize(last_blank);
            } else {
                // The last character moves down to start the next line.
                --pos;
                line.pop_back();
            }
            line += '\n';
        }
        out += line;
    }
    // The lines were counted before this cut, so the count may be higher than what fits in size.
    CopyWithCarriageReturns(out, text, size);
    return lines;
}
