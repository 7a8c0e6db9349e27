// The small windows of a print job: the destination dialog, the dialog for
// a print file that exists, the printer-fault dialog, the window shown while
// the printer is looked for, and the progress window that counts the lines.
#pragma once

struct Window;

enum : int {
    DESTINATION_PRINTER = 101,
    DESTINATION_FILE = 102,
    DESTINATION_EDITOR = 103,
    DESTINATION_CANCEL = 104,
};
// "Send print output to:" Printer, File, Editor, Cancel. The item's code
// (101 to 104); 0 for Esc or when the window could not be built (the
// out-of-memory warning was shown).
int DestinationDialog();

enum : int { EXISTS_CANCEL = 0, EXISTS_APPEND = 1, EXISTS_OVERWRITE = 2 };
// "The file ... already exists." with the first 12 characters of path:
// Append, Overwrite, or Cancel (also Esc and a window that cannot be built).
int FileExistsDialog(const char* path);

// "Printer Not Ready!" with Retry (1) and Cancel (0, also Esc). Keys typed
// before it opened are thrown away first. A non-empty reason (the first
// line a printer command wrote to its standard error) is shown in a window
// below it while it is open.
int PrinterNotReadyDialog(const char* reason = "");

// "Looking for printer / Please wait..."; null when it could not be built.
Window* OpenWaitWindow();
// " Printing....." with the count of lines sent (the variable stays bound
// while the window is open; the count has the five places up to the
// window's edge), or " Still sending" with it when sending is 1 (the
// printer is slow to take the output; Esc there asks whether to cut the
// print short). Null when it could not be built.
Window* OpenProgressWindow(int* lines_sent, int sending = 0);
// Shows the count again.
void RepaintProgressWindow(Window* window);
