// The print job: every report goes through it. A job is opened on a
// destination (the printer on LPT1 or LPT2, a print file, or a print file
// that is then opened in the text file editor), takes the report line by
// line and is closed. While it is open a small window counts the lines.
//
// A printer device gets the PC bytes: CP437 text, each line preceded by CR
// LF, a CR first of all (and SI for compressed print), DC2 at the end. A
// print file gets UTF-8 text with LF line ends (the report's CR LF pairs
// become LF; form feeds and tabs stay), so that every Linux tool reads it;
// a printer command is a spooler and gets exactly what a print file gets
// (compressed print is then the spooler's own option).
//
// The program's one job is the Session's (ui/session.h; its state is
// ui/print_job_state.h); the Session also gives the destination dialog the
// class's files, which a print file may not overwrite, and the editor that
// a print file may be opened in.
#pragma once
#include "ui/print_job_state.h"
#include "ui/session.h"
#include "core/print_step.h"

#include <string>

// The initial state: closed, no file, LPT1, every flag 0.
void InitPrintJob(PrintJob* job);

// Opens the job: 1 when output may follow, 0 when cancelled or failed.
// direct = 1 prints to the printer without asking. A job already open
// returns 1 at once.
int BeginPrint(Session& session, PrintJob* job, int direct);

// One line; 1, or -1 when the job is (now) aborted.
int PrintLine(PrintJob* job, const char* text);
// A form feed and n line breaks (n at most 40), as one line.
int PrintNewPage(PrintJob* job, int n);
// n line breaks (at most 44) as one line.
int PrintBlankLines(PrintJob* job, int n);
// A blank and 74 rule characters (116 with compressed print): "─" with
// graphics characters, else "-".
int PrintRule(PrintJob* job);
// One step of a page made in the core (core/print_step.h) through the
// operation above that prints it: 1, or -1 when the job is (now) aborted.
int PrintStepLine(PrintJob* job, const PrintStep& step);
// Closes the job (the printer gets DC2 unless the job was aborted; the
// editor is opened on the print file when asked for). Always 1.
int EndPrint(Session& session, PrintJob* job);

// Closes the progress window of an open job (shown 0), or opens it again
// with the count as it was (shown 1), so that a screen that prints page by
// page is not hidden between its pages.
void ShowPrintProgressWindow(PrintJob* job, int shown);

// Store 0 or 1; any other value leaves the field as it was.
void SetPrinterPort(PrintJob* job, int value);
void SetCompressedFont(PrintJob* job, int value);
void SetGraphicsCharacters(PrintJob* job, int value);

// A CP437 report text as a print file holds it: UTF-8, carriage returns
// left out.
std::string PrintFileText(const char* cp437);

// How long the printer may take no byte (or a command that has read its
// whole input may take to end) before it counts as not ready.
constexpr int kPrinterTimeoutMs = 10000;
