#include "ui/app_state.h"

short QuitFlag = 0;
short PendingCommand = 0;
char ProgramPath[80] = {};
char StartupDirectory[80] = {};
