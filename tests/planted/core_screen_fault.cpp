// A fault planted for tests/check_core_links_test.sh, never part of the
// program: code of the core's kind that shows its message itself and opens
// the screen through ncurses.
#include "ui/messages.h"

extern "C" void* initscr();

int PlantedOperationShowsAMessage() {
    return ShowMessage("planted");
}

void* PlantedOperationOpensTheScreen() {
    return initscr();
}
