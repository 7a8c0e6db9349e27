// The file-name prompt that the File menu's New file and the print file
// destination share.
#pragma once

#include <string>

// Starts with ext and the cursor in front of it, in insert state. 1 and the
// name typed; 0 for Esc (name empty); -1 when the window could not be built.
// A name typed with the extension already at its end (in any case) is taken
// as it is: "algebra.tly" before the ".tly" gives "algebra.tly".
int NewFilePrompt(const char* ext, const char* title, char* name, int size);

// The prompt's text without the extension it started with when what was
// typed before that already ends in the extension, compared without regard
// to case ("algebra.TLY.tly" is "algebra.TLY"); else the text as it is.
std::string TypedFileName(const std::string& text, const char* ext);
