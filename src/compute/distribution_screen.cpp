/*
 * Steps through the distribution pages in a loop: compute a page into one buffer of lines, reload
 * the form's text fields from it, paint, run the form, and act on the button that ended it. The
 * fields are bound to that buffer, so it is allocated before the window is built and freed after
 * the window is closed. A print job may span several pages and is ended once, on the way out.
 */
#include "compute/distribution_screen.h"

#include "core/statistics.h"
#include "core/student_table.h"
#include "screen/field_type.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"
#include "ui/command_list.h"
#include "ui/dialog_keys.h"
#include "system/tagged_memory.h"

namespace {

// The buttons come first in the form, so page line i is field 4 + i and the last line, 12, is
// field 16.
enum { DF_NEXT = 0, DF_PREV = 1, DF_PRINT = 2, DF_EXIT = 3, DF_LINE_0 = 4 };
constexpr int kShownLines = 13;

// Where each page line stands in the window.
const char* const kLineTemplates[kShownLines] = {
    "@p[1,0]@fp[@[70,#]]",  "@p[2,0]@fp[@[70,#]]",  "@p[4,0]@fp[@[70,#]]",  "@p[5,0]@fp[@[70,#]]",
    "@p[6,0]@fp[@[70,#]]",  "@p[8,0]@fp[@[70,#]]",  "@p[9,0]@fp[@[70,#]]",  "@p[10,0]@fp[@[70,#]]",
    "@p[11,0]@fp[@[70,#]]", "@p[12,0]@fp[@[70,#]]", "@p[13,0]@fp[@[70,#]]", "@p[14,0]@fp[@[70,#]]",
    "@p[15,0]@fp[@[70,#]]",
};

Window* BuildScreen(char (*lines)[kPageLineSize]) {
    ScreenLine form_lines[4 + kShownLines] = {
        {"@p[17,6]@f[  Next  ]", nullptr, &ftype_button},
        {"@p[17,22]@f[  Prev  ]", nullptr, &ftype_button},
        {"@p[17,38]@f[  Print  ]", nullptr, &ftype_button},
        {"@p[17,55]@f[  Exit  ]", nullptr, &ftype_button},
    };
    for (int i = 0; i < kShownLines; ++i)
        form_lines[DF_LINE_0 + i] = ScreenLine{kLineTemplates[i], lines[i], &ftype_string};
    Window* w = form_from_lines(form_lines, count_of(form_lines),
                                DialogLook(2, 4, 18, 70, "[ Normalized Distributions ]"));
    if (w) window_set_special(w, MinimalDialogKeys);
    return w;
}

} // namespace

int DistributionScreen(Session& s, int student) {
    // In a class of 30, rows 0 to 29 and the value -1 pass; 30 is refused before anything is
    // allocated.
    if (student != -1 && (student < 0 || student >= StudentCount(s.cls))) return -1;
    auto* lines = static_cast<char(*)[kPageLineSize]>(
        tagged_alloc(TAG_DISTRIBUTION_LINES, kPageLineCount * kPageLineSize));
    if (!lines) {
        ShowMemoryWarning();
        return -1;
    }
    int printed = 0;
    short has_page[24];
    DistributionPages(s.cls, has_page);
    Window* w = BuildScreen(lines);
    if (!w) {
        tagged_free(TAG_DISTRIBUTION_LINES, lines);
        ShowMemoryWarning();
        return -1;
    }
    int page = kAveragePage;
    for (;;) {
        // A page that cannot be computed leaves by the normal way out, so the buffer is freed and
        // the result is still 1.
        if (ComputeDistributionPage(s.cls, page, student, lines) != 1) break;
        for (int i = 0; i < kShownLines; ++i)
            form_reload_field(w, DF_LINE_0 + i);
        window_paint(w);
        int code = form_run(w);
        if (code == DF_NEXT + 1) {
            page = NextPage(page, has_page);
        } else if (code == DF_PREV + 1) {
            page = PrevPage(page, has_page);
        } else if (code == DF_PRINT + 1) {
            // The run stored the shown fields back into the lines, without
            // their trailing blanks: the page is printed as computed.
            ComputeDistributionPage(s.cls, page, student, lines);
            // The session points at the buffer only while the command runs; clearing it keeps the
            // pointer from outlasting the buffer.
            s.argument.page = lines;
            RunCommand(s, CodeOf(Command::PrintDistributionPage));
            s.argument.page = nullptr;
            printed = 1;
        } else {
            // Exit gives code 4; it ends the loop here, as does any code that is not Next, Prev or
            // Print.
            break;
        }
    }
    window_close(w);
    if (printed) RunCommand(s, CodeOf(Command::EndPrintJob));
    tagged_free(TAG_DISTRIBUTION_LINES, lines);
    return 1;
}
