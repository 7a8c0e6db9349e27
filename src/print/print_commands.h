// The Print menu's commands, and the printing that the features below the
// print layer reach through the list of commands: the distribution screen's
// pages through the program's print job.
#pragma once

struct Session;

// 401 the grade sheet, 402 the roster grid, 403 Custom Print, 404 the notes,
// 405 the student, 410 the Printer Options dialog; each gives the result of
// its report or dialog.
int PrintSheetCommand(Session& session);
int PrintRosterGridCommand(Session& session);
int CustomPrintCommand(Session& session);
int PrintNotesCommand(Session& session);
int PrintStudentCommand(Session& session);
int PrinterOptionsCommand(Session& session);

// 407: the distribution screen's page in the Session's argument through the
// program's print job, opened at the first page (the destination dialog);
// 408 closes the job when the screen is left. Each 1.
int PrintDistributionPageCommand(Session& session);
int EndPrintJobCommand(Session& session);
