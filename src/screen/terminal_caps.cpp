#include "screen/terminal_caps.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

std::string terminfo_string(const char* name) {
    char* s = tigetstr(name);
    if (!s || s == reinterpret_cast<char*>(-1)) return "";
    return s;
}

bool terminfo_flag(const char* name) {
    return tigetflag(name) > 0;
}

namespace {

// Padding ($<5>, $<2*/>) is for slow lines: left out.
void strip_padding(std::string& out) {
    std::size_t at;
    while ((at = out.find("$<")) != std::string::npos) {
        std::size_t end = out.find('>', at);
        if (end == std::string::npos) break;
        out.erase(at, end - at + 1);
    }
}

// A parameterized capability made of text, the two parameters, constants and
// arithmetic (the cursor moves, scroll region, erase and repeat of the usual
// entries: "\033[%i%p1%d;%p2%dH", "%p1%c\033[%p2%{1}%-%db") is read once
// into steps that expand it with no call into the terminfo library; one with
// conditions or anything else is expanded by the library and its results
// kept, so each is expanded there once.
struct Step {
    enum Kind : unsigned char { text, push_param, push_const, print_int, print_char, op, incr };
    Kind kind = text;
    char op_char = 0;
    int value = 0;   // parameter number (0, 1), constant
    std::string str; // text
};

Step make_step(Step::Kind kind, char op_char = 0, int value = 0) {
    Step s;
    s.kind = kind;
    s.op_char = op_char;
    s.value = value;
    return s;
}

struct Expander {
    bool compiled = false;
    std::vector<Step> steps;
    // What the library gave for each pair of parameters (not compiled).
    std::unordered_map<std::uint64_t, std::string> results;
};

constexpr std::size_t kMostResults = 8192; // beyond that the library is asked each time

bool compile(const std::string& cap, std::vector<Step>* steps) {
    std::string text;
    auto flush = [&] {
        if (text.empty()) return;
        Step t = make_step(Step::text);
        t.str = text;
        steps->push_back(std::move(t));
        text.clear();
    };
    int depth = 0; // values on the stack, so that a string that would pop an empty one is left to the library
    for (std::size_t i = 0; i < cap.size(); ++i) {
        if (cap[i] != '%') {
            text.push_back(cap[i]);
            continue;
        }
        if (++i >= cap.size()) return false;
        const char c = cap[i];
        if (c == '%') {
            text.push_back('%');
            continue;
        }
        flush();
        switch (c) {
        case 'i':
            steps->push_back(make_step(Step::incr));
            break;
        case 'p':
            if (i + 1 >= cap.size() || (cap[i + 1] != '1' && cap[i + 1] != '2')) return false;
            steps->push_back(make_step(Step::push_param, 0, cap[++i] - '1'));
            ++depth;
            break;
        case '{': {
            std::size_t end = cap.find('}', i);
            if (end == std::string::npos || end == i + 1 || end - i > 6) return false;
            int v = 0;
            for (std::size_t j = i + 1; j < end; ++j) {
                if (cap[j] < '0' || cap[j] > '9') return false;
                v = v * 10 + (cap[j] - '0');
            }
            steps->push_back(make_step(Step::push_const, 0, v));
            ++depth;
            i = end;
            break;
        }
        case 'd':
        case 'c':
            if (depth < 1) return false;
            steps->push_back(make_step(c == 'd' ? Step::print_int : Step::print_char));
            --depth;
            break;
        case '+':
        case '-':
        case '*':
            if (depth < 2) return false;
            steps->push_back(make_step(Step::op, c));
            --depth;
            break;
        default:
            return false; // conditions, formats, variables, strings: the library's
        }
    }
    flush();
    return depth == 0;
}

// Expands a compiled capability; false where the library must (a character
// of value 0, which the library writes in its own way).
bool run(const std::vector<Step>& steps, int p1, int p2, std::string* out) {
    int params[2] = {p1, p2};
    int stack[16];
    int top = 0;
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::text:
            *out += s.str;
            break;
        case Step::incr:
            ++params[0];
            ++params[1];
            break;
        case Step::push_param:
        case Step::push_const:
            if (top == 16) return false;
            stack[top++] = s.kind == Step::push_param ? params[s.value] : s.value;
            break;
        case Step::print_int: {
            char buf[16];
            const long long v = stack[--top];
            unsigned long long m = v < 0 ? static_cast<unsigned long long>(-v)
                                         : static_cast<unsigned long long>(v);
            int n = 0;
            do {
                buf[n++] = static_cast<char>('0' + m % 10);
                m /= 10;
            } while (m);
            if (v < 0) out->push_back('-');
            while (n)
                out->push_back(buf[--n]);
            break;
        }
        case Step::print_char: {
            const int v = stack[--top];
            if ((v & 0xFF) == 0) return false;
            out->push_back(static_cast<char>(v));
            break;
        }
        case Step::op: {
            const int b = stack[--top], a = stack[top - 1];
            stack[top - 1] = s.op_char == '+' ? a + b : s.op_char == '-' ? a - b : a * b;
            break;
        }
        }
    }
    return true;
}

