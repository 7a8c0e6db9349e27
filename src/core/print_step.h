// One step of printing, for the print job's operations: what the core's
// printed pages (a distribution page, the reports) are made of, carried out by
// the print layer in order.
#pragma once
#include <functional>
#include <string>

//   PRINT_TEXT       print text as one line;
//   PRINT_LINE_ENDS  print count line ends;
//   PRINT_NEW_PAGE   start a new page (a form feed and count line ends);
//   PRINT_RULE       print a rule: a blank and 74 rule characters (116 with
//                    compressed print), "-" or the PC line character.
enum PrintStepKind : int { PRINT_TEXT = 0, PRINT_LINE_ENDS = 1, PRINT_NEW_PAGE = 2, PRINT_RULE = 3 };

struct PrintStep {
    PrintStepKind kind;
    int count;        // line ends of PRINT_LINE_ENDS and PRINT_NEW_PAGE, else 0
    std::string text; // PRINT_TEXT only
};

// Where a report sends its steps, one at a time as it makes them: the step
// carried out, 1; anything else when it failed (the report then stops where
// it says).
using PrintStepSink = std::function<int(const PrintStep&)>;
