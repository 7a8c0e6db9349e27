#include "system/printer_port.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

struct PrinterPort {
    std::string destination;
    bool is_pipe = false;
    int timeout_ms = 10000;
    int fd = -1;
    int error_fd = -1; // a command: the read end of its standard error
    pid_t child = -1;
    bool ended = false; // a command: it ended (end_status holds how)
    int end_status = 0;
    std::string pending;  // not yet delivered
    std::string given;    // a command: everything it has been given so far
    bool restart = false; // a command: it ended; start it again with everything
    std::string errors;   // a command: the start of its standard error, this run
    PrinterWaitFunction wait = nullptr;
    void* wait_context = nullptr;
    long long next_wait_call = 0;
    bool cancelled = false; // the waiting function gave up
};

namespace {

constexpr std::size_t kErrorsKept = 4096;

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void pause_ms(int ms) {
    poll(nullptr, 0, ms);
}

void close_fd(PrinterPort* p) {
    if (p->fd >= 0) close(p->fd);
    p->fd = -1;
}

// Takes what the command wrote to its standard error so far (the first
// kErrorsKept bytes are kept); at its end the pipe is closed.
void read_errors(PrinterPort* p) {
    while (p->error_fd >= 0) {
        char buf[512];
        ssize_t n = read(p->error_fd, buf, sizeof buf);
        if (n > 0) {
            std::size_t room = kErrorsKept - std::min(kErrorsKept, p->errors.size());
            p->errors.append(buf, std::min(room, static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        close(p->error_fd);
        p->error_fd = -1;
    }
}

// Calls the waiting function when its time has come. true once it gave up.
bool gave_up(PrinterPort* p) {
    if (p->cancelled) return true;
    if (!p->wait) return false;
    long long now = now_ms();
    if (p->next_wait_call == 0) p->next_wait_call = now + 100;
    if (now < p->next_wait_call) return false;
    p->next_wait_call = now + 100;
    if (p->wait(p->wait_context) == 1) p->cancelled = true;
    return p->cancelled;
}

// Reaps the command when it has ended. true when it has (or there is none).
bool child_ended(PrinterPort* p) {
    if (p->child < 0) return true;
    int status = 0;
    pid_t r = waitpid(p->child, &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) return false;
    p->child = -1;
    p->ended = true;
    p->end_status = r > 0 ? status : -1; // -1 counts as a failure
    return true;
}

// Waits up to ms for the command to end. 1 once it ended, 0 while it still
// runs, -2 when the waiting function gave up (only when asked to call it).
int wait_child(PrinterPort* p, int ms, bool call_wait) {
    long long deadline = now_ms() + ms;
    for (;;) {
        read_errors(p);
        if (child_ended(p)) {
            read_errors(p);
            return 1;
        }
        if (call_wait && gave_up(p)) return -2;
        if (now_ms() >= deadline) return 0;
        pause_ms(10);
    }
}

void stop_child(PrinterPort* p) {
    if (p->child < 0) return;
    if (wait_child(p, 0, false) != 0) return;
    kill(p->child, SIGTERM);
    if (wait_child(p, 500, false) != 0) return;
    kill(p->child, SIGKILL);
    wait_child(p, 5000, false);
}

void close_errors(PrinterPort* p) {
    if (p->error_fd >= 0) close(p->error_fd);
    p->error_fd = -1;
}

int start_command(PrinterPort* p) {
    const char* line = p->destination.c_str() + 1;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    int errs[2];
    if (pipe2(errs, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errs[1], 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    // The program ignores some signals; the command gets the usual ones.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP})
        sigaddset(&defaults, s);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // The user's command line, as the shell runs it; it is the only text
    // given to the shell, and nothing is added to it.
    std::string shell = "sh", dash_c = "-c", text = line;
    char* argv[] = {shell.data(), dash_c.data(), text.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[0]);
    close(errs[1]);
    if (rc != 0) {
        close(fds[1]);
        close(errs[0]);
        return -1;
    }
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    fcntl(errs[0], F_SETFL, fcntl(errs[0], F_GETFL) | O_NONBLOCK);
    p->fd = fds[1];
    close_errors(p);
    p->error_fd = errs[0];
    p->errors.clear();
    p->child = pid;
    p->ended = false;
    p->end_status = 0;
    return 1;
}

int open_destination(PrinterPort* p) {
    if (p->fd >= 0) return 1;
    if (p->is_pipe) {
        stop_child(p);
        if (start_command(p) != 1) return -1;
        if (p->restart) {
            // Everything the ended command was given goes to the new one.
            p->pending.insert(0, p->given);
            p->given.clear();
            p->restart = false;
        }
        return 1;
    }
    int fd = open(p->destination.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    p->fd = fd;
    return 1;
}

// The command went away: it printed nothing for sure.
void command_lost(PrinterPort* p) {
    close_fd(p);
    stop_child(p);
    read_errors(p);
    p->restart = true;
}

// Delivers everything pending. 1, -1 on a fault, -2 when given up.
int deliver(PrinterPort* p) {
    if (open_destination(p) != 1) return -1;
    long long deadline = now_ms() + p->timeout_ms;
    while (!p->pending.empty()) {
        ssize_t n = write(p->fd, p->pending.data(), p->pending.size());
        if (n > 0) {
            if (p->is_pipe) p->given.append(p->pending, 0, static_cast<std::size_t>(n));
            p->pending.erase(0, static_cast<std::size_t>(n));
            deadline = now_ms() + p->timeout_ms;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            long long left = deadline - now_ms();
            if (left <= 0) return -1; // the destination takes nothing: kept open
            pollfd pfd{p->fd, POLLOUT, 0};
            poll(&pfd, 1, static_cast<int>(left < 50 ? left : 50));
            read_errors(p);
            if (gave_up(p)) return -2;
            continue;
        }
        // A real failure: the device or the command is gone.
        if (p->is_pipe)
            command_lost(p);
        else
            close_fd(p);
        return -1;
    }
    return 1;
}

// Waits while the command reads what its pipe still holds: 1 once the pipe
// is empty or the command ended, -1 when it took no byte for the timeout,
// -2 when given up.
int drain(PrinterPort* p) {
    long long deadline = now_ms() + p->timeout_ms;
    int last = -1;
    for (;;) {
        read_errors(p);
        if (child_ended(p)) return 1;
        int held = 0;
        if (ioctl(p->fd, FIONREAD, &held) != 0) return 1; // cannot tell: go on to its end
        if (held == 0) return 1;
        if (last < 0 || held < last) {
            last = held;
            deadline = now_ms() + p->timeout_ms;
        }
        if (now_ms() >= deadline) return -1;
        if (gave_up(p)) return -2;
        pause_ms(20);
    }
}

} // namespace

const char* printer_destination(int port) {
    const char* v = std::getenv(port == 1 ? "TALLYSLATE_LPT2" : "TALLYSLATE_LPT1");
    if (v && *v) return v;
    return port == 1 ? "/dev/lp1" : "|lp";
}

int printer_is_command(const char* destination) {
    return destination && destination[0] == '|' ? 1 : 0;
}

PrinterPort* printer_port_new(const char* destination, int timeout_ms) {
    if (!destination || !*destination) return nullptr;
    std::signal(SIGPIPE, SIG_IGN);
    auto* p = new (std::nothrow) PrinterPort;
    if (!p) return nullptr;
    p->destination = destination;
    p->is_pipe = printer_is_command(destination) == 1;
    p->timeout_ms = timeout_ms > 0 ? timeout_ms : 1;
    return p;
}

void printer_port_set_wait(PrinterPort* p, PrinterWaitFunction wait, void* context) {
    if (!p) return;
    p->wait = wait;
    p->wait_context = context;
}

std::string printer_port_error_line(const PrinterPort* p) {
    if (!p) return {};
    std::string line = p->errors.substr(0, p->errors.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

int printer_port_send(PrinterPort* p, const char* data, std::size_t n) {
    if (!p) return -1;
    if (data && n) p->pending.append(data, n);
    p->next_wait_call = 0;
    if (p->cancelled) return -2;
    return deliver(p);
}

int printer_port_retry(PrinterPort* p) {
    return printer_port_send(p, nullptr, 0);
}

int printer_port_close(PrinterPort* p) {
    if (!p) return -1;
    if (p->cancelled) return -2;
    p->next_wait_call = 0;
    // A command whose input has ended and that did not end in time is only
    // waited for again.
    bool waiting = p->is_pipe && p->fd < 0 && p->child >= 0 && !p->restart && p->pending.empty();
    if (!waiting) {
        int r = deliver(p);
        if (r != 1) return r;
    }
    if (!p->is_pipe) {
        close_fd(p);
        return 1;
    }
    if (p->fd >= 0) {
        int r = drain(p);
        if (r != 1) return r; // still holding bytes: a retry waits again
        close_fd(p);
    }
    int r = wait_child(p, p->timeout_ms, true);
    if (r != 1) return r == 0 ? -1 : r; // still running: a retry waits again
    if (WIFEXITED(p->end_status) && WEXITSTATUS(p->end_status) == 0) {
        p->given.clear();
        return 1;
    }
    p->restart = true; // failed: a retry prints everything again
    return -1;
}

void printer_port_free(PrinterPort* p) {
    if (!p) return;
    close_fd(p);
    stop_child(p);
    close_errors(p);
    delete p;
}
