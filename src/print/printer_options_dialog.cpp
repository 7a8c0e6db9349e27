/*
 * Lets the user change five print choices in a form. The current values are written as words into
 * local buffers, the choice fields work on those buffers, and the words are turned back into
 * numbers only after OK. Port, graphics and compressed go to the job, cover page and headers to
 * the settings.
 */
#include "print/printer_options_dialog.h"

#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "ui/choice_field.h"
#include "ui/dialog_keys.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"

#include <cstdio>

namespace {

// Numbers the fields in the order of their entries in the list below, the plain labels not
// counted, so the two must be kept in step.
enum { PO_PORT = 0, PO_GRAPHICS, PO_COMPRESSED, PO_COVER, PO_HEADERS, PO_OK };

const char kPorts[] = "LPT1,LPT2";
const char kYesNo[] = "Yes,No";

int options_keys(Window* w, KeyCode key) {
    if (key == KEY_ESC) {
        form_abandon(w);
        return 1;
    }
    return DialogKeys(w, key);
}

// The text needs room for 4 characters: "Yes" and its ending zero.
void YesNo(char* text, int flag) {
    std::snprintf(text, 4, "%s", flag ? "Yes" : "No");
}

} // namespace

int PrinterOptionsDialog(PrintJob* job, PrintSettings* settings) {
    char port[5], graphics[4], compressed[4], cover[4], headers[4];
    std::snprintf(port, sizeof port, "%s", job->port == 1 ? "LPT2" : "LPT1");
    YesNo(graphics, job->graphics);
    YesNo(compressed, job->compressed);
    YesNo(cover, settings->cover_page);
    YesNo(headers, settings->headers);
    const ScreenLine lines[] = {
        {"\n  Printer port:"},
        {"\n\n  Graphics Characters:"},
        {"\n\n  Compressed font:"},
        {"\n\n  Cover Page:"},
        {"\n\n  Headers:"},
        {"@p[1,16]@fd2[ #### ]", port, &choice_field, kPorts, nullptr},
        {"@p[3,23]@fd2[ ### ]", graphics, &choice_field, kYesNo, nullptr},
        {"@p[5,19]@fd2[ ### ]", compressed, &choice_field, kYesNo, nullptr},
        {"@p[7,14]@fd2[ ### ]", cover, &choice_field, kYesNo, nullptr},
        {"@p[9,11]@fd2[ ### ]", headers, &choice_field, kYesNo, nullptr},
        {"@p[11,10]@f[    OK    ]", nullptr, &ftype_button},
    };
    Window* w =
        form_from_lines(lines, count_of(lines), DialogLook(4, 41, 13, 30, "[ Print Options ]"));
    if (!w) {
        ShowMemoryWarning();
        return -1;
    }
    field_set_colours(w, PO_OK, ColourTable[CR_BUTTON], ColourTable[CR_BUTTON_CURRENT]);
    window_set_special(w, options_keys);
    window_paint(w);
    int code = form_run(w);
    window_close(w);
    // A field's code is its number plus one, so OK comes back as 6; with another code the edited
    // words are dropped.
    if (code != PO_OK + 1) return 0;
    // The fourth character tells the ports apart: "LPT2" stores 1, "LPT1" stores 0.
    job->port = port[3] == '2' ? 1 : 0;
    job->graphics = graphics[0] == 'Y' ? 1 : 0;
    job->compressed = compressed[0] == 'Y' ? 1 : 0;
    settings->cover_page = cover[0] == 'Y' ? 1 : 0;
    settings->headers = headers[0] == 'Y' ? 1 : 0;
    return 1;
}
