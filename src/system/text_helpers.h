// Small text helpers shared across the program: today's date and the time of
// day as short texts (report headers, the status-line clock, new score
// columns), the ctime-style time stamp, tests for blank texts, and the word
// wrapping of note texts for printing.
#pragma once
#include <ctime>

// Today's date as "mm/dd/yy", month and day right-aligned in two places with
// a blank for a leading zero, the year as its last two digits: 5 March 1992
// is " 3/ 5/92", 5 March 2005 " 3/ 5/05". buf needs 9 places. Returns 1.
int DateText(char* buf);
int DateTextFor(const std::tm& when, char* buf);

// The time of day as "hh:mm" and "a" or "p", the hour right-aligned in two
// places: " 0:15a", " 9:05a", "12:30p", " 1:40p", "11:59p". buf needs 7
// places. Returns 1.
int TimeText(char* buf);
int TimeTextFor(const std::tm& when, char* buf);

// The standard ctime form with its line feed, "Thu Mar  5 09:05:00 1992\n"
// (25 characters; English names whatever the locale). buf needs 26 places.
// Returns 1.
int CtimeText(char* buf);
int CtimeTextFor(const std::tm& when, char* buf);

// The local time now (1), or -1 when the clock cannot be read.
int LocalTimeNow(std::tm* out);

// 1 when one of the first 20 characters of text is not a blank; 0 for a null
// or empty text or blanks only (what comes after 20 characters is not seen).
int TextHasContent(const char* text);
// 1 when text is null or empty or its first 2000 characters are all blanks,
// else 0.
int TextIsBlank(const char* text);

// Wraps text in place to lines of at most width characters, the line break
// counted: a line breaks at its last blank (which becomes the break), a word
// longer than the line is cut into pieces of width - 1 characters, and line
// feeds already in the text end their lines. In the result every line feed is
// followed by a carriage return; the result is cut to size - 1 characters and
// terminated. Returns the number of lines; a null or empty text, a width of 1
// or less or a size below 1 leave the text as it is and return 0.
int WrapText(char* text, int width, int size);
