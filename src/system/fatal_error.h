// The toolkit's unrecoverable errors end here: fatal_hook(pr, err, mp) calls
// the handler the program installed (the emergency-save prompt), which does
// not return. pr is 1 for a misuse of a toolkit operation (a malformed
// template, a bad argument), 0 for a failure inside the toolkit itself.
#pragma once

using FatalHandler = void (*)(int pr, int err, int mp);

// Installs the handler; returns the previous one.
FatalHandler fatal_hook_install(FatalHandler handler);

// Reports an unrecoverable error. With no handler installed the process ends
// with status 5. A handler that returns (only test handlers do) hands control
// back to the caller, which then gives up the operation that failed.
void fatal_hook(int pr, int err, int mp);
