// Feeds arbitrary score-cell texts to the readers of scores: the real number
// of a "Num" cell, the letter grade of a "Let" cell and the marks. Nothing may
// crash or read past the cell, and a letter grade read is one of the 13.
// (Numbers are read the way "%f" reads them, so "nan" and "inf" are numbers.)
#include "core/letter_grades.h"
#include "core/class_data.h"
#include "core/score_cell.h"
#include "support/core_inspection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The cell as the table holds it: at most 6 characters and a terminator.
    char cell[7] = {};
    std::memcpy(cell, data, size < 6 ? size : 6);
    float f = 0;
    ReadScoreCell(cell, &f);
    double d = 0;
    ReadScoreDouble(cell, &d);
    const ClassData cls; // a new class: its letter grades as a class starts
    int grade = -1;
    if (ReadLetterGrade(cell, &grade) == 1 && (grade < 0 || grade >= 13)) std::abort();
    for (int numeric = 0; numeric <= 1; ++numeric)
        ReadCellValue(cls, cell, numeric, &f);
    TextHasDoubleX(cell);
    TextHasNonBlank(cell);
    // A longer text through the plain scanners.
    std::string_view whole(reinterpret_cast<const char*>(data), size);
    std::string text(whole.substr(0, 64));
    score_cell_detail::ScanFloat(text.c_str(), &f);
    score_cell_detail::ScanDouble(text.c_str(), &d);
    char out[32];
    if (ReadScoreDouble(text.c_str(), &d)) FormatFixed6(d, 2, out, sizeof out);
    return 0;
}
