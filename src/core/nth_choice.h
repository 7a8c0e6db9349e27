// Items of a comma-separated choice list.
#pragma once

// The n-th (from 0) non-empty item of list, at most 80 characters, into out
// (81 places). 1, or 0 when the list has fewer items (out is then empty).
int NthChoice(const char* list, int n, char* out);
// The number of non-empty items.
int ChoiceCount(const char* list);
