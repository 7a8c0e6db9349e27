#include "print/print_job.h"

#include "core/file_names.h"
#include "core/gradebook_file.h"
#include "print/preferences_file.h"
#include "print/print_internal.h"
#include "print/print_windows.h"
#include "core/cp437.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/window.h"
#include "system/file_permissions.h"
#include "system/file_system.h"
#include "system/printer_port.h"
#include "system/small_files.h"
#include "ui/command_list.h"
#include "ui/file_name_prompt.h"
#include "ui/messages.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void CloseProgress(PrintJob* job) {
    if (job->progress) window_close(job->progress);
    job->progress = nullptr;
    job->sending = 0;
}

// The job fails: nothing more is sent until EndPrint.
int Abort(PrintJob* job) {
    CloseProgress(job);
    job->destination = JOB_CLOSED;
    job->aborted = 1;
    return -1;
}

// 1 when the job's printer is a command (a spooler), which gets what a
// print file gets.
bool ToSpooler(const PrintJob* job) {
    return printer_is_command(printer_destination(job->port)) == 1;
}

// Called while the printer is slow to take the output: the line counter
// says it is still sending, and Esc there asks whether to cut the print
// short. 1 when the user said so.
int WhileSending(void* context) {
    auto* job = static_cast<PrintJob*>(context);
    if (job->progress && !job->sending) {
        window_close(job->progress);
        job->sending = 1;
        job->progress = OpenProgressWindow(&job->lines_sent, 1);
    }
    while (key_wait(0) == 1) {
        if (key_read() != KEY_ESC) continue;
        int cut = AskYesNo("Cut the print short?") == 1 ? 1 : 0;
        display_update(); // the question is gone while the printer is waited for
        return cut;
    }
    return 0;
}

// The fault dialog, with the first line the printer command wrote to its
// standard error beside it.
int AskRetry(PrintJob* job) {
    return PrinterNotReadyDialog(printer_port_error_line(job->printer).c_str());
}

// Bytes to the printer, with the fault dialog until they went out or the
// user cancelled. 1 or -1.
int SendToPrinter(PrintJob* job, const char* data, std::size_t n) {
    int r = printer_port_send(job->printer, data, n);
    while (r != 1) {
        if (r == -2 || AskRetry(job) != 1) return -1;
        r = printer_port_retry(job->printer);
    }
    return 1;
}

int OpenPrinter(PrintJob* job) {
    job->printer = printer_port_new(printer_destination(job->port), kPrinterTimeoutMs);
    if (!job->printer) {
        ShowMemoryWarning();
        job->aborted = 1;
        return 0;
    }
    printer_port_set_wait(job->printer, WhileSending, job);
    job->wait = OpenWaitWindow();
    int ok = 1;
    if (ToSpooler(job)) {
        ok = SendToPrinter(job, nullptr, 0); // starts the command
    } else {
        ok = SendToPrinter(job, "\r", 1);
        if (ok == 1 && job->compressed) ok = SendToPrinter(job, "\x0f", 1);
    }
    if (job->wait) window_close(job->wait);
    job->wait = nullptr;
    if (ok != 1) {
        printer_port_free(job->printer);
        job->printer = nullptr;
        job->destination = JOB_CLOSED;
        job->aborted = 1;
        return 0;
    }
    return 1;
}

int OpenFile(PrintJob* job, int append) {
    // Only a regular file (or a new one) is a print file.
    job->file = sys_open_regular_output(job->file_name, append ? 1 : 0);
    if (!job->file) {
        ShowMessage("Could not access file!");
        job->aborted = 1;
        job->destination = JOB_CLOSED;
        return 0;
    }
    return 1;
}

// 1 when name is one of the files of the class in memory: the gradebook,
// its backup, the note file and its backup, or the preferences file.
int IsClassFile(const Session& s, const char* name) {
    const GradebookFile& g = s.gradebook;
    std::vector<std::string> files;
    if (g.gradebook_name[0]) {
        files.push_back(g.gradebook_name);
        char derived[kGradebookNameSize * 2];
        if (DerivedFileName(g.gradebook_name, ".bkh", derived, sizeof derived) == 1)
            files.push_back(derived);
        if (DerivedFileName(g.gradebook_name, ".bkn", derived, sizeof derived) == 1)
            files.push_back(derived);
    }
    if (g.note_name[0]) files.push_back(g.note_name);
    for (const std::string& p : PreferencesPlaces(s))
        files.push_back(p);
    for (const std::string& f : files)
        if (sys_same_file(name, f.c_str())) return 1;
    return 0;
}

// Asks for the print file's name until it is one that may be written. 1,
// or 0 when the user gave up.
int AskFileName(const Session& s, PrintJob* job) {
    for (;;) {
        char name[sizeof job->file_name];
        if (NewFilePrompt("", "[ Print File ]", name, sizeof name) != 1) return 0;
        if (!IsClassFile(s, name)) {
            std::snprintf(job->file_name, sizeof job->file_name, "%s", name);
            return 1;
        }
        ShowMessage("Can't print over the class files!");
    }
}

// Opens the file of a destination chosen in the dialog: an existing file is
// appended to or overwritten as the user says.
int OpenChosenFile(PrintJob* job) {
    if (!sys_exists(job->file_name)) return OpenFile(job, 0);
    int how = FileExistsDialog(job->file_name);
    if (how == EXISTS_CANCEL) {
        job->destination = JOB_CLOSED;
        return 0;
    }
    return OpenFile(job, how == EXISTS_APPEND ? 1 : 0);
}

