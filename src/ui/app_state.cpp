/*
 * Defines the shell's shared values, all zero or empty at first.
 */
#include "ui/app_state.h"

short QuitFlag = 0;
short PendingCommand = 0;
char ProgramPath[4096] = {};
char StartupDirectory[4096] = {};
