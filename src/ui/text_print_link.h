// Printing a text from below the print layer: the text file editor's Print
// sends its text through a print job of its own, which lives above the
// editor. The print layer registers the operation when the program starts;
// until then printing answers as the dispatcher does for a code it does not
// carry out.
#pragma once

// Prints length characters of a CP437 text; the result is the operation's.
using TextPrinter = int (*)(const char* text, int length);

void SetTextPrinter(TextPrinter printer);
// Without a registered operation: "Internal Error" is shown and 1 returned.
int PrintText(const char* text, int length);
