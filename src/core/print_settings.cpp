/*
 * Keeps a custom print line's selection in two views that change together: order lists elements by
 * place, chosen flags them by element number.
 */
#include "core/print_settings.h"

#include "core/report.h"

#include <cstdio>

void ClearSelection(CustomSelection* s) {
    // Clears all 39 places, one more than there are elements.
    for (int i = 0; i < 39; ++i) {
        s->order[i] = -1;
        s->chosen[i] = 0;
    }
    s->count = 0;
}

int SelectColumn(CustomSelection* s, int n, char* label, Report* report) {
    if (n < 0 || n >= kElementCount) return 0;
    if (s->chosen[n]) {
        if (report) report->Beep(1500, 1);
        return 0;
    }
    if (s->count >= kElementCount) return 0;
    s->order[s->count] = static_cast<short>(n);
    s->chosen[n] = 1;
    ++s->count;
    if (label) std::snprintf(label, 8, "(%u>", static_cast<unsigned>(s->count) % 100u);
    return 1;
}

int SelectionEntry(const CustomSelection& s, int i) {
    return i >= 0 && i < kElementCount ? s.order[i] : -1;
}

void LabelSelection(const CustomSelection& s, char (*labels)[8]) {
    for (int i = 0; i < kElementCount; ++i)
        labels[i][0] = '\0';
    for (int i = 0; i < kElementCount; ++i) {
        // Turns order around: order[0] = 4 writes "(1>" into labels[4]. The range check skips the
        // -1 of unused places.
        int n = s.order[i];
        if (n >= 0 && n < kElementCount) std::snprintf(labels[n], 8, "(%d>", i + 1);
    }
}
