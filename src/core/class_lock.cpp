/*
 * Swaps the lock kept in the gradebook state, giving the old one back first.
 */
#include "core/class_lock.h"

#include "core/gradebook_file.h"
#include "system/file_system.h"

void HoldClassLock(GradebookFile* file, int lock) {
    // Without this test, setting the lock already held would give it back and then keep it as
    // held.
    if (!file || lock == file->lock) return;
    sys_unlock(file->lock);
    file->lock = lock;
}

void ReleaseClassLock(GradebookFile* file) {
    HoldClassLock(file, -1);
}

int ClassLockHeld(const GradebookFile& file) {
    return file.lock >= 0 ? 1 : 0;
}
