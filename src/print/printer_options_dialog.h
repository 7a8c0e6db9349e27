// The Printer Options dialog: port, graphics characters, compressed font,
// cover page and headers.
#pragma once
#include "print/print_job.h"
#include "core/print_settings.h"

// 1 OK (the choices stored in the job and the settings); 0 Esc (nothing
// changed); -1 when the window could not be built.
int PrinterOptionsDialog(PrintJob* job, PrintSettings* settings);
