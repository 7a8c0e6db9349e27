#include "ui/command_link.h"

#include "ui/messages.h"

namespace {

CommandLink& Link() {
    static CommandLink link;
    return link;
}

} // namespace

void SetCommandLink(const CommandLink& link) {
    Link() = link;
}

int RunCommandCode(int code) {
    if (Link().run_command) return Link().run_command(code);
    ShowMessage("Internal Error");
    return 1;
}

int DeleteNoteOfSlot(int slot) {
    return Link().delete_note ? Link().delete_note(slot) : 1;
}
