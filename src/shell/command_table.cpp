#include "shell/command_table.h"

namespace {

struct CommandEntry {
    int code;
    int (*run)();
};

// Each subsystem's commands join this table as they are built.
const CommandEntry kCommands[] = {
    {0, nullptr},
};

} // namespace

int RunTableCommand(int code) {
    for (const CommandEntry& e : kCommands)
        if (e.code == code && e.run) {
            e.run();
            return 1;
        }
    return 0;
}
