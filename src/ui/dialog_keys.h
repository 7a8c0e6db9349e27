// The special-key functions the dialogs install.
#pragma once
#include "screen/key_codes.h"

struct Window;

// Up/Down to the field above/below, Tab/Shift-Tab (and Ctrl-Right/Left) to
// the next/previous field, Esc to the accepting button {doit_butt},
// Ctrl-Enter accepts at once; mouse events outside the window are ignored.
int DialogKeys(Window* window, KeyCode key);
// Only mouse events outside the window are taken (ignored); Esc leaves the
// form with code 0.
int MinimalDialogKeys(Window* window, KeyCode key);
