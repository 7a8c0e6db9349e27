/*
 * Supplies the fault hooks that make writes and syncs fail on demand. The inject functions set
 * process-wide counters, which the hooks read and count down before each operation, so a test that
 * sets a fault must also clear it.
 */
#include "support/disk_faults.h"

#include "system/disk_faults.h"

#include <cerrno>

#include <unistd.h>

namespace {

long g_writes_left = -1; // -1: writes never fail on purpose
int g_injected_error = ENOSPC;
int g_syncs_to_pass = 0; // syncs that succeed before the failing ones
int g_syncs_to_fail = 0;
int g_sync_error = EIO;
int g_end_after_link = 0;

} // namespace

int sys_fault_before_write(int* err) {
    // The count stays at 0 once it gets there, so each later write fails too until a new count is
    // set.
    if (g_writes_left == 0) {
        *err = g_injected_error;
        return 1;
    }
    if (g_writes_left > 0) --g_writes_left;
    return 0;
}

int sys_fault_before_sync(int* err) {
    if (g_syncs_to_fail <= 0) return 0;
    // With 2 to pass and 1 to fail, two syncs succeed, the third fails and the fourth succeeds
    // again.
    if (g_syncs_to_pass > 0) {
        --g_syncs_to_pass;
        return 0;
    }
    --g_syncs_to_fail;
    *err = g_sync_error;
    return 1;
}

void sys_inject_sync_error(int count, int err) {
    sys_inject_sync_error_after(0, count, err);
}

void sys_inject_sync_error_after(int passes, int count, int err) {
    g_syncs_to_pass = passes < 0 ? 0 : passes;
    g_syncs_to_fail = count < 0 ? 0 : count;
    g_sync_error = err;
}

void sys_inject_write_error(long calls, int err) {
    g_writes_left = calls < 0 ? -1 : calls;
    g_injected_error = err;
}

void sys_fail_writes_after(long calls) {
    sys_inject_write_error(calls, ENOSPC);
}

void sys_fault_after_link() {
    if (g_end_after_link) _exit(75);
}

void sys_end_after_link(int on) {
    g_end_after_link = on;
}
