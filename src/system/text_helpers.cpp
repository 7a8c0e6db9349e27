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
int Within(int value, int limit) {
    return value < 0 || value >= limit ? 0 : value;
}

int TwoDigitYear(const std::tm& when) {
    int year = (when.tm_year + 1900) % 100;
    return year < 0 ? year + 100 : year;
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
            if (n == limit) break;
            dst[n++] = '\r';
        }
    }
    dst[n] = '\0';
}

} // namespace

int DateTextFor(const std::tm& when, char* buf) {
    std::snprintf(buf, 9, "%2d/%2d/%02d", Within(when.tm_mon, 12) + 1, Within(when.tm_mday, 32),
                  TwoDigitYear(when));
    return 1;
}

int TimeTextFor(const std::tm& when, char* buf) {
    const int hour = Within(when.tm_hour, 24);
    const int minute = Within(when.tm_min, 60);
    if (hour >= 12)
        std::snprintf(buf, 7, "%2d:%2.2dp", hour > 12 ? hour - 12 : hour, minute);
    else
        std::snprintf(buf, 7, "%2d:%2.2da", hour, minute);
    return 1;
}

int CtimeTextFor(const std::tm& when, char* buf) {
    std::snprintf(buf, 26, "%s %s %2d %02d:%02d:%02d %04d\n", kDays[Within(when.tm_wday, 7)],
                  kMonths[Within(when.tm_mon, 12)], Within(when.tm_mday, 32),
                  Within(when.tm_hour, 24), Within(when.tm_min, 60), Within(when.tm_sec, 61),
                  Within(when.tm_year + 1900, 10000));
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
    CopyWithCarriageReturns(out, text, size);
    return lines;
}
