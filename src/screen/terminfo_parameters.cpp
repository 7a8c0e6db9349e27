/*
 * Expands a terminfo string for two numbers in one pass from left to right, running its %
 * operators on a small stack. Conditionals are not parsed into a tree: a failed %t, or a %e
 * reached after a branch has run, jumps ahead with skip_branch, and the main loop carries on from
 * there. Whatever the expansion does not cover is refused with false, and the text is gathered
 * apart so that a refusal leaves the caller's string as it was.
 */
#include "screen/terminfo_parameters.h"

#include <charconv>
#include <climits>
#include <cstdio>

namespace {

// The entries' stack, as deep as the library's.
class Stack {
  public:
    // An empty stack gives 0.
    int pop() {
        // Set even when the stack is empty, since the check at the end of the expansion asks
        // whether a value was wanted, not whether one was there.
        popped_ = true;
        return depth_ > 0 ? values_[--depth_] : 0;
    }
    bool popped() const { return popped_; }
    bool push(int v) {
        if (depth_ == kDepth) return false;
        values_[depth_++] = v;
        return true;
    }

  private:
    static constexpr int kDepth = 20;
    int values_[kDepth] = {};
    int depth_ = 0;
    bool popped_ = false;
};

// Keeps the low 32 bits of a result worked out in long long, where no operation on two ints can
// overflow: 2147483647 + 1 becomes -2147483648.
int wrap(long long v) {
    return static_cast<int>(static_cast<unsigned>(static_cast<unsigned long long>(v)));
}

// From just past a %t whose test failed (else_too) or a %e: on to the %e or
// %; that closes it at its own level, left on that letter.
const char* skip_branch(const char* cp, bool else_too) {
    // Counts the %? opened inside the skipped text, so that the %e and %; of a nested conditional
    // are passed over.
    int level = 0;
    while (*cp) {
        if (*cp == '%') {
            ++cp;
            if (*cp == '?') {
                ++level;
            } else if (*cp == ';') {
                if (level > 0)
                    --level;
                else
                    break;
            } else if (else_too && *cp == 'e' && level == 0) {
                break;
            }
        }
        // The test keeps a string that ends in a lone % from being read past its terminator.
        if (*cp) ++cp;
    }
    return cp;
}

} // namespace

