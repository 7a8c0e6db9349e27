// Letter grades: reading a cell text as one of the 13 grades A+ .. F, and the
// grade's number in the class's letter-grade table.
#pragma once

#include "core/class_data.h"

// Index of each grade in the class's table of grade values.
enum : int {
    GRADE_A_PLUS = 0,
    GRADE_A = 1,
    GRADE_F = 12,
};

// Reads text as a letter grade. Only the first 30 characters are looked at.
// The first two characters that are not blanks (the space character only),
// taken in capitals, decide: the first is the letter A, B, C, D or F, the
// second (if any) a "+" or "-" modifier; anything after them is ignored.
// A+ is 0, A 1, A- 2, B+ 3, ... D- 11, and F is 12 whatever its modifier.
// 1 and the index, or 0 when the text is not a grade (index untouched): a
// second character other than "+" or "-" ("B*", "AB", "L=B"), another first
// letter ("E"), or no letter at all. A null text is not a grade.
inline int ReadLetterGrade(const char* text, int* index);

// The name of a grade index 0..12: "A+", "A", "A-", ... "D-", "F".
const char* LetterGradeName(int index);

// Inline: averaging reads every letter cell of the class.
inline int ReadLetterGrade(const char* text, int* index) {
    if (!text) return 0;
    char taken[2] = {'\0', '\0'};
    int count = 0;
    for (int i = 0; i < 30 && text[i] != '\0' && count < 2; ++i) {
        const char c = text[i];
        if (c != ' ')
            taken[count++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    int modifier;
    switch (taken[1]) {
    case '+':
        modifier = -1;
        break;
    case '-':
        modifier = 1;
        break;
    case '\0':
        modifier = 0;
        break;
    default:
        return 0;
    }
    int found;
    switch (taken[0]) {
    case 'A':
        found = 1 + modifier;
        break;
    case 'B':
        found = 4 + modifier;
        break;
    case 'C':
        found = 7 + modifier;
        break;
    case 'D':
        found = 10 + modifier;
        break;
    case 'F':
        found = GRADE_F;
        break;
    default:
        return 0;
    }
    if (index) *index = found;
    return 1;
}
