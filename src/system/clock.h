// The clock the program reads: a steady millisecond count for deadlines.
#pragma once

long long MonotonicMs();
