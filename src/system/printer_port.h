// A printer destination: a device path written to directly (a parallel
// port, a FIFO, a plain file), or "|command", a command line run as
// `/bin/sh -c` runs it, whose standard input is a pipe (its output goes to
// /dev/null; the first line of its errors is kept for the fault window). The
// command line is the user's own setting and only that: nothing else ever
// becomes part of it.
//
// The port never blocks the program for good: every write waits at most the
// port's timeout for the destination to take another byte. A command is
// waited for at the end while it still reads what the pipe holds, then at
// most the timeout for it to end. A destination that cannot be opened, a
// write that fails, a destination that takes no byte for the timeout, a
// command that ends early, exits with a failure or does not end in time are
// faults: the call returns -1 and keeps what has not gone out, so that a
// retry resends exactly that. A command that ended (or broke its pipe) has
// printed nothing for sure, so a retry starts it again and gives it the
// whole output of the job from the beginning.
//
// While the port waits it calls the waiting function (when one is set)
// about every 100 ms; when that answers 1 the call gives up at once with -2
// (the job was cancelled; the port is only to be freed).
#pragma once
#include <cstddef>
#include <string>

struct PrinterPort;

// A port for the destination (nothing is opened yet); null for an empty
// destination or when memory ran out. SIGPIPE is ignored from then on, so
// that a command that goes away shows as a failed write.
PrinterPort* printer_port_new(const char* destination, int timeout_ms);
// Adds n bytes to the output and delivers everything not yet delivered,
// opening the destination first when it is not open. 1 when all went out,
// -1 on a fault (see above).
int printer_port_send(PrinterPort* port, const char* data, std::size_t n);
// Delivers what a fault left behind (opening the destination again, or
// starting the command again with the whole output, where needed). 1 or -1.
int printer_port_retry(PrinterPort* port);
// Delivers what is left and ends the output: a device is closed; a command
// gets the end of its input and its exit status is read. 1 when everything
// went out and the command exited with status 0; -1 on a fault, after which
// the port can be closed again (a retry).
int printer_port_close(PrinterPort* port);
// Ends the port whatever its state: a command still running is stopped
// (SIGTERM, then SIGKILL) and reaped. Null does nothing.
void printer_port_free(PrinterPort* port);

// The destination of printer port 0 (LPT1) or 1 (LPT2): the environment's
// TALLYSLATE_LPT1 (default "|lp") or TALLYSLATE_LPT2 (default "/dev/lp1").
const char* printer_destination(int port);

// 1 for a "|command" destination (a spooler), 0 for a device path.
int printer_is_command(const char* destination);

// Called while the port waits for the destination; 1 gives up (see above).
using PrinterWaitFunction = int (*)(void* context);
void printer_port_set_wait(PrinterPort* port, PrinterWaitFunction wait, void* context);

// The first line the command wrote to its standard error in its last run
// (empty when it wrote none, and for a device).
std::string printer_port_error_line(const PrinterPort* port);
