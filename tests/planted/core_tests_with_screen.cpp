// A test program of the core's kind linked with the ui layer and ncurses,
// planted for tests/check_core_links_test.sh. It is only examined, never run.
int PlantedOperationShowsAMessage();

int main(int argc, char**) {
    return argc > 99 ? PlantedOperationShowsAMessage() : 0;
}
