#include "screen/terminal_caps.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

std::string terminfo_string(const char* name) {
    char* s = tigetstr(name);
    if (!s || s == reinterpret_cast<char*>(-1)) return "";
    return s;
}

bool terminfo_flag(const char* name) {
    return tigetflag(name) > 0;
}

std::string terminal_cap(const std::string& cap, int p1, int p2) {
    if (cap.empty()) return "";
    std::string out;
    if (cap.find('%') == std::string::npos) {
        out = cap;
    } else {
        const char* s = tiparm(cap.c_str(), p1, p2);
        if (!s) return "";
        out = s;
    }
    // Padding ($<5>, $<2*/>) is for slow lines: left out.
    std::size_t at;
    while ((at = out.find("$<")) != std::string::npos) {
        std::size_t end = out.find('>', at);
        if (end == std::string::npos) break;
        out.erase(at, end - at + 1);
    }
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
        {"dch1", &TerminalCaps::dch1},   {"il1", &TerminalCaps::il1},
        {"dl1", &TerminalCaps::dl1},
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
