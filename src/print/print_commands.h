// The Print menu's commands and the printing of the distribution screen's
// pages through the program's print job.
#pragma once
// 401 the grade sheet, 402 the roster grid, 403 Custom Print, 404 the notes,
// 405 the student, 410 the Printer Options dialog; each gives the result of
// its report or dialog.
int PrintSheetCommand();
int PrintRosterGridCommand();
int CustomPrintCommand();
int PrintNotesCommand();
int PrintStudentCommand();
int PrinterOptionsCommand();

// Gives the distribution screen (below this layer) its printer: each page
// goes through the program's print job, opened at the first page and
// closed when the screen is left.
void InstallDistributionPrinter();
