// The print job's state, held by the Session (ui/session.h); the print layer
// (print/print_job.h) opens, writes and closes it.
#pragma once

struct SysFile;
struct Window;
struct PrinterPort;

enum : short { JOB_CLOSED = 0, JOB_PRINTER = 1, JOB_FILE = 2 };

struct PrintJob {
    short destination = JOB_CLOSED;
    char file_name[4096] = {};      // the print file (destination 2)
    SysFile* file = nullptr;        // the open print file
    Window* progress = nullptr;     // " Printing....."
    Window* wait = nullptr;         // "Looking for printer"
    short to_editor = 0;            // 1: open the print file in the editor at the end
    int lines_sent = 0;             // shown in the progress window
    short port = 0;                 // 0 LPT1, 1 LPT2
    short compressed = 0;           // 1: condensed print
    short graphics = 0;             // 1: reports may use the PC box-drawing characters
    short aborted = 0;              // 1 after a failure or a Cancel; cleared by EndPrint
    PrinterPort* printer = nullptr; // the open printer
    short sending = 0;              // 1: the progress window says " Still sending"
};
