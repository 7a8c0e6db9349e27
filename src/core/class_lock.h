// The lock of the class that is open: an exclusive advisory lock (flock) on
// its gradebook file, held from a load (or the first save of a new class)
// until another class replaces it, so that a second copy of the program
// opening the same class can tell and ask. The gradebook file state holds
// it (GradebookFile::lock).
#pragma once

struct GradebookFile;

// Keeps lock (a descriptor from sys_lock_file or sys_keep_lock) as the
// class's lock, giving back the one held before. -1 holds none.
void HoldClassLock(GradebookFile* file, int lock);
// Gives the class's lock back.
void ReleaseClassLock(GradebookFile* file);
// 1 while a lock is held.
int ClassLockHeld(const GradebookFile& file);
