// The window shown when a disk or device does not respond (R retries, C
// cancels: the failing operation then reports its own failure).
#pragma once

// Builds the window and installs it as the file layer's device-error handler.
int BuildCriticalErrorScreens();
void DestroyCriticalErrorScreens();
