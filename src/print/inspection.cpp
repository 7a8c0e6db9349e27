/*
 * Opens a print job on a destination given by the caller, so no dialog asks for one; the flags are
 * reset before the printer or file is opened, and the progress window comes last.
 */
#include "print/inspection.h"

#include "print/print_internal.h"
#include "print/print_job.h"

#include <cstdio>

int OpenPrintJob(PrintJob* job, int destination, const char* file_name, int append) {
    if (job->destination != JOB_CLOSED) return 1;
    job->to_editor = 0;
    job->aborted = 0;
    if (destination == JOB_PRINTER) {
        job->destination = JOB_PRINTER;
        if (OpenPrintPrinter(job) != 1) return 0;
    } else if (destination == JOB_FILE && file_name) {
        job->destination = JOB_FILE;
        std::snprintf(job->file_name, sizeof job->file_name, "%s", file_name);
        if (OpenPrintFile(job, append) != 1) return 0;
    } else {
        // A file without a name ends here too, with the job still closed.
        return 0;
    }
    return ShowPrintProgress(job);
}
