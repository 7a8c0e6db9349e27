/*
 * Reads string, flag and number capabilities from the loaded terminfo entry and expands them into
 * the bytes to send. Expansion tries the program's own interpreter first and falls back to the
 * curses library, whose answers are kept; padding is removed last. Lengths are worked out by
 * arithmetic where the capability's form allows it, else by expanding at every number. The
 * terminfo entry must be loaded before any lookup by name.
 */
#include "screen/terminal_caps.h"

#include "screen/terminfo_parameters.h"

#ifndef NCURSES_WIDECHAR
// Has to be defined before curses.h is read, or the wide-character declarations are left out.
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <cstdint>
#include <string_view>
#include <unordered_map>

std::string terminfo_string(const char* name) {
    char* s = tigetstr(name);
    // tigetstr gives null for an absent capability and (char*)-1 for a name that is not a string
    // capability; both become "".
    if (!s || s == reinterpret_cast<char*>(-1)) return "";
    return s;
}

bool terminfo_flag(const char* name) {
    // tigetflag gives -1 for a name that is not a boolean capability, so testing for nonzero would
    // take it as set.
    return tigetflag(name) > 0;
}

namespace {

// Padding ($<5>, $<2*/>) is for slow lines: left out.
void strip_padding(std::string& out) {
    std::size_t at = 0;
    // After an erase the search resumes at the same place, so a second marker that slides into it
    // is found too.
    while ((at = out.find("$<", at)) != std::string::npos) {
        std::size_t end = out.find('>', at);
        // A marker that is never closed stays in the text, and the loop ends there.
        if (end == std::string::npos) break;
        out.erase(at, end - at + 1);
    }
}

// The limit holds for each capability string separately, not for the whole cache.
constexpr std::size_t kMostResults = 8192; // beyond that the library is asked each time

// What the library gave for a capability the program's own interpreter
// leaves to it, for each pair of parameters, so that each is expanded there
// once.
std::string library_expansion(const std::string& cap, int p1, int p2) {
    static std::unordered_map<std::string, std::unordered_map<std::uint64_t, std::string>> kept;
    auto& results = kept[cap];
    // Both parameters go through 32 unsigned bits, so that a negative p2 cannot spread its sign
    // over the half that holds p1.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p1)) << 32) |
        static_cast<std::uint32_t>(p2);
    auto at = results.find(key);
    if (at != results.end()) return at->second;
    const char* s = tiparm(cap.c_str(), p1, p2);
    // Copied at once, because tiparm's result is in storage the library uses again; a failed
    // expansion is kept as "" and not retried.
    std::string out = s ? s : "";
    if (results.size() < kMostResults) results.emplace(key, out);
    return out;
}

} // namespace

std::string terminal_cap(const std::string& cap, int p1, int p2) {
    if (cap.empty()) return "";
    std::string out;
    if (cap.find('%') == std::string::npos) {
        out = cap;
    } else if (!expand_terminfo_parameters(cap.c_str(), p1, p2, &out)) {
        // The assignment replaces anything the failed expansion may have put in out.
        out = library_expansion(cap, p1, p2);
    }
    if (out.find("$<") != std::string::npos) strip_padding(out);
    return out;
}

namespace {

int digits(int v) {
    int n = 1;
    while (v >= 10) v /= 10, ++n;
    return n;
}

} // namespace

void terminal_cap_lengths(const std::string& cap, int count, int* lengths) {
    // A plain number: any %i, then %p1%d, and otherwise bytes and %% (no
    // padding, which is left out).
    int increments = 0;
    // A capability with padding is not plain, since its raw bytes are more than those sent.
    bool plain = cap.find("$<") == std::string::npos, number = false;
    for (std::size_t i = 0; plain && i < cap.size(); ++i) {
        if (cap[i] != '%') continue;
        const std::string_view rest = std::string_view(cap).substr(i + 1);
        if (rest.starts_with('%')) {
            i += 1;
        } else if (rest.starts_with('i') && !number) {
            // Counted only before the number; a %i after it falls to the last branch and makes the
            // capability not plain.
            ++increments;
            i += 1;
        } else if (rest.starts_with("p1%d") && !number) {
            number = true;
            // Moves to the d of %p1%d; the loop's own step then passes it.
            i += 4;
        } else {
            plain = false;
        }
    }
    if (plain && number) {
        // The bytes around the number, found from one expansion at 0. For ESC [ %i %p1%d G that
        // gives ESC[1G, 4 bytes less 1 digit, so 3; at n = 9 the number written is 10 and the
        // length 3 + 2 = 5.
        const int at_zero = static_cast<int>(terminal_cap(cap, 0).size()) - digits(increments);
        for (int n = 0; n < count; ++n)
            lengths[n] = at_zero + digits(n + increments);
        return;
    }
    for (int n = 0; n < count; ++n)
        lengths[n] = static_cast<int>(terminal_cap(cap, n).size());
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
        {"dl1", &TerminalCaps::dl1},     {"ht", &TerminalCaps::ht},
        {"cbt", &TerminalCaps::cbt},
    };
    for (const Named& n : kStrings)
        c.*(n.field) = terminfo_string(n.name);
    // The constructor fills acs with default pairs; they are cleared so that only letters the
    // entry lists count as drawable.
    for (char& a : c.acs)
        a = 0;
    const std::string acsc = terminfo_string("acsc");
    // acsc holds pairs, a VT100 letter and then the byte that draws it; an odd byte at the end is
    // ignored.
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
        unsigned char letter = static_cast<unsigned char>(acsc[i]);
        if (letter < 128) c.acs[letter] = acsc[i + 1];
    }
    const int it = tigetnum("it");
    // tigetnum is negative when there is no such number; 0 then stands for no tab stops.
    c.tabs = it > 0 ? it : 0;
    c.bce = terminfo_flag("bce");
    // Both are needed: am wraps at the margin, and xenl holds the wrap back until the next
    // character is written.
    c.wraps = terminfo_flag("am") && terminfo_flag("xenl");
    c.utf8 = utf8;
    return c;
}
