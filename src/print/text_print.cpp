/*
 * Cuts a text into printer lines and sends them one by one through a local print job, separate
 * from the Session's, from which only the compressed setting is copied. The whole text is cut up
 * after the job has opened and before the first line is sent.
 */
#include "print/text_print.h"

#include "print/print_job.h"

std::vector<std::string> TextPrintLines(const char* text, int length) {
    std::vector<std::string> lines;
    if (!text || length <= 0) return lines;
    std::string line;
    bool just_full = false; // the last line ended by its width
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\n') {
            // With 180 characters and one line feed the full line is already stored, so nothing is
            // added; a second line feed adds an empty line.
            if (!just_full) lines.push_back(line);
            line.clear();
            just_full = false;
            continue;
        }
        just_full = false;
        line += c;
        if (static_cast<int>(line.size()) == kTextPrintWidth) {
            lines.push_back(line);
            line.clear();
            just_full = true;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

int PrintTextOnPrinter(Session& s, const char* text, int length) {
    PrintJob job;
    InitPrintJob(&job);
    job.compressed = s.print_job.compressed;
    if (BeginPrint(s, &job, 1) != 1) return 0;
    for (const std::string& line : TextPrintLines(text, length))
        if (PrintLine(&job, line.c_str()) != 1) {
            EndPrint(s, &job);
            return -1;
        }
    EndPrint(s, &job);
    return 1;
}

int PrintEditorTextCommand(Session& s) {
    const std::string& text = s.argument.text;
    return PrintTextOnPrinter(s, text.data(), static_cast<int>(text.size()));
}