int ShowProgress(PrintJob* job) {
    job->lines_sent = 0;
    job->sending = 0;
    job->progress = OpenProgressWindow(&job->lines_sent, 0);
    return 1;
}

} // namespace

int OpenPrintPrinter(PrintJob* job) {
    return OpenPrinter(job);
}
int OpenPrintFile(PrintJob* job, int append) {
    return OpenFile(job, append);
}
int ShowPrintProgress(PrintJob* job) {
    return ShowProgress(job);
}

void InitPrintJob(PrintJob* job) {
    *job = PrintJob{};
}

std::string PrintFileText(const char* cp437) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(cp437); p && *p; ++p) {
        if (*p == '\r') continue;
        if (*p < 128) {
            out += static_cast<char>(*p);
            continue;
        }
        out += cp437_to_utf8(std::string(1, static_cast<char>(*p)));
    }
    return out;
}

int BeginPrint(Session& s, PrintJob* job, int direct) {
    if (job->destination != JOB_CLOSED) return 1;
    job->to_editor = 0;
    job->aborted = 0;
    int choice = direct == 1 ? DESTINATION_PRINTER : DestinationDialog();
    if (choice == DESTINATION_PRINTER) {
        job->destination = JOB_PRINTER;
        if (OpenPrinter(job) != 1) return 0;
    } else if (choice == DESTINATION_FILE || choice == DESTINATION_EDITOR) {
        if (choice == DESTINATION_EDITOR) job->to_editor = 1;
        job->destination = JOB_FILE;
        if (AskFileName(s, job) != 1) {
            job->destination = JOB_CLOSED;
            return 0;
        }
        if (OpenChosenFile(job) != 1) return 0;
        // No more people may read the print file than the class itself.
        sys_cap_permissions(job->file, s.gradebook.gradebook_name);
    } else {
        job->destination = JOB_CLOSED;
        return 0;
    }
    return ShowProgress(job);
}

int PrintLine(PrintJob* job, const char* text) {
    if (job->aborted || job->destination == JOB_CLOSED) return Abort(job);
    if (!text) text = "";
    if (job->destination == JOB_PRINTER && ToSpooler(job)) {
        std::string bytes = PrintFileText(text);
        bytes += '\n';
        if (SendToPrinter(job, bytes.data(), bytes.size()) != 1) return Abort(job);
    } else if (job->destination == JOB_PRINTER) {
        std::string bytes = "\r\n";
        bytes.append(text, strnlen(text, 28672));
        if (SendToPrinter(job, bytes.data(), bytes.size()) != 1) return Abort(job);
    } else {
        std::string bytes = PrintFileText(text);
        bytes += '\n';
        if (sys_write(job->file, bytes.data(), bytes.size()) != 1) {
            ShowMessage("A file error has occured");
            sys_close(job->file);
            job->file = nullptr;
            return Abort(job);
        }
    }
    ++job->lines_sent;
    RepaintProgressWindow(job->progress);
    return 1;
}

int PrintNewPage(PrintJob* job, int n) {
    if (n < 0) n = 0;
    if (n > 40) n = 40;
    std::string text = "\f";
    for (int i = 0; i < n; ++i)
        text += "\r\n";
    return PrintLine(job, text.c_str());
}

int PrintBlankLines(PrintJob* job, int n) {
    if (n < 0) n = 0;
    if (n > 44) n = 44;
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "\r\n";
    return PrintLine(job, text.c_str());
}

int PrintRule(PrintJob* job) {
    std::string text = " ";
    text.append(job->compressed ? 116 : 74, job->graphics ? '\xC4' : '-');
    return PrintLine(job, text.c_str());
}

int PrintStepLine(PrintJob* job, const PrintStep& step) {
    switch (step.kind) {
    case PRINT_TEXT:
        return PrintLine(job, step.text.c_str());
    case PRINT_LINE_ENDS:
        return PrintBlankLines(job, step.count);
    case PRINT_NEW_PAGE:
        return PrintNewPage(job, step.count);
    case PRINT_RULE:
        return PrintRule(job);
    }
    return PrintLine(job, step.text.c_str());
}

int EndPrint(Session& s, PrintJob* job) {
    if (job->printer) {
        if (!job->aborted) {
            if (!ToSpooler(job)) printer_port_send(job->printer, "\x12", 1);
            // The command's exit status is the last word of the printer.
            for (int r = printer_port_close(job->printer); r != 1;
                 r = printer_port_close(job->printer))
                if (r == -2 || AskRetry(job) != 1) break;
        }
        printer_port_free(job->printer);
        job->printer = nullptr;
    }
    if (job->file) {
        if (sys_close(job->file) != 1) ShowMessage("A file error has occured");
        job->file = nullptr;
        if (job->to_editor)
            RunCommandOnText(s, CodeOf(Command::EditPrintFile), job->file_name);
    }
    CloseProgress(job);
    job->destination = JOB_CLOSED;
    job->aborted = 0;
    job->to_editor = 0;
    return 1;
}

void ShowPrintProgressWindow(PrintJob* job, int shown) {
    if (shown != 1) {
        CloseProgress(job);
        return;
    }
    if (job->destination == JOB_CLOSED || job->progress) return;
    job->progress = OpenProgressWindow(&job->lines_sent, 0);
}

void SetPrinterPort(PrintJob* job, int value) {
    if (value == 0 || value == 1) job->port = static_cast<short>(value);
}

void SetCompressedFont(PrintJob* job, int value) {
    if (value == 0 || value == 1) job->compressed = static_cast<short>(value);
}

void SetGraphicsCharacters(PrintJob* job, int value) {
    if (value == 0 || value == 1) job->graphics = static_cast<short>(value);
}
