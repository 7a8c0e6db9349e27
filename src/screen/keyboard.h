// Keyboard: BIOS key codes read from the terminal, one pushed-back key, the
// idle hook called while waiting, and the keyboard shift state.
#pragma once
#include "screen/key_codes.h"

// The next key. While waiting, the screen is brought up to date and the idle
// hook is called about every 100 ms.
KeyCode key_read();
// Puts one key in front of the input: key_read returns it next.
void key_push(KeyCode key);
// With 0: 1 when a key is waiting, else 0 (no wait). With ms > 0 waits up to
// that long for one.
int key_wait(int ms);
// Throws away every key that is waiting (the pushed key included).
void key_flush();

// The idle hook gets the waiting event (0 first call of a wait, 1 the later
// ones) and answers IDLE_NO_KEY, or a key code to be read as typed.
enum : int { IDLE_NO_KEY = 0 };
using IdleHook = int (*)(int event);
void idle_hook_set(IdleHook hook);
// Called by an idle hook: nothing it shows or keeps falls due for ms (at
// most a minute), so the keyboard waits for a key that long before calling
// it again (the soonest of the hook's calls holds); without it the hook is
// called every tenth of a second.
void idle_call_again_in(int ms);

// Shift state of the last key read (SHIFT_* bits), and the insert state,
// which is the program's own flag: toggled by Ins, set by key_set_insert.
unsigned key_shift_state();
bool key_insert_state();
// The NumLock state: read from the Linux console where the program runs on
// one; elsewhere it counts as on.
bool key_numlock_on();
void key_set_insert(bool on);

// What to do when the terminal is gone (end of input) or a hang-up or
// termination signal was noted: the handler does not return.
void key_set_hangup_handler(void (*handler)());
// Notes a hang-up from a signal handler (async-signal-safe); key_read then
// calls the hang-up handler.
void key_note_hangup();
