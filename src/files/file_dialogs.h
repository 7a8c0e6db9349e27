// Choosing an existing gradebook from the disk (naming a new one is the
// shared prompt, ui/file_name_prompt.h).
#pragma once

// The file list of the current directory (directories first, then the
// gradebook files), walking into directories. 1 and the chosen file's full
// path; 0 when left without a choice or a directory could not be entered.
// The current directory is the same afterwards as before.
int LoadFileDialog(char* path, int size);
