// The parameters of a terminfo string worked out by the program itself: the
// stack language of the entries (pushes, constants, arithmetic, comparisons,
// conditionals, %i and the printf-like numbers) run on the two numbers given,
// without the curses library's interpreter, which parses the whole string
// again at every call.
#pragma once

#include <string>

// Appends cap with p1 and p2 put in to *out and returns true; returns false,
// *out as it was, for what it leaves to the library: a string parameter (%s,
// %l), the variables (%P, %g), a %c of 0, an entry without %p (whose
// parameters are taken in order) and anything it does not know.
bool expand_terminfo_parameters(const char* cap, int p1, int p2, std::string* out);
