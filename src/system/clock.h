// The clock the program reads: a steady millisecond count for deadlines.
#pragma once

long long MonotonicMs();
// The wall clock: seconds since 1970 (UTC), for a time kept in a file.
long long WallClockSeconds();
// Milliseconds until the local clock's minute next changes: 1 to 60000.
long long MsUntilNextMinute();
