// The process signals the program answers: the interrupt keys are ignored,
// and a hang-up (the terminal is gone) or a termination request is noted for
// the program to act on at a safe point: while it waits for a key, and
// between the steps of any file operation, so that a long or stuck load or
// save never keeps it from leaving.
#pragma once

// Ctrl-C and Ctrl-\ (SIGINT, SIGQUIT) are ignored from now on.
void sys_ignore_interrupt_keys();

// SIGHUP and SIGTERM call note, which must be async-signal-safe (it should
// only set a flag), and mark a termination as pending. They interrupt a
// system call that is waiting (no automatic restart). 1, or -1 when a
// handler could not be installed.
int sys_on_hangup_signals(void (*note)());

// 1 once SIGHUP or SIGTERM has arrived.
int sys_termination_pending();
// What a pending termination does at a safe point (the emergency copy and
// the exit); null: nothing.
void sys_set_termination_action(void (*action)());
// Runs the action when a termination is pending. While the action runs
// (it may itself read and write files) further calls do nothing.
void sys_act_on_termination();

// SIGABRT (an abort: a failed check, an uncaught exception) calls action once
// (the handler is reset first: an abort inside action ends the program). The
// action should not return; if it does, the abort goes on. 1, or -1.
int sys_on_abort_signal(void (*action)());
