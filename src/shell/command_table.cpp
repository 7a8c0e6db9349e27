/*
 * Finds the function for a command code by a linear search of a fixed table and runs it.
 */
#include "shell/command_table.h"

#include "compute/grade_commands.h"

namespace {

struct CommandEntry {
    int code;
    int (*run)();
};

// Each subsystem's commands join this table as they are built.
const CommandEntry kCommands[] = {
    {0, nullptr},
    {201, AveragingMethodCommand},
    {202, ComputeAverageCommand},
    {203, AverageOfCommand},
    {204, DistributionsCommand},
    {205, ZScoresCommand},
    {206, DropLowCommand},
    {207, DropNextLowestCommand},
    {208, DropHighAndLowCommand},
    {209, UndropAllCommand},
    {211, LetterGradesCommand},
};

} // namespace

int RunTableCommand(int code) {
    for (const CommandEntry& e : kCommands)
        if (e.code == code && e.run) {
            // The command's own result is dropped: 1 means only that a function was found, and
            // code 0, whose entry is null, gives 0.
            e.run();
            return 1;
        }
    return 0;
}
