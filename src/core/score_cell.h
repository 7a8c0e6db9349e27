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

#include "core/class_data.h"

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
// it) exactly as ReadScoreReal reads its text. What a cell's 7 bytes read as
// is remembered in a small table (one thread only), so that the texts a class
// repeats over and over ("    85", "  92.5") are read once: a cell seen
// before costs one look-up.
inline int ReadScoreCell(const char (&cell)[7], float* value);

// Reads a letter cell exactly as ReadLetterGrade reads its text (the grade's
// index, 0 to 12), remembered in the same table.
inline int ReadLetterCell(const char (&cell)[7], int* index);

// 1 when text holds the character c anywhere (before its terminator).
int TextHasChar(const char* text, char c);

// 1 when text holds two X's in a row, compared in capitals ("XX", "xX", ...).
int TextHasDoubleX(const char* text);

// 1 when text holds a character other than a blank (the space character).
int TextHasNonBlank(const char* text);

// 1 when the column's cells hold numbers: its type text begins with "N".
// Any other type is a letter column.
int ColumnIsNumeric(const ClassData& cls, int column);

// The full marks of a column: its points for a numeric column, the top grade
// value for a letter column.
double ColumnFullMarks(const ClassData& cls, int column);

// The column selection of the averaging commands and the page test of the
// distribution screen: selection[i] = 1 when at least one student's cell i
// holds a character other than a blank, else 0. 1 when some column was
// selected, 0 when none, -1 when there is no student table (all flags 0).
int SelectColumnsWithScores(const ClassData& cls, short selection[24]);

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

// One remembered cell: its 7 bytes as a key (first character lowest, the
// top byte 0 for a score cell and 0x80 for a letter cell) and what they read
// as. The table starts all zero, which is the truth for its first slot: the
// empty score cell, which does not read.
struct RememberedCell {
    std::uint64_t key;
    float value; // a score cell's value
    int read;    // 1 or 0; a letter cell: its grade index + 1, or 0
};

// Two cells to a set: a new cell takes the first place and moves the one
// there to the second, so two texts that fall into one set both stay.
struct RememberedSet {
    RememberedCell cell[2];
};

inline constexpr int kRememberedBits = 11;
inline RememberedSet g_remembered[1 << kRememberedBits];
inline constexpr std::uint64_t kLetterKey = std::uint64_t{0x80} << 56;

// Two overlapping 4-byte loads (bytes 0-3 and 3-6) straight into registers.
inline std::uint64_t CellKey(const char (&cell)[7]) {
    std::uint32_t front = 0;
    std::uint32_t back = 0;
    __builtin_memcpy(&front, cell, 4);
    __builtin_memcpy(&back, cell + 3, 4);
    if constexpr (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__) {
        front = __builtin_bswap32(front);
        back = __builtin_bswap32(back);
    }
    return front | (std::uint64_t{back} << 24);
}

inline RememberedSet& SetOf(std::uint64_t key) {
    return g_remembered[(key * 0x9E3779B97F4A7C15ull) >> (64 - kRememberedBits)];
}

// The remembered cell of key, or null.
inline const RememberedCell* FindRemembered(std::uint64_t key) {
    const RememberedSet& set = SetOf(key);
    const bool first = set.cell[0].key == key;
    const bool second = set.cell[1].key == key;
    if (!(first | second)) return nullptr;
    return &set.cell[first ? 0 : 1]; // without a branch: either may hold it
}

// A cell not in the table: read, and remembered when terminated within its
// 7 bytes (what follows a terminator never changes the reading).
int ReadNewScoreCell(const char (&cell)[7], std::uint64_t key, float* value);
int ReadNewLetterCell(const char (&cell)[7], std::uint64_t key, int* index);

} // namespace score_cell_detail

inline int ReadScoreCell(const char (&cell)[7], float* value) {
    using namespace score_cell_detail;
    const std::uint64_t key = CellKey(cell);
    const RememberedCell* known = FindRemembered(key);
    if (!known) return ReadNewScoreCell(cell, key, value);
    if (known->read) *value = known->value;
    return known->read;
}

inline int ReadLetterCell(const char (&cell)[7], int* index) {
    using namespace score_cell_detail;
    const std::uint64_t key = CellKey(cell) | kLetterKey;
    const RememberedCell* known = FindRemembered(key);
    if (!known) return ReadNewLetterCell(cell, key, index);
    if (!known->read) return 0;
    *index = known->read - 1;
    return 1;
}
