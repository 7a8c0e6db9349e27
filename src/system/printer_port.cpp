#include "system/printer_port.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

struct PrinterPort {
    std::string destination;
    bool is_pipe = false;
    int timeout_ms = 3000;
    int fd = -1;
    pid_t child = -1;
    std::string pending;  // not yet delivered
    std::string given;    // a command: everything it has been given so far
    bool restart = false; // a command: it ended; start it again with everything
};

namespace {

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

// Waits up to ms for the command to end. 1 and its status once it ended,
// 0 while it still runs, -1 when there is no such child.
int wait_child(PrinterPort* p, int ms, int* status) {
    if (p->child < 0) return -1;
    long long deadline = now_ms() + ms;
    for (;;) {
        pid_t r = waitpid(p->child, status, WNOHANG);
        if (r == p->child) {
            p->child = -1;
            return 1;
        }
        if (r < 0 && errno != EINTR) {
            p->child = -1;
            return -1;
        }
        if (now_ms() >= deadline) return 0;
        pause_ms(10);
    }
}

void stop_child(PrinterPort* p) {
    if (p->child < 0) return;
    int status = 0;
    if (wait_child(p, 0, &status) != 0) return;
    kill(p->child, SIGTERM);
    if (wait_child(p, 500, &status) != 0) return;
    kill(p->child, SIGKILL);
    wait_child(p, 5000, &status);
}

int start_command(PrinterPort* p) {
    std::vector<std::string> words = printer_command_words(p->destination.c_str() + 1);
    if (words.empty()) return -1;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        return -1;
    }
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    p->fd = fds[1];
    p->child = pid;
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
    p->restart = true;
}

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
            if (left <= 0) return -1; // the device takes nothing: kept open
            pollfd pfd{p->fd, POLLOUT, 0};
            poll(&pfd, 1, static_cast<int>(left < 100 ? left : 100));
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

} // namespace

const char* printer_destination(int port) {
    const char* v = std::getenv(port == 1 ? "TALLYSLATE_LPT2" : "TALLYSLATE_LPT1");
    if (v && *v) return v;
    return port == 1 ? "/dev/lp1" : "|lp";
}

std::vector<std::string> printer_command_words(const char* command) {
    std::vector<std::string> words;
    if (!command) return words;
    std::string word;
    bool in_word = false;
    char quote = 0;
    for (const char* c = command; *c; ++c) {
        if (quote) {
            if (*c == quote)
                quote = 0;
            else
                word += *c;
            continue;
        }
        if (*c == ' ' || *c == '\t') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
            continue;
        }
        in_word = true;
        if (*c == '\'' || *c == '"')
            quote = *c;
        else
            word += *c;
    }
    if (in_word) words.push_back(word);
    return words;
}

PrinterPort* printer_port_new(const char* destination, int timeout_ms) {
    if (!destination || !*destination) return nullptr;
    std::signal(SIGPIPE, SIG_IGN);
    auto* p = new (std::nothrow) PrinterPort;
    if (!p) return nullptr;
    p->destination = destination;
    p->is_pipe = destination[0] == '|';
    p->timeout_ms = timeout_ms > 0 ? timeout_ms : 1;
    return p;
}

int printer_port_send(PrinterPort* p, const char* data, std::size_t n) {
    if (!p) return -1;
    if (data && n) p->pending.append(data, n);
    return deliver(p);
}

int printer_port_retry(PrinterPort* p) {
    return printer_port_send(p, nullptr, 0);
}

int printer_port_close(PrinterPort* p) {
    if (!p) return -1;
    // A command whose input has ended and that did not end in time is only
    // waited for again.
    bool waiting = p->is_pipe && p->fd < 0 && p->child >= 0 && !p->restart && p->pending.empty();
    if (!waiting) {
        if (deliver(p) != 1) return -1;
        close_fd(p);
    }
    if (!p->is_pipe) return 1;
    int status = 0;
    int r = wait_child(p, p->timeout_ms, &status);
    if (r == 0) return -1; // still running: a retry waits again
    if (r == 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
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
    delete p;
}
