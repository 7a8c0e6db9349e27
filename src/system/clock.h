// The clock the program reads: a steady millisecond count for deadlines.
#pragma once

long long MonotonicMs();
// The wall clock: seconds since 1970 (UTC), for a time kept in a file.
long long WallClockSeconds();
// The wall clock in milliseconds since 1970 (UTC).
long long WallClockMs();
