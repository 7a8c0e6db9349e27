// The out-of-memory warning, built at start-up so that it can be shown when
// no memory is left to build a window.
#pragma once

// 1, or -1 when it could not be built.
int BuildMemoryWarning();
void DestroyMemoryWarning();
