#include "screen/layout_conversion.h"

#include "screen/layout.h"

#include <cstdio>

namespace {

constexpr int kNumberCap = 1000000; // widths and precisions saturate here
// A precision above this can only matter to %s and %g (a double has at most
// 767 significant digits); any other conversion would be too long anyway.
constexpr int kPrecisionCap = 1100;

bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

int saturated(int value, int digit) {
    const long v = static_cast<long>(value) * 10 + digit;
    return v > kNumberCap ? kNumberCap : static_cast<int>(v);
}

bool is_integer_letter(int c) {
    return c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x' || c == 'X' || c == 'c';
}
bool is_real_letter(int c) {
    return c == 'e' || c == 'E' || c == 'f' || c == 'g' || c == 'G';
}

// Formats one value of the conversion letter by format; the length of the whole
// output (which may be more than out holds), or -1.
int format_value(const char* format, int letter, bool long_size, va_list& ap, char* out) {
    const std::size_t cap = CONVERSION_OUTPUT_LIMIT + 1;
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    switch (letter) {
    case 'd':
    case 'i':
        if (long_size) return std::snprintf(out, cap, format, va_arg(ap, long));
        return std::snprintf(out, cap, format, va_arg(ap, int));
    case 'c':
        return std::snprintf(out, cap, format, va_arg(ap, int));
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        if (long_size) return std::snprintf(out, cap, format, va_arg(ap, unsigned long));
        return std::snprintf(out, cap, format, va_arg(ap, unsigned));
    case 's': {
        const char* s = va_arg(ap, const char*);
        return std::snprintf(out, cap, format, s ? s : "");
    }
    default:
        return std::snprintf(out, cap, format, va_arg(ap, double));
    }
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

} // namespace

int format_conversion(const std::string& tmpl, std::size_t& pos, va_list* args, char* out,
                      int* length) {
    *length = 0;
    int conversion_length = 1; // the '%'
    int c = 0;
    // The next character of the conversion; false at an error.
    int err = 0;
    auto next = [&]() -> bool {
        if (conversion_length >= CONVERSION_TEXT_LIMIT) {
            err = TEMPLATE_ERR_BAD_CONVERSION;
            return false;
        }
        if (pos >= tmpl.size()) {
            err = TEMPLATE_ERR_UNEXPECTED_END;
            return false;
        }
        c = static_cast<unsigned char>(tmpl[pos++]);
        ++conversion_length;
        return true;
    };
    if (!next()) return err;
    if (c == '%') {
        out[0] = '%';
        *length = 1;
        return 0;
    }
    std::string flags, width, precision;
    bool has_precision = false;
    int width_value = 0, precision_value = 0, size = 0;
    while (c == '-' || c == '+' || c == ' ' || c == '#' || c == '0') {
        flags += static_cast<char>(c);
        if (!next()) return err;
    }
    while (is_digit(c)) {
        width += static_cast<char>(c);
        width_value = saturated(width_value, c - '0');
        if (!next()) return err;
    }
    if (c == '.') {
        has_precision = true;
        if (!next()) return err;
        while (is_digit(c)) {
            precision += static_cast<char>(c);
            precision_value = saturated(precision_value, c - '0');
            if (!next()) return err;
        }
    }
    if (c == 'h' || c == 'l') {
        size = c;
        if (!next()) return err;
    }
    const int letter = c;
    if (!is_integer_letter(letter) && !is_real_letter(letter) && letter != 's')
        return TEMPLATE_ERR_BAD_CONVERSION;
    // A width above the limit can only give too many characters.
    if (width_value > CONVERSION_OUTPUT_LIMIT) return TEMPLATE_ERR_CONVERSION_TOO_LONG;
    if (precision_value > kPrecisionCap) {
        if (letter != 's' && letter != 'g' && letter != 'G')
            return TEMPLATE_ERR_CONVERSION_TOO_LONG;
        precision = std::to_string(kPrecisionCap); // no longer than the digits it replaces
    }
    // The size letter only matters to the integer conversions.
    const bool sized = size != 0 && letter != 'c' && is_integer_letter(letter);
    std::string format = "%" + flags + width;
    if (has_precision) format += "." + precision;
    if (sized) format += static_cast<char>(size);
    format += static_cast<char>(letter);

    if (!args) return TEMPLATE_ERR_BAD_CONVERSION;
    const int n = format_value(format.c_str(), letter, sized && size == 'l', *args, out);
    if (n < 0 || n > CONVERSION_OUTPUT_LIMIT) return TEMPLATE_ERR_CONVERSION_TOO_LONG;
    *length = n;
    return 0;
}
