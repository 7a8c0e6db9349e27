// The process signals the program answers: the interrupt keys are ignored,
// and a hang-up (the terminal is gone) or a termination request is noted for
// the program to act on at a safe point.
#pragma once

// Ctrl-C and Ctrl-\ (SIGINT, SIGQUIT) are ignored from now on.
void sys_ignore_interrupt_keys();

// SIGHUP and SIGTERM call note, which must be async-signal-safe (it should
// only set a flag). 1, or -1 when a handler could not be installed.
int sys_on_hangup_signals(void (*note)());
