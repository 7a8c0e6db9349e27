/*
 * Walks a comma-separated list from the left and counts only items that hold characters, so in
 * "a,,b" item 1 is "b".
 */
#include "core/nth_choice.h"

#include <cstring>

int NthChoice(const char* list, int n, char* out) {
    out[0] = '\0';
    if (!list || n < 0) return 0;
    int index = 0;
    const char* p = list;
    while (*p) {
        const char* e = std::strchr(p, ',');
        std::size_t len = e ? static_cast<std::size_t>(e - p) : std::strlen(p);
        if (len > 0) {
            if (index == n) {
                if (len > 80) len = 80;
                std::memcpy(out, p, len);
                out[len] = '\0';
                return 1;
            }
            ++index;
        }
        if (!e) break;
        p = e + 1;
    }
    return 0;
}

int ChoiceCount(const char* list) {
    char buf[81];
    int n = 0;
    // Asks for items 0, 1, 2 and so on until one is missing; each call scans from the start.
    while (NthChoice(list, n, buf))
        ++n;
    return n;
}
