// The Print menu's commands and the printing of the distribution screen's
// pages through the program's print job.
#pragma once
#include "ui/command_entry.h"

// 401 grade sheet, 402 roster grid, 403 custom print, 404 notes,
// 405 student, 410 printer options.
CommandSet PrintCommands();

// Gives the distribution screen (below this layer) its printer: each page
// goes through the program's print job, opened at the first page and
// closed when the screen is left.
void InstallDistributionPrinter();
