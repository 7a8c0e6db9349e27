// The vocabulary of score cells and average texts: reading a cell as a real
// number, the marks a cell may hold, the texts an average may take, the test
// of which columns hold scores, and writing computed numbers as fixed texts.
//
// A score cell is a text of at most 6 characters. In a numeric column it
// reads as a real number the way scanf's "%f" reads it; in a letter column as
// a letter grade (letter_grades.h). A cell that does not read may hold a mark:
//   "*"        the student's average becomes "     *";
//   "H", "L"   (capitals) the score was dropped as highest / lowest;
//   "X", "x"   the column is excused for this student;
//   "XX"       (any case) excused, and the first score to be dropped.
#pragma once

// The two average texts that are not numbers.
inline constexpr char kAverageStar[] = "     *";
inline constexpr char kAverageError[] = "   err";

#include <cstdint>

// Reads a real number from the start of text exactly as sscanf(text, "%f")
// does in the C locale: leading white space skipped, an optional sign, then a
// decimal number with optional exponent, a hexadecimal number ("0x..."), "inf",
// "infinity" or "nan" (any case); the number ends at the first character that
// cannot belong to it ("85x" reads 85, "1e" reads 1). The decimal point is
// always "." whatever the program's locale. 1 and the value, or 0 when no
// number starts the text (value untouched). A null text does not read.
inline int ReadScoreReal(const char* text, float* value);

// The same with a 64-bit result, as sscanf(text, "%lf").
inline int ReadScoreDouble(const char* text, double* value);

// Reads a score cell of a student record (its 7-byte field, terminated within
// it) exactly as ReadScoreReal reads its text, faster for the common shape:
// blanks, then digits with at most one ".".
inline int ReadScoreCell(const char (&cell)[7], float* value);

// 1 when text holds the character c anywhere (before its terminator).
int TextHasChar(const char* text, char c);

// 1 when text holds two X's in a row, compared in capitals ("XX", "xX", ...).
int TextHasDoubleX(const char* text);

// 1 when text holds a character other than a blank (the space character).
int TextHasNonBlank(const char* text);

// 1 when the column's cells hold numbers: its type text begins with "N".
// Any other type is a letter column.
int ColumnIsNumeric(int column);

// The full marks of a column: its points for a numeric column, the top grade
// value for a letter column.
double ColumnFullMarks(int column);

// Reads a cell by its column's kind: a number in a numeric column, in a letter
// column the grade value of its letter (an A+ keeps the A+ value). 1 and the
// value, 0 when the cell does not read.
int ReadCellValue(const char* text, int numeric, float* value);

// The column selection of the averaging commands and the page test of the
// distribution screen: selection[i] = 1 when at least one student's cell i
// holds a character other than a blank, else 0. 1 when some column was
// selected, 0 when none, -1 when there is no student table (all flags 0).
int SelectColumnsWithScores(short selection[24]);

// Writes value as printf's "%6.<decimals>f" would, decimals 0 to 9, into out
// (size bytes, always terminated when size > 0; the text is cut to size - 1
// characters). Returns the length of the whole text, as snprintf does. The
// usual case, a finite value below 2^31 in size, is written without the C
// library and gives the same characters, rounding half to even on the exact
// binary value.
int FormatFixed6(double value, int decimals, char* out, int size);

// The readers above are inline: averaging reads every cell of the class. The
// plain decimal forms ("  85", "-3.5", ".5", "5.") are converted here; the
// rare ones (exponents, hexadecimal, inf, nan, long digit strings) by the C
// library's scanf under the C locale.
namespace score_cell_detail {

int ScanFloat(const char* text, float* value);
int ScanDouble(const char* text, double* value);
inline int Scan(const char* text, float* value) {
    return ScanFloat(text, value);
}
inline int Scan(const char* text, double* value) {
    return ScanDouble(text, value);
}

inline constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Reads digits with at most one point from p onward: the value of the
// digits as a whole number (the first kept_digits of them), how many digits
// there were and how many after the point. Returns the first character that
// is neither; p is left on it.
template <typename Int>
inline unsigned char ScanDigits(const unsigned char*& p, Int& mantissa, int& digits, int& fraction,
                                bool& dot, int kept_digits) {
    for (;;) {
        const unsigned char c = *p;
        const unsigned digit = c - static_cast<unsigned>('0');
        if (digit < 10) {
            if (digits < kept_digits) mantissa = static_cast<Int>(mantissa * 10 + digit);
            ++digits;
            fraction += dot;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return c;
        }
        ++p;
    }
}

// max_digits and max_fraction keep the division m / 10^k exact to the last bit
// of Real: for a float, m < 10^9 and k <= 7 make the double quotient round to
// the same float as the decimal text itself (a float midpoint is never within
// one double unit of such a quotient); for a double, m < 10^15 is exact and
// the one division rounds correctly.
template <typename Real>
inline int ReadReal(const char* text, Real* value, int max_digits, int max_fraction) {
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p; // the C locale's white space
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const unsigned char* start = p;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool dot = false;
    const unsigned char c = ScanDigits(p, mantissa, digits, fraction, dot, 18);
    if (digits == 0) {
        if (!dot && (c == 'i' || c == 'I' || c == 'n' || c == 'N')) return Scan(text, value);
        return 0;
    }
    if (c == 'e' || c == 'E' || digits > max_digits || fraction > max_fraction)
        return Scan(text, value);
    if ((c == 'x' || c == 'X') && p == start + 1 && *start == '0') return Scan(text, value);
    const Real v = static_cast<Real>(static_cast<double>(mantissa) / kPowersOfTen[fraction]);
    *value = negative ? -v : v;
    return 1;
}

} // namespace score_cell_detail

inline int ReadScoreReal(const char* text, float* value) {
    return score_cell_detail::ReadReal(text, value, 9, 7);
}

inline int ReadScoreDouble(const char* text, double* value) {
    return score_cell_detail::ReadReal(text, value, 15, 15);
}

namespace score_cell_detail {

inline constexpr double kTenths[] = {1.0, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.000001};

} // namespace score_cell_detail

inline int ReadScoreCell(const char (&cell)[7], float* value) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(cell);
    while (*p == ' ')
        ++p;
    std::uint32_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool dot = false;
    const unsigned char c = score_cell_detail::ScanDigits(p, mantissa, digits, fraction, dot, 9);
    // Anything but blanks, digits and one point up to the terminator (a sign,
    // another white space, a mark, an exponent) is read by ReadScoreReal.
    if (c != '\0' || digits == 0 || digits > 7) return ReadScoreReal(cell, value);
    // At most 7 digits with at most 6 after the point: the quotient is nowhere
    // near a float midpoint (the nearest is 2^-39 of the value away), so
    // multiplying by the rounded power of one tenth gives the same float as
    // dividing by the power of ten.
    *value =
        static_cast<float>(static_cast<double>(mantissa) * score_cell_detail::kTenths[fraction]);
    return 1;
}
