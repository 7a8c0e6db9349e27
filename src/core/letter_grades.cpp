/*
 * Looks up the display text of a grade index; an index outside 0..12 gives "".
 */
#include "core/letter_grades.h"

#include "core/class_data.h"

const char* LetterGradeName(int index) {
    static const char* const kNames[] = {"A+", "A",  "A-", "B+", "B",  "B-", "C+",
                                         "C",  "C-", "D+", "D",  "D-", "F"};
    return (index >= 0 && index < kGradeCount) ? kNames[index] : "";
}
