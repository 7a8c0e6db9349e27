// Choosing an existing gradebook from the disk and naming a new one.
#pragma once

// The file list of the current directory (directories first, then the
// gradebook files), walking into directories. 1 and the chosen file's full
// path; 0 when left without a choice or a directory could not be entered.
// The current directory is the same afterwards as before.
int LoadFileDialog(char* path, int size);

// The file-name prompt: starts with ext and the cursor in front of it, in
// insert state. 1 and the name typed; 0 for Esc (name empty); -1 when the
// window could not be built.
int NewFilePrompt(const char* ext, const char* title, char* name, int size);
