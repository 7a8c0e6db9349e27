/*
 * Splits signal work in two: the SIGHUP and SIGTERM handler only marks a termination and calls the
 * note, and ordinary code runs the action later, while SIGABRT's action runs inside its handler.
 */
#include "system/signal_handling.h"

#include <csignal>

namespace {

void (*volatile g_note)() = nullptr;
volatile std::sig_atomic_t g_pending = 0;
void (*g_action)() = nullptr;
bool g_acting = false;
void (*volatile g_abort_action)() = nullptr;

void on_abort_signal(int) {
    if (g_abort_action) g_abort_action();
}

void on_hangup_signal(int) {
    g_pending = 1;
    if (g_note) g_note();
}

} // namespace

void sys_ignore_interrupt_keys() {
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
}

int sys_on_hangup_signals(void (*note)()) {
    g_note = note;
    // Zeroed flags leave out SA_RESTART, so a blocked open in sys_record_create fails with EINTR
    // and its loop reaches sys_act_on_termination.
    struct sigaction sa {};
    sa.sa_handler = on_hangup_signal;
    sigemptyset(&sa.sa_mask);
    int r = 1;
    if (sigaction(SIGHUP, &sa, nullptr) != 0) r = -1;
    if (sigaction(SIGTERM, &sa, nullptr) != 0) r = -1;
    return r;
}

int sys_termination_pending() {
    return g_pending ? 1 : 0;
}

void sys_set_termination_action(void (*action)()) {
    g_action = action;
}

void sys_act_on_termination() {
    // g_pending is never cleared, so an action that returns runs again at the next call.
    if (!g_pending || g_acting || !g_action) return;
    g_acting = true;
    g_action();
    g_acting = false;
}

int sys_on_abort_signal(void (*action)()) {
    g_abort_action = action;
    struct sigaction sa {};
    sa.sa_handler = on_abort_signal;
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    return sigaction(SIGABRT, &sa, nullptr) == 0 ? 1 : -1;
}
