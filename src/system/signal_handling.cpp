#include "system/signal_handling.h"

#include <csignal>

namespace {

void (*volatile g_note)() = nullptr;

void on_hangup_signal(int) {
    if (g_note) g_note();
}

} // namespace

void sys_ignore_interrupt_keys() {
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
}

int sys_on_hangup_signals(void (*note)()) {
    g_note = note;
    struct sigaction sa {};
    sa.sa_handler = on_hangup_signal;
    sigemptyset(&sa.sa_mask);
    int r = 1;
    if (sigaction(SIGHUP, &sa, nullptr) != 0) r = -1;
    if (sigaction(SIGTERM, &sa, nullptr) != 0) r = -1;
    return r;
}
