// What the benchmarks call in the print layer that the program never needs.
// Built from print/inspection.cpp into a library of its own that only the
// test programs link; the program holds none of it
// (tests/check_test_seams.sh).
#pragma once

struct PrintJob;

// Opens the job on a destination chosen already: JOB_PRINTER, or JOB_FILE
// with the file named by file_name (appended to when append is 1, else
// emptied), and shows the progress window. 1, or 0 when it failed (its
// message shown). A job already open returns 1 at once.
int OpenPrintJob(PrintJob* job, int destination, const char* file_name, int append);
