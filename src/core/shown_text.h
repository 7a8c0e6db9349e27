// Text from outside the program (a file name, a field of a roster) as it is
// shown in a one-line message on a terminal: every control character
// (C0, DEL and the C1 characters U+0080 to U+009F, which a terminal would
// act on) and every byte that is not part of a UTF-8 character is written
// as an escape ("\x1B", "\u009B"), so that the message shows what the text
// holds and never moves the cursor, recolours or retitles the terminal.
#pragma once
#include <cstddef>
#include <string>

// The text escaped. A text of more than max_characters characters (0: no
// limit) is cut there and ends in "..." followed by how long it was.
std::string ShownText(const std::string& text, std::size_t max_characters = 0);
