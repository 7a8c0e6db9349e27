// The printer port on its own: command words, devices and commands, faults
// and retries.
#include "system/printer_port.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PrinterPort, CommandWordsSplitAtBlanksWithQuotes) {
    using V = std::vector<std::string>;
    EXPECT_EQ(printer_command_words("lp"), V({"lp"}));
    EXPECT_EQ(printer_command_words("  lp  -d  office "), V({"lp", "-d", "office"}));
    EXPECT_EQ(printer_command_words("sh -c 'cat > out; echo \"$x\"'"),
              V({"sh", "-c", "cat > out; echo \"$x\""}));
    EXPECT_EQ(printer_command_words("a\"b c\"d ''"), V({"ab cd", ""}));
    EXPECT_EQ(printer_command_words(""), V());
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
