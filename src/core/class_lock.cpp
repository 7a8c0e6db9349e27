#include "core/class_lock.h"

#include "system/file_system.h"

namespace {
int g_lock = -1;
}

void HoldClassLock(int lock) {
    if (lock == g_lock) return;
    sys_unlock(g_lock);
    g_lock = lock;
}

void ReleaseClassLock() {
    HoldClassLock(-1);
}

int ClassLockHeld() {
    return g_lock >= 0 ? 1 : 0;
}