// For example, the default setaf string with p1 = 12: 12 < 8 fails and skips to the first %e, 12 <
// 16 holds, "9" and 12 - 8 = 4 are written, and the next %e skips to %;, giving "\033[94m".
bool expand_terminfo_parameters(const char* cap, int p1, int p2, std::string* out) {
    int param[9] = {p1, p2, 0, 0, 0, 0, 0, 0, 0};
    Stack st;
    std::string s;
    bool pushed_parameter = false;
    // Each case leaves cp on the last character it used, and the loop's own step moves past it.
    for (const char* cp = cap; *cp; ++cp) {
        if (*cp != '%') {
            s.push_back(*cp);
            continue;
        }
        ++cp;
        // A number's printf-like form: an optional ':' (after which '-' is a
        // flag, not a subtraction), the flags '#', ' ' and '-', a width and a
        // precision, then the conversion.
        char format[32] = "%";
        // The next free place in format; still 1 after the loop below when the number has no
        // flags, width or precision.
        int f = 1;
        bool formatted = false, dot = false;
        int value = 0;
        for (bool done = false; *cp && !done;) {
            const char c = *cp;
            if (c == ':') {
                ++cp;
                formatted = true;
                // '-' is a flag only here, before any other part of the form.
                while (*cp == '-' || *cp == '#' || *cp == ' ' || *cp == '+') {
                    if (*cp == '+') return false;
                    format[f++] = *cp++;
                    if (f > 8) return false;
                }
            } else if (c == '#' || c == ' ') {
                format[f++] = *cp++;
                formatted = true;
            } else if (c == '.') {
                if (dot) return false;
                dot = true;
                value = 0;
                format[f++] = *cp++;
                formatted = true;
            } else if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                // With width and precision held to 999, the longest number, sign or 0x included,
                // fits the 1100 bytes of digits.
                if (value > 999) return false;
                format[f++] = *cp++;
                formatted = true;
            } else {
                done = true;
            }
            // Leaves room in format for the conversion letter and the terminator.
            if (f > 24) return false;
        }
        const char op = *cp;
        if (op == '\0') return false;
        if (formatted && op != 'd' && op != 'o' && op != 'x' && op != 'X') return false;
        switch (op) {
        case '%':
            s.push_back('%');
            break;
        case 'd':
            if (f == 1) { // the plain number, the usual form
                char digits[16];
                const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, st.pop());
                s.append(digits, r.ptr);
                break;
            }
            [[fallthrough]];
        case 'o':
        case 'x':
        case 'X': {
            format[f++] = op;
            format[f] = '\0';
            char digits[1100];
            const int n = std::snprintf(digits, sizeof digits, format, st.pop());
            if (n < 0 || n >= static_cast<int>(sizeof digits)) return false;
            s.append(digits, static_cast<std::size_t>(n));
            break;
        }
        case 'c': {
            const int c = st.pop();
            // The test is on the low byte, so 256 is refused as well as 0.
            if (static_cast<char>(c) == '\0') return false; // the library writes 0200 for it
            s.push_back(static_cast<char>(c));
            break;
        }
        case 'p': {
            // A string that ends after %p gives a negative index here and is refused too.
            const int i = cp[1] - '1';
            if (i < 0 || i > 8) return false;
            ++cp;
            pushed_parameter = true;
            if (!st.push(param[i])) return false;
            break;
        }
        case '\'':
            if (cp[1] == '\0' || cp[2] != '\'') return false;
            // Through unsigned char, so a byte from 0x80 up is pushed as 128 to 255 and not as a
            // negative number.
            if (!st.push(static_cast<unsigned char>(cp[1]))) return false;
            cp += 2;
            break;
        case '{': {
            ++cp;
            long long n = 0;
            if (*cp < '0' || *cp > '9') return false;
            while (*cp >= '0' && *cp <= '9') {
                n = n * 10 + (*cp - '0');
                // Tested after each digit, so n itself cannot overflow however long the constant
                // is.
                if (n > INT_MAX) return false;
                ++cp;
            }
            if (*cp != '}') return false;
            if (!st.push(static_cast<int>(n))) return false;
            break;
        }
        case 'i':
            // Changes only later pushes, not values already on the stack; cup with 4 and 9 thus
            // gives "\033[5;10H".
            ++param[0];
            ++param[1];
            break;
        case '+':
        case '-':
        case '*':
        case '/':
        case 'm':
        case '&':
        case '|':
        case '^':
        case '=':
        case '<':
        case '>':
        case 'A':
        case 'O': {
            // The right operand was pushed last and comes off first, so y must be popped before x:
            // %p1%{8}%- is p1 - 8.
            const long long y = st.pop(), x = st.pop();
            long long r = 0;
            switch (op) {
            case '+': r = x + y; break;
            case '-': r = x - y; break;
            case '*': r = x * y; break;
            case '/': r = y ? x / y : 0; break;
            case 'm': r = y ? x % y : 0; break;
            case '&': r = x & y; break;
            case '|': r = x | y; break;
            case '^': r = x ^ y; break;
            case '=': r = x == y; break;
            case '<': r = x < y; break;
            case '>': r = x > y; break;
            case 'A': r = x && y; break;
            default: r = x || y; break;
            }
            if (!st.push(wrap(r))) return false;
            break;
        }
        case '!':
            if (!st.push(!st.pop())) return false;
            break;
        case '~':
            if (!st.push(~st.pop())) return false;
            break;
        case '?':
        case ';':
            break;
        case 't':
            if (!st.pop()) {
                cp = skip_branch(cp + 1, true);
                // An unclosed conditional ends on the terminator; one step back lets the loop's
                // own step land on it again and stop.
                if (!*cp) --cp;
            }
            break;
        case 'e':
            // Reached only when the branch before it has run, because a failed %t lands on its %e
            // and the loop steps over that letter.
            cp = skip_branch(cp + 1, false);
            if (!*cp) --cp;
            break;
        default:
            // %s, %l, %P, %g and anything else: the library's.
            return false;
        }
    }
    // An entry that takes a number without pushing a parameter takes them
    // in order, termcap's way: the library's.
    if (st.popped() && !pushed_parameter) return false;
    out->append(s);
    return true;
}
