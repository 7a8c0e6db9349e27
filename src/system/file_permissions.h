// Permissions of the files the program writes from a class: none lets more
// people read or write it than the class's gradebook does.
#pragma once

struct SysFile;

// Cuts the permission bits of an open file (its mode and that of the
// gradebook ceiling, bit by bit). 1 when cut or already within; 0 when
// ceiling names no file (nothing changed); -1 on failure.
int sys_cap_permissions(SysFile* file, const char* ceiling);
// The same for the regular file at path (a symbolic link there is never
// followed: nothing is changed then, and 0 is returned).
int sys_cap_path_permissions(const char* path, const char* ceiling);
