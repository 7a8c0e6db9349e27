// The keys the terminal's terminfo entry names, given to the key decoder.
#pragma once

// Adds the entry's key sequences (the cursor and function keys, the
// extended names of modified keys, the keypad's + and -) to the decoder.
void terminfo_keys_add();
