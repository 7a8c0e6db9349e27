// The File menu's Import scores: a CSV file of scores from the school's
// online tools brought into the open class (core/score_import.h), shown
// and asked for before anything is written.
#pragma once

struct Session;

// Command 111. While score columns are locked it only says so. Asks for
// the file's name; shows the counts, what would
// change (the first lines of it), and every refusal, kept cell and row
// that matches no student; asks before writing. The dispatcher closes what
// it wrote as one step of the undo history. 1 when scores were written,
// else 0.
int ImportScoresFromFile(Session& session);
