/*
 * Keeps one registered print function and passes text on to it, or reports an error while none is
 * set.
 */
#include "ui/text_print_link.h"

#include "ui/messages.h"

namespace {

TextPrinter& Printer() {
    static TextPrinter printer = nullptr;
    return printer;
}

} // namespace

void SetTextPrinter(TextPrinter printer) {
    Printer() = printer;
}

int PrintText(const char* text, int length) {
    if (!Printer()) {
        ShowMessage("Internal Error");
        return 1;
    }
    return Printer()(text, length);
}
