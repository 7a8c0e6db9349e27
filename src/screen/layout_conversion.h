// The printf conversions of a screen template: "%5d", "%-8s", "%6.2f", "%%".
// A conversion's formatted characters are read by the template interpreter as
// if they stood in the template.
#pragma once
#include <cstdarg>
#include <string>

enum : int {
    CONVERSION_OUTPUT_LIMIT = 511, // characters one conversion may produce
    CONVERSION_TEXT_LIMIT = 39,    // characters of one conversion, '%' to letter
};

// Formats the conversion whose '%' is tmpl[pos - 1], taking its value from
// args: int for d, i, c and the h size, long for l, unsigned (long) for u, o,
// x, X, double for e, E, f, g, G, const char* for s (null reads as empty).
// With args null there are no values: any conversion but %% is error 56.
// out must hold CONVERSION_OUTPUT_LIMIT + 1 bytes. On success pos is past the
// conversion, *length is the number of characters in out, and 0 is returned;
// otherwise the template error number (53, 56, or 58 when the template ends
// inside the conversion).
int format_conversion(const std::string& tmpl, std::size_t& pos, va_list* args, char* out,
                      int* length);
