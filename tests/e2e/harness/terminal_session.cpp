// The pseudo-terminal session: start and end the child, pump its output into
// libvterm, read cells back, send keys in xterm's forms.
#include "e2e/harness/terminal_session.h"

#include <vterm.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs a program on a pseudo-terminal and keeps a libvterm screen of what it draws, so that a test
// can type keys and read cells. start_session forks the child and builds the emulator; after that
// nothing moves unless a caller pumps. pump reads the master, and feed hands the same bytes to the
// counters, the mode scanner and libvterm, whose callbacks write back into the TerminalSession.
// The waiting functions are loops around pump, and the reading functions look only at what has
// been pumped so far. Sending depends on that state too: cursor keys take their form from the
// scanned modes.
extern char** environ;

namespace {

std::int64_t now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Never negative, so the result can go straight to poll or serve as a timeout; 0 means the
// deadline has passed.
int remaining_ms(std::int64_t deadline) {
    std::int64_t left = deadline - now_ms();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Follows the shell's convention, so a signal and an exit code share one number: exit(3) gives 3,
// SIGKILL (9) gives 137. A raw status that is neither gives -1.
int decode_status(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// Collects the child's exit status without blocking; true once it has ended.
bool reap(TerminalSession& s, bool block) {
    // With block set the call waits for the child's end instead. Once running is false waitpid is
    // not called again, so a status already collected is kept.
    if (!s.running) return true;
    int raw = 0;
    pid_t got;
    do {
        got = waitpid(s.pid, &raw, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    // With WNOHANG a result of 0 means the child is still alive; neither branch is taken then and
    // running stays true.
    if (got == s.pid) {
        s.exit_status = decode_status(raw);
        s.running = false;
    } else if (got < 0) {
        s.running = false; // not our child any more: nothing to wait for
    }
    return !s.running;
}

// Used from inside libvterm's callback, where the session cannot be pumped. If the pty stays full
// for 200 ms the rest of the answer is dropped, so that a program that does not read cannot hang
// the test.
void write_all_raw(int fd, const char* bytes, size_t len) {
    while (len > 0) {
        ssize_t n = write(fd, bytes, len);
        if (n > 0) {
            bytes += n;
            len -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 200) <= 0) return;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

// Answers the terminal sends back (cursor position reports, device
// attributes) go straight to the program.
void on_vterm_output(const char* bytes, size_t len, void* user) {
    // user is the session's address given at start_session, so a TerminalSession must stay where
    // it is in memory while its emulator lives.
    auto* s = static_cast<TerminalSession*>(user);
    if (s->master >= 0) write_all_raw(s->master, bytes, len);
}

// libvterm calls this while it digests output, so these fields are as fresh as the last pump.
// Returning 1 tells it the property was handled.
int on_settermprop(VTermProp prop, VTermValue* val, void* user) {
    auto* s = static_cast<TerminalSession*>(user);
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
        s->cursor_shown = val->boolean != 0;
        break;
    case VTERM_PROP_ALTSCREEN:
        s->alt_screen = val->boolean != 0;
        break;
    case VTERM_PROP_MOUSE:
        s->mouse_mode = val->number;
        break;
    case VTERM_PROP_CURSORSHAPE:
        s->cursor_shape = val->number;
        break;
    default:
        break;
    }
    return 1;
}

int on_bell(void* user) {
    ++static_cast<TerminalSession*>(user)->bells;
    return 1;
}

// Filled by position, so the order must match libvterm's struct. libvterm keeps the pointer rather
// than a copy, which is why the table has static lifetime.
const VTermScreenCallbacks screen_callbacks = {
    nullptr, nullptr, nullptr, on_settermprop, on_bell, nullptr, nullptr, nullptr,
};

// Follows CSI ? Pm h / l (and the resets ESC c and CSI ! p) in the output, so
// the session knows which modes the program switched on.
enum ScanState { SCAN_GROUND, SCAN_ESC, SCAN_CSI };

void scan_csi_final(TerminalSession& s, unsigned char final) {
    // Soft reset puts cursor keys back to normal mode, so mode 1 becomes a known 0 and the next
    // arrow key is sent in its CSI form.
    if (s.scan_bang && final == 'p') { // soft reset
        s.modes[1] = 0;
        return;
    }
    // Only the private form with the question mark is recorded: CSI ? 25 h sets entry 25, while
    // CSI 4 h, which sets an ANSI mode, is passed over.
    if (!s.scan_private || (final != 'h' && final != 'l')) return;
    // One sequence may carry several modes: CSI ? 1 ; 25 l clears both entries. A change is
    // counted for each h or l seen, even when the mode already had that value.
    for (int i = 0; i < s.scan_count; ++i) {
        int n = s.scan_params[i];
        if (n >= 0 && n < static_cast<int>(sizeof s.modes)) {
            s.modes[n] = final == 'h' ? 1 : 0;
            ++s.mode_changes[n];
        }
    }
}

// The state lives in the session, not in locals, because a read may end in the middle of a
// sequence and the next call has to carry on from there.
void scan_output(TerminalSession& s, const unsigned char* p, size_t len) {
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = p[i];
        // An Esc starts afresh from whatever state the scanner is in, so a sequence cut short by
        // another does not swallow it.
        if (c == 0x1B) {
            s.scan_state = SCAN_ESC;
            continue;
        }
        switch (s.scan_state) {
        case SCAN_ESC:
            if (c == '[') {
                s.scan_state = SCAN_CSI;
                s.scan_count = 0;
                s.scan_params[0] = 0;
                s.scan_private = false;
                s.scan_bang = false;
            } else {
                // After a full reset the modes go back to -1, meaning that the program has not set
                // or cleared them since.
                if (c == 'c') std::memset(s.modes, -1, sizeof s.modes);
                if (c == '=') s.keypad_application = 1;
                if (c == '>') s.keypad_application = 0;
                s.scan_state = SCAN_GROUND;
            }
            break;
        case SCAN_CSI:
            // CAN and SUB abort a sequence, so its parameters must not be acted on.
            if (c == 0x18 || c == 0x1A) {
                s.scan_state = SCAN_GROUND;
            } else if (c < 0x20) {
                // control characters inside a sequence act but do not end it
            } else if (c >= '0' && c <= '9') {
                // The count stays 0 until a digit or semicolon comes, so a sequence without
                // parameters changes no mode. For "1;25" the first digit makes the count 1, the
                // semicolon makes it 2, and the digits then build 25 in the second slot.
                if (s.scan_count == 0) s.scan_count = 1;
                int& v = s.scan_params[s.scan_count - 1];
                // The guard stops overflow on an endless run of digits: a value of 99999 may still
                // grow to 999999, and after that further digits are ignored.
                if (v < 100000) v = v * 10 + (c - '0');
            } else if (c == ';') {
                if (s.scan_count == 0) s.scan_count = 1;
                if (s.scan_count < 16) s.scan_params[s.scan_count++] = 0;
            } else if (c == '?') {
                s.scan_private = true;
            } else if (c == '!') {
                s.scan_bang = true;
            } else if (c >= 0x40 && c <= 0x7E) {
                // A byte from 0x40 to 0x7E ends the sequence. Bytes from 0x20 up that no branch
                // takes are skipped without ending it.
                scan_csi_final(s, c);
                s.scan_state = SCAN_GROUND;
            }
            break;
        default:
            break;
        }
    }
}

void feed(TerminalSession& s, const char* bytes, size_t len) {
    s.bytes_total += len;
    if (s.keep_output) s.output.append(bytes, len);
    s.bytes_counted += len;
    // The time is taken once per chunk read, before the bytes are interpreted.
    s.last_output_ms = now_ms();
    scan_output(s, reinterpret_cast<const unsigned char*>(bytes), len);
    // This may call on_vterm_output, on_settermprop and on_bell before it returns, so an answer to
    // a cursor query goes out during the pump that read the query.
    vterm_input_write(s.vt, bytes, len);
}

// Reads everything available now; returns the count, -1 at end of output.
int drain(TerminalSession& s) {
    // Needs a non-blocking master: the loop reads until EAGAIN and would otherwise stop the test
    // as soon as the program fell silent.
    char buf[8192];
    int got = 0;
    for (;;) {
        ssize_t n = read(s.master, buf, sizeof buf);
        if (n > 0) {
            feed(s, buf, static_cast<size_t>(n));
            got += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return got;
        s.eof = true; // EIO: every holder of the slave side has closed it
        // When the last bytes and the end arrive together the count is returned first; eof is
        // already set, so the next pump gives -1.
        return got > 0 ? got : -1;
    }
}

// May be called twice, as each handle is cleared once released. The screen belongs to the VTerm
// and goes with it, so it is only forgotten, not freed.
void free_session(TerminalSession& s) {
    if (s.master >= 0) close(s.master);
    s.master = -1;
    if (s.vt) vterm_free(s.vt);
    s.vt = nullptr;
    s.screen = nullptr;
}

void signal_child(const TerminalSession& s, int sig) {
    // forkpty makes the child a session leader, so its pid is also its process group and the
    // negative pid reaches its helpers too. If the group cannot be signalled, the child alone is
    // tried.
    if (kill(-s.pid, sig) < 0) kill(s.pid, sig);
}

// The child's environment: the kept variables, the fixed ones, then the
// caller's changes.
std::vector<std::string> child_environment(const SessionOptions& opts, const std::string& home) {
    std::vector<std::string> env;
    for (const char* keep : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* v = getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    }
    env.push_back("HOME=" + home);
    env.push_back("TERM=xterm-256color");
    env.push_back("LANG=C.UTF-8");
    env.push_back("LC_ALL=C.UTF-8");
    for (const std::string& change : opts.env) {
        // "TERM=vt100" replaces the fixed TERM, and a bare "TERM" removes it: the old entry is
        // erased either way, and a new one is added only if there is an equals sign. Comparing
        // with the equals sign included keeps LC_ALL from matching a longer name.
        std::string name = change.substr(0, change.find('='));
        std::string prefix = name + "=";
        std::erase_if(
            env, [&](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; });
        if (change.find('=') != std::string::npos) env.push_back(change);
    }
    return env;
}

// The result becomes both HOME and the child's working directory, so it should not depend on where
// the child stands. An empty dir means the current one; a path that realpath cannot resolve is
// passed on as it is, and the child's chdir then reports the failure.
std::string absolute_dir(const std::string& dir) {
    char buf[4096];
    if (dir.empty()) return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
    if (realpath(dir.c_str(), buf)) return buf;
    return dir;
}

} // namespace

TerminalSession::TerminalSession() {
    std::memset(modes, -1, sizeof modes);
}

TerminalSession::~TerminalSession() {
    close_session(*this);
}

int start_session(TerminalSession& s, const SessionOptions& opts) {
    // Ends whatever the session ran before, so one object can be started again; this comes before
    // the argument check, so even a refused start closes the old program.
    close_session(s);
    if (opts.argv.empty() || opts.rows < 1 || opts.cols < 1) return -1;

    // Everything the child needs is made before the fork.
    std::string home = absolute_dir(opts.working_dir);
    // envp and argv below hold pointers into the strings of env and args, so neither vector may
    // change or go away before the fork.
    std::vector<std::string> env = child_environment(opts, home);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = opts.argv;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child reports a failed chdir or exec through this pipe; a
    // successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) < 0) return -1;

    // The size told to the program may differ from the emulator's: with rows 25 and reported_rows
    // 0 both are 25, with reported_rows 50 the program believes in 50 lines while the screen keeps
    // 25.
    winsize ws{};
    ws.ws_row =
        static_cast<unsigned short>(opts.reported_rows > 0 ? opts.reported_rows : opts.rows);
    ws.ws_col =
        static_cast<unsigned short>(opts.reported_cols > 0 ? opts.reported_cols : opts.cols);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        close(report[0]);
        // A blocked mask and ignored signals survive exec. Without these resets the program would
        // inherit them from the test runner and might not react to SIGTERM or SIGWINCH as it does
        // in a terminal.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGWINCH})
            signal(sig, SIG_DFL);
        int err = 0;
        if (chdir(home.c_str()) < 0) {
            err = errno;
        } else {
            // Set before execvp so that the program is looked up in the PATH of the new
            // environment. The chdir has been done by then, so a relative program path counts from
            // the working directory.
            environ = envp.data();
            execvp(argv[0], argv.data());
            err = errno;
        }
        ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        // _exit, not exit: the child is a copy of the test process and must not flush its buffered
        // output or run its exit handlers a second time.
        _exit(127);
    }

    // Must come before the read: while the parent holds a write end itself, the pipe never reports
    // its end and the read would wait for ever.
    close(report[1]);
    int child_err = 0;
    ssize_t got;
    // Blocks until the child has either run exec, which closes the pipe and gives 0, or failed,
    // which delivers its errno. So when start_session returns 1 the program really is running.
    do {
        got = read(report[0], &child_err, sizeof child_err);
    } while (got < 0 && errno == EINTR);
    close(report[0]);

    s.pid = pid;
    s.master = master;
    s.running = true;
    if (got > 0) { // the program never ran
        // The child is about to _exit, so the blocking wait is short, and it leaves no zombie
        // behind.
        reap(s, true);
        close(master);
        s.master = -1;
        s.pid = -1;
        return -1;
    }

    // Without close-on-exec, programs started for later sessions would hold this master too, and
    // closing it here would no longer hang up the terminal.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // pending_input opens the program's side by this name; an empty name makes it answer -1.
    if (ptsname_r(master, s.slave_name, sizeof s.slave_name) != 0) s.slave_name[0] = '\0';

    s.rows = opts.rows;
    s.cols = opts.cols;
    s.eof = false;
    s.exit_status = -1;
    s.bytes_total = 0;
    s.bytes_counted = 0;
    s.last_output_ms = now_ms();
    s.esc_sent_ms = -1;
    s.cursor_shown = true;
    s.alt_screen = false;
    s.mouse_mode = 0;
    s.bells = 0;
    // Every mode starts as -1, not yet touched, so nothing seen from an earlier program affects
    // the keys sent to this one.
    std::memset(s.modes, -1, sizeof s.modes);
    s.scan_state = SCAN_GROUND;

    s.vt = vterm_new(opts.rows, opts.cols);
    vterm_set_utf8(s.vt, 1);
    vterm_output_set_callback(s.vt, on_vterm_output, &s);
    s.screen = vterm_obtain_screen(s.vt);
    // The callbacks are in place before the reset, so the property changes that the reset reports
    // already reach the session.
    vterm_screen_set_callbacks(s.screen, &screen_callbacks, &s);
    vterm_screen_enable_altscreen(s.screen, 1);
    vterm_screen_reset(s.screen, 1);
    return 1;
}

void close_session(TerminalSession& s) {
    // The pid must be positive: kill reads 0 and negative numbers as process groups, and -1 as
    // every process it may signal.
    if (s.running && s.pid > 0) {
        // Collects a child that has already ended, so no signal is sent to a pid that is no longer
        // ours.
        reap(s, false);
        if (s.running) {
            signal_child(s, SIGTERM);
            // Keep reading so that a program writing its last screen is not
            // stuck on a full pty.
            std::int64_t deadline = now_ms() + s.term_grace_ms;
            while (!reap(s, false) && now_ms() < deadline) {
                if (s.master >= 0 && !s.eof) {
                    pump(s, 10);
                } else {
                    // With the output at its end there is nothing to poll on, so a short sleep
                    // keeps the loop from spinning.
                    usleep(5000);
                }
            }
            if (s.running) {
                // SIGKILL cannot be caught, so after the grace time the blocking wait is sure to
                // be answered.
                signal_child(s, SIGKILL);
                reap(s, true);
            }
        }
    }
    s.running = false;
    free_session(s);
}

// The one place where output is read. Returns the bytes read, 0 if none came in time, and -1 once
// the output has ended. It returns as soon as something arrives, so the timeout is an upper limit,
// and a negative one counts as 0, not as for ever.
int pump(TerminalSession& s, int timeout_ms) {
    if (s.master < 0 || s.eof) {
        reap(s, false);
        return -1;
    }
    pollfd p{s.master, POLLIN, 0};
    int r = poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms);
    int got = 0;
    if (r > 0) got = drain(s);
    // Done on each call, so s.running is current for whoever loops on pump.
    reap(s, false);
    return got;
}

// --- Waiting --------------------------------------------------------------

bool wait_until(TerminalSession& s, const std::function<bool(const TerminalSession&)>& pred,
                int timeout_ms) {
    std::int64_t deadline = now_ms() + timeout_ms;
    for (;;) {
        // Tested before the deadline, so the condition is checked at least once even with a
        // timeout of 0, and once more after the last pump.
        if (s.vt && pred(s)) return true;
        if (s.master < 0 || s.eof) {
            // The program has closed its terminal and the screen will not change again: collect
            // its status and let the final screen decide, without waiting out the timeout.
            pump(s, 0);
            return s.vt && pred(s);
        }
        int left = remaining_ms(deadline);
        if (left == 0) return false;
        pump(s, left < 50 ? left : 50);
    }
}

bool wait_for_text(TerminalSession& s, const std::string& text, int timeout_ms) {
    return wait_until(
        s, [&](const TerminalSession& t) { return screen_text(t).find(text) != std::string::npos; },
        timeout_ms);
}

bool wait_for_text(TerminalSession& s, int row, int col, const std::string& text, int timeout_ms) {
    return wait_until(
        s,
        [&](const TerminalSession& t) {
            if (row < 0 || row >= t.rows || col >= t.cols) return false;
            if (col < 0) return row_text(t, row).find(text) != std::string::npos;
            std::string line = row_text(t, row);
            // Compare from the byte where cell col starts.
            std::string head = text_at(t, row, 0, col);
            // Cells and bytes differ once a character takes several bytes: with "é" in cell 0,
            // cell 1 starts at byte 2, which is the length of head.
            return line.compare(head.size(), text.size(), text) == 0;
        },
        timeout_ms);
}

// Quiet means quiet_ms without a byte. With 60, output at 50 ms moves the end to 110 ms; a program
// that keeps drawing gives false at timeout_ms. An ended program counts as quiet, so true does not
// prove it is still alive.
bool wait_quiet(TerminalSession& s, int quiet_ms, int timeout_ms) {
    std::int64_t deadline = now_ms() + timeout_ms;
    std::int64_t quiet_since = now_ms();
    for (;;) {
        if (s.master < 0 || s.eof) return true;
        std::int64_t quiet_until = quiet_since + quiet_ms;
        std::int64_t now = now_ms();
        if (now >= quiet_until) return true;
        if (now >= deadline) return false;
        std::int64_t wait = quiet_until - now;
        if (deadline - now < wait) wait = deadline - now;
        // Any result but 0 restarts the quiet time; for -1 that does no harm, as the check at the
        // top of the loop returns first.
        if (pump(s, static_cast<int>(wait)) != 0) quiet_since = now_ms();
    }
}

bool wait_for_exit(TerminalSession& s, int timeout_ms, int* status) {
    std::int64_t deadline = now_ms() + timeout_ms;
    while (s.running) {
        int left = remaining_ms(deadline);
        if (left == 0) {
            reap(s, false);
            if (s.running) return false;
            break;
        }
        if (s.master >= 0 && !s.eof) {
            // The output is read while waiting because a program blocked on a full pty could not
            // reach its end.
            pump(s, left < 20 ? left : 20);
        } else {
            reap(s, false);
            if (s.running) usleep(2000);
        }
    }
    // Whatever the program wrote before it ended is still to be read.
    while (s.master >= 0 && !s.eof && pump(s, 0) > 0) {
    }
    // Written only when the program has ended; on a timeout the caller's variable keeps its value.
    if (status) *status = s.exit_status;
    return true;
}

// --- Reading the screen ---------------------------------------------------

namespace {

// Example for the three-byte form: U+2500, a box line, gives E2 from the top four bits, 94 from
// the middle six and 80 from the lowest six.
void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool get_cell(const TerminalSession& s, int row, int col, VTermScreenCell* c) {
    if (!s.screen || row < 0 || row >= s.rows || col < 0 || col >= s.cols) return false;
    VTermPos pos{row, col};
    return vterm_screen_get_cell(s.screen, pos, c) != 0;
}

// A cell's text: its code points, or a blank; nothing for the right half of
// a double-width character.
void append_cell_text(std::string& out, const VTermScreenCell& c) {
    // libvterm marks the right half of a wide character with this value. Skipping it means that
    // text read from a row can have fewer characters than cells.
    if (c.chars[0] == 0xFFFFFFFFu) return;
    if (c.chars[0] == 0) {
        out += ' ';
        return;
    }
    // A cell can hold a base character followed by combining marks; a zero ends the list unless it
    // is full.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i)
        append_utf8(out, c.chars[i]);
}

std::uint32_t to_rgb(const TerminalSession& s, VTermColor colour) {
    // The conversion overwrites its argument, which is why the colour is taken by value. The
    // result is packed as 0xRRGGBB.
    vterm_screen_convert_color_to_rgb(s.screen, &colour);
    return (static_cast<std::uint32_t>(colour.rgb.red) << 16) |
           (static_cast<std::uint32_t>(colour.rgb.green) << 8) | colour.rgb.blue;
}

} // namespace

ScreenCell screen_cell(const TerminalSession& s, int row, int col) {
    ScreenCell out;
    VTermScreenCell c{};
    // Off the screen, or before a start, the caller gets a default ScreenCell, not an error.
    if (!get_cell(s, row, col, &c)) return out;
    out.ch =
        c.chars[0] == 0 || c.chars[0] == 0xFFFFFFFFu ? U' ' : static_cast<char32_t>(c.chars[0]);
    out.fg_default = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
    out.bg_default = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
    // An index is given only for a palette colour; the default colour and direct RGB both give -1.
    // The fg_rgb and bg_rgb values are filled in every case.
    out.fg_index = VTERM_COLOR_IS_INDEXED(&c.fg) && !out.fg_default ? c.fg.indexed.idx : -1;
    out.bg_index = VTERM_COLOR_IS_INDEXED(&c.bg) && !out.bg_default ? c.bg.indexed.idx : -1;
    out.fg_rgb = to_rgb(s, c.fg);
    out.bg_rgb = to_rgb(s, c.bg);
    out.bold = c.attrs.bold;
    out.reverse = c.attrs.reverse;
    out.underline = c.attrs.underline != 0;
    out.blink = c.attrs.blink;
    out.width = c.width;
    return out;
}

// col and len count cells, not bytes. Cells off the screen add nothing, so the result may be
// shorter than len, while blank cells inside it come back as spaces.
std::string text_at(const TerminalSession& s, int row, int col, int len) {
    std::string out;
    VTermScreenCell c{};
    for (int x = col; x < col + len; ++x) {
        if (get_cell(s, row, x, &c)) append_cell_text(out, c);
    }
    return out;
}

std::string row_text(const TerminalSession& s, int row, bool trim) {
    std::string out = text_at(s, row, 0, s.cols);
    if (trim) {
        size_t end = out.find_last_not_of(' ');
        // On a row of blanks the search finds nothing and the whole string is erased.
        out.erase(end == std::string::npos ? 0 : end + 1);
    }
    return out;
}

std::string screen_text(const TerminalSession& s, bool trim) {
    std::string out;
    for (int r = 0; r < s.rows; ++r) {
        // Rows are joined by a newline, so a search through this text does not match words that
        // wrap from one row to the next.
        if (r > 0) out += '\n';
        out += row_text(s, r, trim);
    }
    return out;
}

void cursor_position(const TerminalSession& s, int* row, int* col) {
    // Stays -1, -1 while no emulator exists. Either pointer may be null if the caller wants only
    // one value.
    VTermPos pos{-1, -1};
    if (s.vt) vterm_state_get_cursorpos(vterm_obtain_state(s.vt), &pos);
    if (row) *row = pos.row;
    if (col) *col = pos.col;
}

std::string dump_screen(const TerminalSession& s) {
    int row = -1;
    int col = -1;
    cursor_position(s, &row, &col);
    char head[200];
    std::snprintf(head, sizeof head,
                  "screen %dx%d, cursor at row %d col %d (%s), program %s (status %d), "
                  "%llu bytes written\n",
                  s.rows, s.cols, row, col, s.cursor_shown ? "visible" : "hidden",
                  s.running ? "running" : "ended", s.exit_status,
                  static_cast<unsigned long long>(s.bytes_total));
    std::string out = head;
    for (int r = 0; r < s.rows; ++r) {
        char num[16];
        std::snprintf(num, sizeof num, "%2d|", r);
        out += num;
        // Untrimmed between the bars, so trailing blanks show in a failure report.
        out += row_text(s, r, false);
        out += "|\n";
    }
    return out;
}

bool is_cursor_visible(const TerminalSession& s) {
    return s.cursor_shown;
}
bool is_alt_screen(const TerminalSession& s) {
    return s.alt_screen;
}
int mouse_mode(const TerminalSession& s) {
    return s.mouse_mode;
}
int bell_count(const TerminalSession& s) {
    return s.bells;
}

int private_mode(const TerminalSession& s, int n) {
    // sizeof serves as the number of entries here and in the scanner, so the entries of modes must
    // stay one byte wide. The result is 1 for on, 0 for off, and -1 for never touched or out of
    // range.
    if (n < 0 || n >= static_cast<int>(sizeof s.modes)) return -1;
    return s.modes[n];
}

bool application_cursor_keys(const TerminalSession& s) {
    return private_mode(s, 1) == 1;
}

// --- Output byte counts ---------------------------------------------------

std::uint64_t total_bytes(const TerminalSession& s) {
    return s.bytes_total;
}
void reset_byte_counter(TerminalSession& s) {
    s.bytes_counted = 0;
}
std::uint64_t bytes_since_reset(const TerminalSession& s) {
    return s.bytes_counted;
}

long long bytes_for_key(TerminalSession& s, const std::string& key, const std::string& expect,
                        int quiet_ms, int timeout_ms) {
    std::int64_t deadline = now_ms() + timeout_ms;
    // Output that the program has already written but nobody has read yet is counted as well, so
    // let the screen settle before the call.
    reset_byte_counter(s);
    if (send_key(s, key) != 1) return -1;
    // Both waits draw on the same deadline, so the call as a whole keeps to about timeout_ms.
    if (!expect.empty() && !wait_for_text(s, expect, remaining_ms(deadline))) return -1;
    if (!wait_quiet(s, quiet_ms, remaining_ms(deadline))) return -1;
    return static_cast<long long>(s.bytes_counted);
}

// --- Input ----------------------------------------------------------------

namespace {

bool same_name(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool strip_prefix(std::string& name, const char* prefix) {
    size_t n = std::strlen(prefix);
    // Something must follow the prefix: "Ctrl-" alone is left as it is and ends up as an unknown
    // key, while "Alt--" is Alt with the minus key.
    if (name.size() <= n || !same_name(name.substr(0, n), prefix)) return false;
    name.erase(0, n);
    return true;
}

struct NamedKey {
    const char* name;
    const char* plain; // sent without modifiers (cursor keys: normal mode)
    const char* app;   // cursor keys in application mode, else nullptr
    // With a modifier the plain and app forms are not used: Ctrl-Up is built from 1 and 'A' as ESC
    // [ 1 ; 5 A.
    int csi_number;    // modified form CSI n ; m final
    char csi_final;
};

const NamedKey named_keys[] = {
    {"Up", "\x1b[A", "\x1bOA", 1, 'A'},    {"Down", "\x1b[B", "\x1bOB", 1, 'B'},
    {"Right", "\x1b[C", "\x1bOC", 1, 'C'}, {"Left", "\x1b[D", "\x1bOD", 1, 'D'},
    {"Home", "\x1b[H", "\x1bOH", 1, 'H'},  {"End", "\x1b[F", "\x1bOF", 1, 'F'},
    {"Ins", "\x1b[2~", nullptr, 2, '~'},   {"Insert", "\x1b[2~", nullptr, 2, '~'},
    {"Del", "\x1b[3~", nullptr, 3, '~'},   {"Delete", "\x1b[3~", nullptr, 3, '~'},
    {"PgUp", "\x1b[5~", nullptr, 5, '~'},  {"PageUp", "\x1b[5~", nullptr, 5, '~'},
    {"PgDn", "\x1b[6~", nullptr, 6, '~'},  {"PageDown", "\x1b[6~", nullptr, 6, '~'},
    {"F1", "\x1bOP", nullptr, 1, 'P'},     {"F2", "\x1bOQ", nullptr, 1, 'Q'},
    {"F3", "\x1bOR", nullptr, 1, 'R'},     {"F4", "\x1bOS", nullptr, 1, 'S'},
    {"F5", "\x1b[15~", nullptr, 15, '~'},  {"F6", "\x1b[17~", nullptr, 17, '~'},
    {"F7", "\x1b[18~", nullptr, 18, '~'},  {"F8", "\x1b[19~", nullptr, 19, '~'},
    {"F9", "\x1b[20~", nullptr, 20, '~'},  {"F10", "\x1b[21~", nullptr, 21, '~'},
    {"F11", "\x1b[23~", nullptr, 23, '~'}, {"F12", "\x1b[24~", nullptr, 24, '~'},
};

// Keys that take no modifier parameter; Alt alone puts ESC in front.
struct PlainKey {
    const char* name;
    const char* bytes;
    const char* ctrl;  // with Ctrl, or nullptr
    const char* shift; // with Shift, or nullptr
};

const PlainKey plain_keys[] = {
    {"Esc", "\x1b", nullptr, nullptr},      {"Escape", "\x1b", nullptr, nullptr},
    {"Enter", "\r", "\n", nullptr},         {"Tab", "\t", nullptr, "\x1b[Z"},
    {"Backspace", "\x7f", "\x08", nullptr}, {"Space", " ", "", nullptr},
    {"Grey+", "\x1bOk", nullptr, nullptr},  {"Grey-", "\x1bOm", nullptr, nullptr},
    {"Grey*", "\x1bOj", nullptr, nullptr},  {"Grey/", "\x1bOo", nullptr, nullptr},
};

// The length of the single UTF-8 character name holds, or 0.
size_t single_character(const std::string& name) {
    if (name.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(name[0]);
    // The lead byte tells the length: 0xC3 starts a two-byte character, so "é" gives 2. A name
    // longer than its first character, such as "Foo", gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    return n == name.size() ? n : 0;
}

std::string character_key(const std::string& base, bool ctrl, bool shift, bool alt) {
    std::string out = base;
    if (base.size() == 1) {
        unsigned char c = static_cast<unsigned char>(base[0]);
        if (ctrl) {
            if (std::isalpha(c)) {
                // Keeps the low five bits, as a terminal does: Ctrl-Y is 0x59 & 0x1F = 0x19. Shift
                // together with Ctrl makes no difference to a letter.
                out = std::string(1, static_cast<char>(std::toupper(c) & 0x1F));
            } else if (c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '_') {
                out = std::string(1, static_cast<char>(c & 0x1F));
            } else {
                return "";
            }
        } else if (shift) {
            // Which character Shift gives on a digit or sign depends on the keyboard layout, so
            // the caller has to name the resulting character itself.
            if (!std::isalpha(c)) return "";
            out = std::string(1, static_cast<char>(std::toupper(c)));
        }
    } else if (ctrl || shift) {
        return "";
    }
    return alt ? "\x1b" + out : out;
}

} // namespace

std::string key_bytes(const std::string& name, bool app_cursor) {
    std::string base = name;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    // Strips prefixes until none is left, so their order does not matter: "Ctrl-Shift-Up" and
    // "Shift-Ctrl-Up" give the same bytes.
    for (bool more = true; more;) {
        more = false;
        if (strip_prefix(base, "Ctrl-"))
            more = ctrl = true;
        else if (strip_prefix(base, "Shift-"))
            more = shift = true;
        else if (strip_prefix(base, "Alt-"))
            more = alt = true;
    }
    // xterm's modifier parameter: 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, so Ctrl-Shift is 6
    // and no modifier is 1.
    int modifier = 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0);

    for (const NamedKey& k : named_keys) {
        if (!same_name(base, k.name)) continue;
        if (modifier == 1) return app_cursor && k.app ? k.app : k.plain;
        char buf[16];
        std::snprintf(buf, sizeof buf, "\x1b[%d;%d%c", k.csi_number, modifier, k.csi_final);
        return buf;
    }
    for (const PlainKey& k : plain_keys) {
        if (!same_name(base, k.name)) continue;
        std::string out;
        if (ctrl && shift) return "";
        if (ctrl) {
            if (!k.ctrl) return "";
            // A NUL as the first character stands for the byte itself; strlen would give 0 and
            // nothing would be sent.
            out = std::string(k.ctrl, k.ctrl[0] == '\0' ? 1 : std::strlen(k.ctrl));
        } else if (shift) {
            if (!k.shift) return "";
            out = k.shift;
        } else {
            out = k.bytes;
        }
        // Alt puts an Esc in front, which is only clear before a single byte: Alt-Backspace
        // becomes ESC 0x7F, but a key that is already an escape sequence is refused.
        if (alt && k.bytes[0] == '\x1b' && k.bytes[1] != '\0') return ""; // Alt-Grey+ etc.
        return alt ? "\x1b" + out : out;
    }
    if (single_character(base)) return character_key(base, ctrl, shift, alt);
    return "";
}

namespace {

// Before more bytes follow a trailing Esc: let the program read the Esc,
// then keep quiet for esc_gap_ms, reading its output meanwhile. A write to
// the pty reaches the program's side a moment later, so the Esc is first
// given a little time to show up there.
void keep_esc_apart(TerminalSession& s) {
    // A program tells a lone Esc from Alt or a function key by what follows it closely: ESC and
    // then "x" at once would read as Alt-x. The value -1 means that the last bytes sent did not
    // end in Esc.
    if (s.esc_sent_ms < 0) return;
    std::int64_t arrive = s.esc_sent_ms + 20;
    // Ends as soon as the Esc is seen waiting. If the program has already read it, the count stays
    // 0 and the 20 ms from its sending run out. A count of -1, when it cannot be read, ends this
    // loop and the next.
    while (pending_input(s) == 0 && now_ms() < arrive && s.running)
        pump(s, 2);
    std::int64_t deadline = now_ms() + 2000;
    while (pending_input(s) > 0 && now_ms() < deadline && s.running)
        pump(s, 5);
    std::int64_t until = now_ms() + s.esc_gap_ms;
    while (now_ms() < until && s.master >= 0 && !s.eof)
        pump(s, remaining_ms(until));
    s.esc_sent_ms = -1;
}

} // namespace

// Returns 1 once all bytes are in the pty, which does not mean that the program has read them;
// pending_input tells that. After -1 a first part may already have been sent.
int send_bytes(TerminalSession& s, const std::string& bytes) {
    if (s.master < 0 || s.eof || !s.running) return -1;
    if (bytes.empty()) return 1;
    keep_esc_apart(s);
    const char* p = bytes.data();
    size_t left = bytes.size();
    std::int64_t deadline = now_ms() + 5000;
    while (left > 0) {
        ssize_t n = write(s.master, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            // The program is not reading; it may be waiting for us to read.
            if (now_ms() >= deadline || !s.running) return -1;
            // Reading here breaks a deadlock in which the program waits for room to write while
            // this side waits for room to send.
            pump(s, 0);
            pollfd pfd{s.master, POLLOUT, 0};
            poll(&pfd, 1, 10);
        } else {
            return -1;
        }
    }
    // Only noted here; the pause is made by the next send, so an Esc sent last costs no time.
    if (bytes.back() == '\x1b') s.esc_sent_ms = now_ms();
    return 1;
}

int send_text(TerminalSession& s, const std::string& utf8) {
    return send_bytes(s, utf8);
}

int send_key(TerminalSession& s, const std::string& name) {
    // The form of a cursor key follows the output read so far. Pump or wait until the program has
    // set up its screen, or an arrow may go out in the wrong form.
    std::string bytes = key_bytes(name, application_cursor_keys(s));
    if (bytes.empty()) return -1;
    return send_bytes(s, bytes);
}

int send_click(TerminalSession& s, int row, int col, int button) {
    if (row < 0 || col < 0 || button < 0 || button > 2) return -1;
    char buf[64];
    // xterm's SGR mouse form: column before row, both counted from 1, M for the press and m for
    // the release. Row 4, col 9 with button 0 sends ESC [ < 0 ; 10 ; 5 M and then the same with m.
    std::snprintf(buf, sizeof buf, "\x1b[<%d;%d;%dM\x1b[<%d;%d;%dm", button, col + 1, row + 1,
                  button, col + 1, row + 1);
    return send_bytes(s, buf);
}

int send_drag(TerminalSession& s, int row1, int col1, int row2, int col2) {
    if (row1 < 0 || col1 < 0 || row2 < 0 || col2 < 0) return -1;
    char buf[96];
    // Press at the start, one motion report at the end, release at the end. The 32 is the motion
    // flag added to button 0; no points in between are reported.
    std::snprintf(buf, sizeof buf, "\x1b[<0;%d;%dM\x1b[<32;%d;%dM\x1b[<0;%d;%dm", col1 + 1,
                  row1 + 1, col2 + 1, row2 + 1, col2 + 1, row2 + 1);
    return send_bytes(s, buf);
}

int pending_input(const TerminalSession& s) {
    // -1 means that the count is unknown, not that nothing is waiting, so loops should test for >
    // 0 or == 0 on purpose.
    if (!s.running || s.slave_name[0] == '\0') return -1;
    // The count lives on the program's side of the pty; a short-lived second
    // descriptor reads it without becoming its controlling terminal.
    int fd = open(s.slave_name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    int n = -1;
    if (ioctl(fd, FIONREAD, &n) < 0) n = -1;
    close(fd);
    return n;
}

int resize_session(TerminalSession& s, int rows, int cols) {
    if (s.master < 0 || rows < 1 || cols < 1) return -1;
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    // The kernel's size is changed first, and on failure the emulator and s.rows and s.cols stay
    // as they were, so the two sides keep agreeing.
    if (ioctl(s.master, TIOCSWINSZ, &ws) < 0) return -1;
    vterm_set_size(s.vt, rows, cols);
    s.rows = rows;
    s.cols = cols;
    return 1;
}

int report_size(TerminalSession& s, int rows, int cols) {
    // Zero is allowed, as a terminal may report no size; the upper limit is what the 16-bit fields
    // of winsize can hold. The emulator and s.rows and s.cols are left alone, unlike in
    // resize_session.
    if (s.master < 0 || rows < 0 || cols < 0 || rows > 65535 || cols > 65535) return -1;
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (ioctl(s.master, TIOCSWINSZ, &ws) < 0) return -1;
    // The kernel tells the program only of a change; the same size again is
    // no change, so the signal is sent as well.
    if (s.pid > 0) kill(s.pid, SIGWINCH);
    return 1;
}

void scribble_screen(TerminalSession& s, const std::string& text) {
    if (!s.vt) return;
    // Goes straight to the emulator, past feed, so neither the program, the byte counters nor the
    // mode scanner notice. Only what the program draws afterwards replaces the text.
    const std::string bytes = "\033[0m\033[H\033[2J" + text;
    vterm_input_write(s.vt, bytes.data(), bytes.size());
}

int mode_change_count(const TerminalSession& s, int n) {
    // Here the size is divided by the element size, so the entries may be wider than a byte. An
    // unknown mode counts as 0 changes, where private_mode answers -1.
    return n >= 0 && n < static_cast<int>(sizeof s.mode_changes / sizeof s.mode_changes[0])
               ? s.mode_changes[n]
               : 0;
}