std::string library_expansion(const std::string& cap, int p1, int p2) {
    const char* s = tiparm(cap.c_str(), p1, p2);
    return s ? s : "";
}

Expander& expander_for(const std::string& cap) {
    static std::unordered_map<std::string, Expander> expanders;
    auto at = expanders.find(cap);
    if (at != expanders.end()) return at->second;
    Expander& e = expanders[cap];
    e.compiled = compile(cap, &e.steps);
    return e;
}

} // namespace

std::string terminal_cap(const std::string& cap, int p1, int p2) {
    if (cap.empty()) return "";
    std::string out;
    if (cap.find('%') == std::string::npos) {
        out = cap;
    } else {
        Expander& e = expander_for(cap);
        bool done = false;
        if (e.compiled) done = run(e.steps, p1, p2, &out);
        if (!done) {
            out.clear();
            const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p1))
                                       << 32) |
                                      static_cast<std::uint32_t>(p2);
            auto at = e.results.find(key);
            if (at != e.results.end()) {
                out = at->second;
            } else {
                out = library_expansion(cap, p1, p2);
                if (e.results.size() < kMostResults) e.results.emplace(key, out);
            }
        }
    }
    if (out.find("$<") != std::string::npos) strip_padding(out);
    return out;
}

TerminalCaps terminal_caps_from_terminfo(bool utf8) {
    TerminalCaps c;
    struct Named {
        const char* name;
        std::string TerminalCaps::*field;
    };
    static const Named kStrings[] = {
        {"cup", &TerminalCaps::cup},     {"home", &TerminalCaps::home},
        {"hpa", &TerminalCaps::hpa},     {"vpa", &TerminalCaps::vpa},
        {"cuu", &TerminalCaps::cuu},     {"cud", &TerminalCaps::cud},
        {"cuf", &TerminalCaps::cuf},     {"cub", &TerminalCaps::cub},
        {"cuu1", &TerminalCaps::cuu1},   {"cud1", &TerminalCaps::cud1},
        {"cuf1", &TerminalCaps::cuf1},   {"cub1", &TerminalCaps::cub1},
        {"cr", &TerminalCaps::cr},       {"csr", &TerminalCaps::csr},
        {"ind", &TerminalCaps::ind},     {"ri", &TerminalCaps::ri},
        {"el", &TerminalCaps::el},       {"clear", &TerminalCaps::clear},
        {"ech", &TerminalCaps::ech},     {"rep", &TerminalCaps::rep},
        {"sgr0", &TerminalCaps::sgr0},   {"bold", &TerminalCaps::bold},
        {"rev", &TerminalCaps::rev},     {"setaf", &TerminalCaps::setaf},
        {"setab", &TerminalCaps::setab}, {"civis", &TerminalCaps::civis},
        {"cnorm", &TerminalCaps::cnorm}, {"cvvis", &TerminalCaps::cvvis},
        {"Ss", &TerminalCaps::ss},       {"Se", &TerminalCaps::se},
        {"smacs", &TerminalCaps::smacs}, {"rmacs", &TerminalCaps::rmacs},
        {"enacs", &TerminalCaps::enacs}, {"indn", &TerminalCaps::indn},
        {"rin", &TerminalCaps::rin},     {"ich", &TerminalCaps::ich},
        {"ich1", &TerminalCaps::ich1},   {"dch", &TerminalCaps::dch},
        {"dch1", &TerminalCaps::dch1},
    };
    for (const Named& n : kStrings)
        c.*(n.field) = terminfo_string(n.name);
    for (char& a : c.acs)
        a = 0;
    const std::string acsc = terminfo_string("acsc");
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
        unsigned char letter = static_cast<unsigned char>(acsc[i]);
        if (letter < 128) c.acs[letter] = acsc[i + 1];
    }
    c.bce = terminfo_flag("bce");
    c.wraps = terminfo_flag("am") && terminfo_flag("xenl");
    c.utf8 = utf8;
    return c;
}
