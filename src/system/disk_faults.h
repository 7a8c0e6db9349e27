// The points at which a test program makes the disk fail. The program's own
// answers (system/disk_faults.cpp) never fail anything and hold no state; a
// test program links tests/support/disk_faults.cpp instead, whose
// definitions take the place of that file's at link time and which sets the
// faults (tests/support/disk_faults.h).
#pragma once

// Asked before each write, and again after the disk-error handler answers
// retry: 1 when the write fails, with *err the errno value; 0 lets the write
// go (and counts it).
int sys_fault_before_write(int* err);
// Asked before each sync: 1 when it fails, with *err the errno value.
int sys_fault_before_sync(int* err);
// Called when a second name of a file has been made and not yet renamed
// over its target (sys_link_beside): where a test program stops as a crash
// would.
void sys_fault_after_link();
