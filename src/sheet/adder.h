// The adder: a small pop-up calculator that sums part marks typed one per
// line into a score. The sheet's Adder command (210; grey + and Alt-= in the
// sheet) puts the sum into the current score cell; score entry puts it into
// the current row of its list.
#pragma once

struct Session;

// The places of the sum text (at most 11 characters and its end).
constexpr int kSumTextSize = 12;

// The sum of the lines as the adder's sum field shows it, right-aligned in
// five characters: "error" when a line that is not blank does not start
// with a number; a whole sum as its integer ("   85"); any other sum
// rounded to the most decimals that fit ("29.50", " 7.25", "123.5"); "error"
// when even the whole number does not fit in five characters.
void SumLinesText(const char* const* lines, int count, char* out, int size);
// The same for a sum already made (error: a line did not read).
void FormatAdderSum(float sum, bool error, char* out, int size);

// Builds and runs the adder window over sum (kSumTextSize places), the sum
// field's variable. 1 when it ran (whatever key ended it; sum then holds the
// sum field's text), -1 when it could not be built (the out-of-memory
// warning has been shown).
int RunAdder(char* sum);
// Runs the adder on an empty sum, and on 1 copies the sum into buffer (size
// places); buffer is left as it was otherwise.
int AdderIntoBuffer(char* buffer, int size);

// Command 210. 0 when a check stopped it (the numeric fields are locked,
// the cursor is not in a score cell, or an existing score is not to be
// overwritten), else 1: the sum right-aligned in six places replaces the
// score.
int AdderCommand(Session& session);
