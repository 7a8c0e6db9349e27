// Short advisory locks for a read-change-write of a small file that two
// copies of the program may change at once (the note file).
#pragma once

// Takes an exclusive lock (flock) on the regular file at path, waiting up to
// wait_ms while another program holds it. The lock is on the file the path
// names when it is granted: when a new file was renamed over the path in
// the meantime, that one is locked instead. 1 and *lock (give it back with
// sys_unlock, file_system.h); 0 when another program held it all that time;
// -1 when it cannot be locked (no such file, or a file system that takes no
// locks, ENOLCK): sys_last_error tells why.
int sys_lock_for_update(const char* path, int* lock, int wait_ms);
