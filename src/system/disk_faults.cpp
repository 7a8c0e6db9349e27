// The program's own disk: nothing fails on purpose. Keep this file to these
// three definitions: a test program replaces them all (see disk_faults.h).
#include "system/disk_faults.h"

// Asked on a keystroke's path (each record of the change journal): kept with
// its other code (hot).
[[gnu::hot]] int sys_fault_before_write(int*) {
    return 0;
}

int sys_fault_before_sync(int*) {
    return 0;
}

void sys_fault_after_link() {}
