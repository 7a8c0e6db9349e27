// The clocks the program reads: a steady millisecond count for deadlines and
// the calendar time in whole seconds.
#pragma once

long long MonotonicMs();
long long CalendarSeconds();
