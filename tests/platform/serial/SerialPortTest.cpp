/*
 * Checks serial port access against a simulated phone, and the text format that describes
 * telephony lines and ports. The port tests put a PhoneOnPort in place before opening COM3:, then
 * write a command and gather the answer through readReply. Because that helper measures time with
 * DeviceClock, a test can swap in a VirtualClock and sit out a long timeout in simulated time. The
 * configuration test needs no device and works on strings alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Error.h"
#include "platform/clock/DeviceClock.h"
#include "platform/serial/SerialPort.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/PhoneOnPort.h"

using namespace plat;
using velmora::test::DeviceTest;
using velmora::test::PhoneOnPort;

namespace {

// Returns whatever has arrived once a final OK or ERROR line shows up or limitMs runs out, so a
// timeout yields partial or empty text rather than a failure.
std::string readReply(SerialPort& port, uint32_t limitMs) {
    std::string received;
    uint64_t start = DeviceClock::nowMs();
    char buffer[64];
    while (DeviceClock::nowMs() - start < limitMs) {
        size_t n = port.read(buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, n);
            // Searching the accumulated text, not just the latest chunk, finds a terminator split
            // across two reads, such as "O" then "K\r\n".
            if (received.find("OK\r\n") != std::string::npos || received.find("ERROR\r\n") != std::string::npos)
                break;
            continue;
        }
        // Waiting in short slices lets the loop recheck the time limit when nothing arrives.
        port.waitReadable(250);
    }
    return received;
}

}  // namespace

class SerialPortTest : public DeviceTest {};

TEST_F(SerialPortTest, TalksToThePhoneBehindAPortName) {
    PhoneOnPort phone;
    DWORD error = 0;
    auto port = SerialPort::open(u"com3", &error);  // case and colon do not matter
    ASSERT_TRUE(port) << error;
    SerialSettings settings;
    ASSERT_EQ(port->configure(settings), 0u);
    EXPECT_EQ(port->escape(SerialEscape::SetDtr), 0u);
    EXPECT_EQ(port->escape(SerialEscape::SetRts), 0u);
    EXPECT_EQ(port->escape(SerialEscape::SetIr), 0u);
    // The length 8 is seven characters plus the carriage return, without the terminating null. The
    // expected reply starts with the same eight bytes because the phone echoes the command.
    ASSERT_EQ(port->write("AT+CGMI\r", 8), 0u);
    EXPECT_EQ(readReply(*port, 5000), "AT+CGMI\r\r\n+CGMI: \"Velmora Test Phones\"\r\n\r\nOK\r\n");
    SerialSettings read;
    ASSERT_EQ(port->settings(&read), 0u);
    EXPECT_EQ(read.baudRate, 115200u);
    EXPECT_EQ(read.byteSize, 8);
}

TEST_F(SerialPortTest, OpensExclusivelyAndRefusesUnknownPorts) {
    PhoneOnPort phone;
    auto first = SerialPort::open(u"COM3:");
    ASSERT_TRUE(first);
    DWORD error = 0;
    EXPECT_FALSE(SerialPort::open(u"COM3:", &error));
    EXPECT_EQ(error, DWORD(kErrAccessDenied));
    // The variable first is still in scope, so the next open succeeds because of close(), not
    // because the object was destroyed.
    first->close();
    EXPECT_TRUE(SerialPort::open(u"COM3:"));
    EXPECT_FALSE(SerialPort::open(u"COM9:", &error));
    EXPECT_EQ(error, DWORD(kErrFileNotFound));
}

TEST_F(SerialPortTest, ASilentPhoneTimesOutOnTheVirtualClock) {
    phonesim::PhoneProfile profile;
    profile.silent = true;
    PhoneOnPort phone(profile);
    VirtualClock clock;
    auto port = SerialPort::open(u"COM3:");
    ASSERT_TRUE(port);
    ASSERT_EQ(port->write("AT\r", 3), 0u);
    uint64_t start = clock.now();
    // With no bytes to read, the loop can end only when the clock passes the limit: 80 waits if
    // each one advances it by the full 250 ms.
    EXPECT_EQ(readReply(*port, 20000), "");
    EXPECT_GE(clock.now() - start, 20000u);
}

TEST(TelephonyConfigTest, ParsesLinesAndPortsAndKeepsLineNames) {
    // Three [line] sections give two lines: the one without a name is dropped, and the name under
    // [other] does not count as a line.
    TelephonyConfig config = TelephonyConfig::parse(
        "# device\n[line]\nname=Cellular Line\n[line]\nname = Hayes on COM1:\nprovider=HayesCompat\nport=COM1:\n"
        "modem=1\n[line]\nprovider=no name: skipped\n[other]\nname=x\n[port]\nname=COM1:\npath=/dev/ttyS0\n"
        "kind=serial\n");
    ASSERT_EQ(config.lines.size(), 2u);
    EXPECT_EQ(config.lines[0].name, u"Cellular Line");
    EXPECT_EQ(config.lines[0].deviceSpecific, 0u);
    EXPECT_EQ(config.lines[1].name, u"Hayes on COM1:");
    EXPECT_EQ(config.lines[1].provider, u"HayesCompat");
    EXPECT_EQ(config.lines[1].port, u"COM1:");
    EXPECT_EQ(config.lines[1].deviceSpecific, 1u);
    ASSERT_NE(config.findPort(u"com1"), nullptr);
    EXPECT_EQ(config.findPort(u"COM1:")->hostPath, "/dev/ttyS0");
    EXPECT_EQ(config.findPort(u"COM2:"), nullptr);
    // Comparing formatted text with formatted text keeps the comment, spacing and skipped section
    // of the input out of the comparison.
    TelephonyConfig again = TelephonyConfig::parse(config.format());
    EXPECT_EQ(again.format(), config.format());
}
