// The printer port on its own: command words, devices and commands, faults
// and retries.
#include "system/printer_port.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The command line is run as the shell runs it: redirections, quotes,
// variables, several commands.
TEST(PrinterPort, ACommandLineRunsAsTheShellRunsIt) {
    TempDir dir;
    setenv("PRINTER_PORT_TEST_DIR", dir.path.c_str(), 1);
    struct Case {
        std::string command, file, want;
    } cases[] = {
        {"|cat > " + dir.file("plain"), "plain", "report"},
        {"|cat > '" + dir.file("with blank") + "'", "with blank", "report"},
        {"|cat > \"$PRINTER_PORT_TEST_DIR/variable\"", "variable", "report"},
        {"|tr a-z A-Z | cat > " + dir.file("pipeline") + "; true", "pipeline", "REPORT"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        PrinterPort* p = printer_port_new(k.command.c_str(), 2000);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(printer_port_send(p, "report", 6), 1);
        EXPECT_EQ(printer_port_close(p), 1);
        EXPECT_EQ(printer_port_error_line(p), "");
        printer_port_free(p);
        EXPECT_EQ(read_file_bytes(dir.file(k.file)), k.want);
    }
    unsetenv("PRINTER_PORT_TEST_DIR");
    EXPECT_EQ(printer_is_command("|lp"), 1);
    EXPECT_EQ(printer_is_command("/dev/lp0"), 0);
}

// A failing command's first line of errors is kept for the fault window.
TEST(PrinterPort, AFailingCommandTellsTheFirstLineOfItsErrors) {
    struct Case {
        const char* command;
        const char* want; // found in the line
        bool whole;       // the line is exactly that
    } cases[] = {
        {"|cat > /dev/null; echo 'lp: no such printer' >&2; echo more >&2; exit 1",
         "lp: no such printer", true},
        {"|/no/such/printer-command", "/no/such/printer-command", false},
        {"|false", "", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        PrinterPort* p = printer_port_new(k.command, 2000);
        ASSERT_NE(p, nullptr);
        printer_port_send(p, "x\n", 2);
        EXPECT_EQ(printer_port_close(p), -1);
        if (k.whole)
            EXPECT_EQ(printer_port_error_line(p), k.want);
        else
            EXPECT_NE(printer_port_error_line(p).find(k.want), std::string::npos)
                << printer_port_error_line(p);
        printer_port_free(p);
    }
}

// A reader far slower than the writes, whose pipe is still full at the
// end, is no fault: only a command that takes no byte for the timeout is.
TEST(PrinterPort, ASlowReaderIsWaitedForAsLongAsItReads) {
    TempDir dir;
    std::string cmd = "|while [ \"$(head -c 4000 | tee -a " + dir.file("out") +
                      " | wc -c)\" -gt 0 ]; do sleep 0.1; done";
    // The pipe's last 64 KB take the reader more than the timeout.
    PrinterPort* p = printer_port_new(cmd.c_str(), 1000);
    ASSERT_NE(p, nullptr);
    std::string report;
    for (int i = 0; report.size() < 100000; ++i)
        report += "line " + std::to_string(i) + "\n";
    ASSERT_EQ(printer_port_send(p, report.data(), report.size()), 1);
    EXPECT_EQ(printer_port_close(p), 1);
    printer_port_free(p);
    EXPECT_EQ(read_file_bytes(dir.file("out")), report);
}

// The waiting function is called while the port waits, and giving up there
// ends the call at once.
TEST(PrinterPort, TheWaitingFunctionIsCalledAndMayGiveUp) {
    struct Count {
        int calls = 0;
        int give_up_at = 0;
    } count;
    count.give_up_at = 5;
    auto wait = [](void* c) {
        auto* n = static_cast<Count*>(c);
        return ++n->calls >= n->give_up_at ? 1 : 0;
    };
    PrinterPort* p = printer_port_new("|sleep 30", 20000);
    ASSERT_NE(p, nullptr);
    printer_port_set_wait(p, wait, &count);
    ASSERT_EQ(printer_port_send(p, "x", 1), 1);
    EXPECT_EQ(printer_port_close(p), -2); // long before the timeout
    EXPECT_EQ(count.calls, 5);
    EXPECT_EQ(printer_port_close(p), -2);
    printer_port_free(p);
}

TEST(PrinterPort, ADeviceGetsTheBytesAndAMissingOneIsAFaultUntilItIsThere) {
    TempDir dir;
    PrinterPort* p = printer_port_new(dir.file("dev").c_str(), 500);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(printer_port_send(p, "\rabc", 4), -1);
    write_file_bytes(dir.file("dev"), "");
    EXPECT_EQ(printer_port_retry(p), 1);
    EXPECT_EQ(printer_port_send(p, "de", 2), 1);
    EXPECT_EQ(printer_port_close(p), 1);
    printer_port_free(p);
    EXPECT_EQ(read_file_bytes(dir.file("dev")), "\rabcde");
}

TEST(PrinterPort, ACommandGetsItsInputAndItsExitStatusCounts) {
    TempDir dir;
    std::string cmd = "|sh -c 'cat > " + dir.file("out") + "'";
    PrinterPort* p = printer_port_new(cmd.c_str(), 2000);
    ASSERT_EQ(printer_port_send(p, "hello", 5), 1);
    EXPECT_EQ(printer_port_close(p), 1);
    printer_port_free(p);
    EXPECT_EQ(read_file_bytes(dir.file("out")), "hello");

    p = printer_port_new("|false", 2000);
    printer_port_send(p, "x", 1);
    EXPECT_EQ(printer_port_close(p), -1);
    EXPECT_EQ(printer_port_close(p), -1); // started again, fails again
    printer_port_free(p);
}

TEST(PrinterPort, ACommandThatDoesNotReadIsAFaultAfterTheTimeout) {
    PrinterPort* p = printer_port_new("|sleep 30", 300);
    ASSERT_NE(p, nullptr);
    // More than a pipe holds: the writes stop taking bytes.
    std::string big(1 << 20, 'x');
    EXPECT_EQ(printer_port_send(p, big.data(), big.size()), -1);
    EXPECT_EQ(printer_port_retry(p), -1);
    printer_port_free(p); // stops the command
}

TEST(PrinterPort, ARestartedCommandGetsEverythingFromTheStart) {
    TempDir dir;
    std::string cmd = "|sh -c 'if [ -e " + dir.file("ok") + " ]; then cat > " + dir.file("out") +
                      "; else exit 1; fi'";
    PrinterPort* p = printer_port_new(cmd.c_str(), 2000);
    printer_port_send(p, "first ", 6);
    printer_port_send(p, "second", 6);
    EXPECT_EQ(printer_port_close(p), -1);
    write_file_bytes(dir.file("ok"), "");
    EXPECT_EQ(printer_port_close(p), 1);
    printer_port_free(p);
    EXPECT_EQ(read_file_bytes(dir.file("out")), "first second");
}

} // namespace
