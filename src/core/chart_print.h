// A distribution page as it goes to the printer: the sequence of print steps
// for printers that take the PC line-drawing characters and for those that do
// not, and the conversion of a chart line into two text lines for the latter.
#pragma once
#include "core/print_step.h"

#include <string>
#include <vector>

// The steps that print page lines 0..12 (kPageLineCount buffers of a page):
// 5 line ends; the heading ("     Distribution" with line graphics, else
// "Distribution"); 2 line ends; lines 0 and 1; 2 line ends; lines 2 to 4;
// 2 line ends; then with line graphics lines 5 to 12 as they are, without them
// each of lines 5 to 11 twice, as its upper and its lower text line, and line
// 12 as it is; last a new page with one line end. Finishing the job is left to
// the caller.
std::vector<PrintStep> DistributionPrintSteps(const char lines[14][80], int line_graphics);

// The two text characters that stand for one chart character on a printer
// without line graphics:
//   219 full block      "#" over "#"      223 upper half   "#" over "-"
//   220 lower half      " " over "#"      digits            " " over the digit
//   194, 218 (tees)     " " over "+"      196 line          " " over "-"
//   180, 197, 195       "|" over "|"
//   other bytes below 32, 127 and above 127: blank over blank
//   any other character is kept on both lines.
char ChartUpperChar(unsigned char c);
char ChartLowerChar(unsigned char c);

// A whole chart line converted character by character.
std::string ChartUpperLine(const char* line);
std::string ChartLowerLine(const char* line);
