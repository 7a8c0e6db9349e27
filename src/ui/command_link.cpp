/*
 * Keeps one static set of registered functions and forwards the note calls to it, with a fallback
 * for each that is null.
 */
#include "ui/command_link.h"

#include "ui/messages.h"

namespace {

CommandLink& Link() {
    static CommandLink link;
    return link;
}

int NotCarriedOut() {
    ShowMessage("Internal Error");
    return 1;
}

} // namespace

// Replaces the whole set, so a member left null drops its earlier function.
void SetCommandLink(const CommandLink& link) {
    Link() = link;
}

int EditNoteOfRow(int row) {
    return Link().edit_note ? Link().edit_note(row) : NotCarriedOut();
}

int ViewNoteOfRow(int row) {
    return Link().view_note ? Link().view_note(row) : NotCarriedOut();
}

int DeleteNoteOfRow(int row) {
    return Link().delete_note ? Link().delete_note(row) : 1;
}
