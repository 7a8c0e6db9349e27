// Fixed-width text helpers for CP437 texts in records and screen lines. Each
// works in place on a NUL-terminated text whose buffer holds at least
// width + 1 bytes, leaves exactly width characters (blanks are ' ') and
// returns 1; a null text, or a width below 0, changes nothing and returns 0.
#pragma once

// Leading blanks removed, padded with blanks on the right, cut to width.
int justify_left(char* text, int width);

// Trailing blanks removed, right-aligned (blanks on the left); a longer text
// keeps its first width characters.
int justify_right(char* text, int width);

// Blanks removed at both ends, centred: half the free space (rounded down)
// on the left, the rest on the right; a longer text keeps its first width
// characters.
int justify_centre(char* text, int width);

// Padded with blanks on the right, or cut, to width; nothing is trimmed.
int pad_right(char* text, int width);
