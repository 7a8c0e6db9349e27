// The files that belong to a class: its gradebook and the files made from
// it beside it (backup, note file and its backup, change journal). A file
// the program writes at a name the user gives (an export) must never be one
// of them.
#pragma once

// 1 when path names one of the class's own files: the same file as one of
// them (a link to it, or another name of it), or a name that matches one of
// theirs without regard to case in the same folder. Else 0.
int IsClassOwnFile(const char* gradebook, const char* path);
