// The print job's own steps, as the test-only calls of print/inspection.h
// meet them. Nothing outside src/print includes this header.
#pragma once

struct PrintJob;

// Opens the job's printer, or its file (job->file_name; appended to when
// append is 1, else emptied): 1, or 0 when it failed.
int OpenPrintPrinter(PrintJob* job);
int OpenPrintFile(PrintJob* job, int append);
// Shows the progress window, its count of lines at 0. 1.
int ShowPrintProgress(PrintJob* job);
