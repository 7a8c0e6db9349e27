// The lock of the class that is open: an exclusive advisory lock (flock) on
// its gradebook file, held from a load (or the first save of a new class)
// until another class replaces it, so that a second copy of the program
// opening the same class can tell and ask.
#pragma once

// Keeps lock (a descriptor from sys_lock_file or sys_keep_lock) as the
// class's lock, giving back the one held before. -1 holds none.
void HoldClassLock(int lock);
// Gives the class's lock back.
void ReleaseClassLock();
// 1 while a lock is held.
int ClassLockHeld();
