// The text file editor: a full-screen editor for one text file (a printed
// report sent to the editor), with its own menu bar, status line, blocks,
// search and replace. The file is UTF-8 on disk (line ends LF or CR LF) and
// CP437 inside (core/text_file_bytes.h: a character the PC set lacks stands
// as a shaded cell, with a word when the file opens); saving writes the whole
// text to a new file beside the old one and renames it over the old one,
// with every character left alone in the bytes it came from.
#pragma once
#include "ui/session.h"

#include <string>

// Edits the file until Save & quit, Exit confirmed or the pop-up's Save &
// Exit. Returns 1 (also when the file could not be opened: "Can't open
// file.", "File is too big.", or the out-of-memory warning). The search and
// replacement texts are the Session's (kept from one run to the next); Print
// sends the text through the print layer's command 406.
int EditTextFile(Session& session, const char* path);
// Command 409, the print file destination's Editor: EditTextFile on the path
// in the Session's argument.
int EditPrintFileCommand(Session& session);

