#include "core/score_cell.h"

#include "core/letter_grades.h"
#include "core/class_record.h"
#include "core/student_table.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace {

// The C locale, made once, so that the decimal point is "." whatever locale
// the screen layer has chosen.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

template <typename Real> int ScanWithLibrary(const char* text, Real* value, const char* format) {
    Real v = 0;
    locale_t c = CLocale();
    locale_t old = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    int got = std::sscanf(text, format, &v);
    if (c) uselocale(old);
    if (got != 1) return 0;
    *value = v;
    return 1;
}

} // namespace

namespace score_cell_detail {

int ScanFloat(const char* text, float* value) {
    return ScanWithLibrary(text, value, "%f");
}
int ScanDouble(const char* text, double* value) {
    return ScanWithLibrary(text, value, "%lf");
}

namespace {

constexpr double kTenths[] = {1.0, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.000001};

// A score cell read as ReadScoreReal reads it, without the C library for the
// common shape: blanks, then digits with at most one ".".
int ParseScoreCell(const char (&cell)[7], float* value) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(cell);
    while (*p == ' ')
        ++p;
    std::uint32_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool dot = false;
    const unsigned char c = ScanDigits(p, mantissa, digits, fraction, dot, 9);
    // Anything but blanks, digits and one point up to the terminator (a sign,
    // another white space, a mark, an exponent) is read by ReadScoreReal.
    if (c != '\0' || digits == 0 || digits > 7) return ReadScoreReal(cell, value);
    // At most 7 digits with at most 6 after the point: the quotient is nowhere
    // near a float midpoint (the nearest is 2^-39 of the value away), so
    // multiplying by the rounded power of one tenth gives the same float as
    // dividing by the power of ten.
    *value = static_cast<float>(static_cast<double>(mantissa) * kTenths[fraction]);
    return 1;
}

// Remembers what a cell read as, when it is terminated within its 7 bytes
// (what follows a terminator never changes the reading).
void Remember(const char (&cell)[7], std::uint64_t key, float value, int read) {
    if (!std::memchr(cell, '\0', sizeof cell)) return;
    RememberedSet& set = SetOf(key);
    set.cell[1] = set.cell[0];
    set.cell[0] = {key, value, read};
}

} // namespace

int ReadNewScoreCell(const char (&cell)[7], std::uint64_t key, float* value) {
    float v = 0.0f;
    const int read = ParseScoreCell(cell, &v);
    Remember(cell, key, v, read);
    if (read) *value = v;
    return read;
}

int ReadNewLetterCell(const char (&cell)[7], std::uint64_t key, int* index) {
    int found = 0;
    const int read = ReadLetterGrade(cell, &found);
    Remember(cell, key, 0.0f, read ? found + 1 : 0);
    if (read) *index = found;
    return read;
}

} // namespace score_cell_detail

int TextHasChar(const char* text, char c) {
    if (!text || c == '\0') return 0;
    return std::strchr(text, c) != nullptr;
}

int TextHasDoubleX(const char* text) {
    if (!text) return 0;
    for (const char* p = text; p[0] && p[1]; ++p)
        if ((p[0] == 'X' || p[0] == 'x') && (p[1] == 'X' || p[1] == 'x')) return 1;
    return 0;
}

int TextHasNonBlank(const char* text) {
    if (!text) return 0;
    for (const char* p = text; *p; ++p)
        if (*p != ' ') return 1;
    return 0;
}

int ColumnIsNumeric(const ClassData& cls, int column) {
    return cls.record().columns[column].type[0] == 'N';
}

double ColumnFullMarks(const ClassData& cls, int column) {
    return ColumnIsNumeric(cls, column) ? cls.record().columns[column].points : TopGradeValue(cls);
}

int SelectColumnsWithScores(const ClassData& cls, short selection[24]) {
    for (int i = 0; i < kColumnCount; ++i)
        selection[i] = 0;
    if (!cls.has_table()) return -1;
    int any = 0;
    for (int row = 0; row < cls.count(); ++row) {
        const StudentRecord* record = &cls.student(row);
        for (int i = 0; i < kColumnCount; ++i) {
            if (!selection[i] && TextHasNonBlank(record->scores[i])) {
                selection[i] = 1;
                any = 1;
            }
        }
    }
    return any;
}

int FormatFixed6(double value, int decimals, char* out, int size) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t field = bits & ((std::uint64_t{1} << 52) - 1);
    // Beyond the plain case (non-finite, 2^31 or more, more than 3 decimals)
    // the C library writes it.
    if (decimals < 0 || decimals > 3 || biased >= 1023 + 31) {
        if (decimals < 0 || decimals > 9) decimals = decimals < 0 ? 0 : 9;
        char whole[400];
        int length = std::snprintf(whole, sizeof whole, "%6.*f", decimals, value);
        if (size > 0) {
            int n = length < size - 1 ? length : size - 1;
            std::memcpy(out, whole, static_cast<std::size_t>(n));
            out[n] = '\0';
        }
        return length;
    }
    // value = mantissa * 2^-shift exactly, with shift >= 22 here.
    std::uint64_t mantissa = biased == 0 ? field : (field | (std::uint64_t{1} << 52));
    const int shift = biased == 0 ? 1074 : 1075 - biased;
    static constexpr std::uint64_t kScale[] = {1, 10, 100, 1000};
    const std::uint64_t scaled = mantissa * kScale[decimals]; // below 2^63
    std::uint64_t units = 0; // value * 10^decimals, rounded half to even
    if (shift < 64) {
        units = scaled >> shift;
        const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (units & 1))) ++units;
    } // else value * 10^decimals < 0.5: rounds to 0

    char digits[32];
    int n = 0;
    std::uint64_t whole = units / kScale[decimals];
    std::uint64_t part = units % kScale[decimals];
    char reversed[24];
    int r = 0;
    for (int i = 0; i < decimals; ++i) {
        reversed[r++] = static_cast<char>('0' + part % 10);
        part /= 10;
    }
    if (decimals > 0) reversed[r++] = '.';
    do {
        reversed[r++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole);
    if (negative) reversed[r++] = '-';
    for (int pad = r; pad < 6; ++pad)
        digits[n++] = ' ';
    while (r > 0)
        digits[n++] = reversed[--r];
    if (size > 0) {
        int copied = n < size - 1 ? n : size - 1;
        std::memcpy(out, digits, static_cast<std::size_t>(copied));
        out[copied] = '\0';
    }
    return n;
}
