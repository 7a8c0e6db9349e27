// The file-name prompt that the File menu's New file and the print file
// destination share.
#pragma once

// Starts with ext and the cursor in front of it, in insert state. 1 and the
// name typed; 0 for Esc (name empty); -1 when the window could not be built.
int NewFilePrompt(const char* ext, const char* title, char* name, int size);
