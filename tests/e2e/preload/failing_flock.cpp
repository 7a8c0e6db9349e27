// Preloaded into the program by end-to-end tests to stand in for a file
// system that takes no locks (as some network file systems): every flock
// fails with ENOLCK.
#include <errno.h>

extern "C" int flock(int, int) {
    errno = ENOLCK;
    return -1;
}
