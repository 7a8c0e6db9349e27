// A disk that fails when a test says so, linked into the test programs in
// place of the program's system/disk_faults.cpp (the program itself carries
// none of this).
#pragma once

// After calls more successful calls of sys_write, every later sys_write
// fails with -1 (errno ENOSPC, not a device error). 0 makes the very next
// write fail; -1 (the default) never fails a write. Each call starts the
// count afresh.
void sys_fail_writes_after(long calls);
// The same with the errno value of the failure chosen: a device error (EIO)
// goes to the disk-error handler like a real one, so that a handler which
// ends the fault (sys_fail_writes_after(-1)) and answers 1 sees the write
// retried and succeed.
void sys_inject_write_error(long calls, int err);
// The next count syncs of sys_flush_and_sync and sys_sync_path fail with err
// (0: none).
void sys_inject_sync_error(int count, int err);
// The same after passes syncs that succeed.
void sys_inject_sync_error_after(int passes, int count, int err);
// 1: the process ends at once (_exit with status 75, nothing flushed or
// cleaned up, as a crash would leave the disk) between making a second name
// of a file and renaming it over its target. 0 (the default): it goes on.
void sys_end_after_link(int on);
