// The emulator's screen in the form the byte reference reads.
#pragma once
#include "bench/support/byte_minimum.h"
#include "e2e/harness/terminal_session.h"

#include <string>

// The pen that the SGR sequences in output leave (ECMA-48 parameters: 0
// reset, 1 bold, 7 reverse, 22 and 27 their ends, 30-37 and 90-97 the
// foreground, 40-47 and 100-107 the background, 39 and 49 the defaults).
inline void follow_pen(const std::string& output, ShownScreen* out) {
    out->pen_known = true;
    for (std::size_t at = output.find("\033["); at != std::string::npos;
         at = output.find("\033[", at + 1)) {
        std::size_t end = output.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos) break;
        if (output[end] != 'm') continue;
        std::string params = output.substr(at + 2, end - at - 2) + ";";
        for (std::size_t p = 0; p < params.size();) {
            std::size_t q = params.find(';', p);
            int v = q == p ? 0 : std::stoi(params.substr(p, q - p));
            if (v == 0) {
                out->pen_fg = out->pen_bg = -1;
                out->pen_bold = out->pen_reverse = false;
            } else if (v == 1)
                out->pen_bold = true;
            else if (v == 7)
                out->pen_reverse = true;
            else if (v == 22)
                out->pen_bold = false;
            else if (v == 27)
                out->pen_reverse = false;
            else if (v >= 30 && v <= 37)
                out->pen_fg = v - 30;
            else if (v >= 90 && v <= 97)
                out->pen_fg = v - 90 + 8;
            else if (v == 39)
                out->pen_fg = -1;
            else if (v >= 40 && v <= 47)
                out->pen_bg = v - 40;
            else if (v >= 100 && v <= 107)
                out->pen_bg = v - 100 + 8;
            else if (v == 49)
                out->pen_bg = -1;
            p = q + 1;
        }
    }
}

// The screen; with the session's whole output kept (keep_output), the
// terminal's pen as well.
inline ShownScreen shown_screen(const TerminalSession& s) {
    ShownScreen out;
    for (int r = 0; r < 25 && r < s.rows; ++r)
        for (int c = 0; c < 80 && c < s.cols; ++c) {
            ScreenCell cell = screen_cell(s, r, c);
            out.cells[r][c].ch = cell.ch;
            out.cells[r][c].fg = cell.fg_default ? -1 : cell.fg_index;
            out.cells[r][c].bg = cell.bg_default ? -1 : cell.bg_index;
        }
    cursor_position(s, &out.cursor_row, &out.cursor_col);
    out.cursor_visible = is_cursor_visible(s);
    if (s.keep_output) follow_pen(s.output, &out);
    return out;
}
