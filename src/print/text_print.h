// The text file editor's Print: the text goes to the printer on LPT1
// through a print job of its own (no destination dialog, no graphics
// characters, compressed print as the program's job has it). The editor
// reaches it through the list of commands (406, the text in the Session's
// argument).
#pragma once
#include <string>
#include <vector>

// The printed lines of a CP437 text: a line ends at a line feed (which is
// not printed) or after kTextPrintWidth characters, the rest going on in
// the next line. A line feed right after a full line only ends that line,
// and a text ending in a line feed has no empty line after it.
constexpr int kTextPrintWidth = 180;
std::vector<std::string> TextPrintLines(const char* text, int length);

struct Session;

// Prints the lines of the text: 1 printed, 0 the printer could not be
// opened (nothing sent), -1 a line could not be sent (the job is closed).
int PrintTextOnPrinter(Session& session, const char* text, int length);

// Command 406: the text of the Session's argument, by PrintTextOnPrinter.
int PrintEditorTextCommand(Session& session);
