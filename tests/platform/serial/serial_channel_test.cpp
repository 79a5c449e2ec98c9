/*
 * Checks how the value of TUVO_FOSSIL is read: which kind of channel it names, what its + options
 * set and which values are refused. Most tests call ParseChannel directly with a value and a port
 * number counted from 0, which chooses the device when the value names none. Two go through the
 * environment variable, since SerialUsesStdio and the driver's initialise call depend on it. No
 * test here opens a line; the one initialise call is expected to fail.
 */
#include "platform/serial.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/serial/serial_line.h"
#include "platform/signals.h"
#include "platform/serial/telnet_filter.h"
#include "platform/wait.h"
#include "testing/clean_state_test.h"
#include "testing/test_clock.h"

namespace {
using namespace std::string_literals;

// ---- What TUVO_FOSSIL names -------------------------------------------------------------
using ChannelTest = CleanStateTest;

TEST_F(ChannelTest, NamesTheChannelAndItsTelnetOverride) {
  struct Case {
    const char* value;
    ChannelKind kind;
    const char* host;
    const char* port;
    const char* path;
    int fd;
    // Three states: no value when neither option is given, true for +telnet, false for +raw.
    std::optional<bool> telnet;
    // -1 cannot serve as the mark, because it is already what fd holds when no descriptor is
    // named.
    int out_fd = -2;  // -2: the same as fd
  } cases[] = {
      {"", ChannelKind::kDevice, "", "", "/dev/ttyS1", -1, std::nullopt},  // DX 1 = COM2
      {"stdio", ChannelKind::kStdio, "", "", "", -1, std::nullopt},
      {"stdio+telnet", ChannelKind::kStdio, "", "", "", -1, true},
      {"fd:7", ChannelKind::kFd, "", "", "", 7, std::nullopt},
      {"fd:12+raw", ChannelKind::kFd, "", "", "", 12, false},
      {"fd:10,11+telnet", ChannelKind::kFd, "", "", "", 10, true, 11},
      {"connect:bbs.example:2300", ChannelKind::kConnect, "bbs.example", "2300", "", -1, std::nullopt},
      {"connect:[::1]:23", ChannelKind::kConnect, "::1", "23", "", -1, std::nullopt},
      {"listen:127.0.0.1:0+raw", ChannelKind::kListen, "127.0.0.1", "0", "", -1, false},
      {"/dev/ttyUSB0", ChannelKind::kDevice, "", "", "/dev/ttyUSB0", -1, std::nullopt},
      {"+telnet", ChannelKind::kDevice, "", "", "/dev/ttyS1", -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto channel = ParseChannel(c.value, 1);
    // Stops here if nothing was parsed, since the lines below dereference the result.
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->kind, c.kind);
    EXPECT_EQ(channel->host, c.host);
    EXPECT_EQ(channel->port, c.port);
    EXPECT_EQ(channel->path, c.path);
    EXPECT_EQ(channel->fd, c.fd);
    // out_fd is compared for fd channels alone: "fd:7" uses 7 both ways, while "fd:10,11" reads 10
    // and writes 11.
    if (c.kind == ChannelKind::kFd) {
      EXPECT_EQ(channel->out_fd, c.out_fd == -2 ? c.fd : c.out_fd);
    }
    EXPECT_EQ(channel->telnet, c.telnet);
  }
}

TEST_F(ChannelTest, RefusesWhatNamesNoChannel) {
  // A descriptor must be a whole non-negative number, with at most one second after a comma.
  // Connect and listen need both host and port, the port no higher than 65535. A bare name such as
  // "ttyS0" is no device path.
  for (const char* value : {"fd:", "fd:x", "fd:-1", "fd:3x", "fd:3,", "fd:3,-4", "fd:,4", "fd:3,4,5", "connect:host", "connect::23",
                            "listen:host:", "listen:127.0.0.1:99999", "connect:host:65536", "COM1", "ttyS0", "stdin"}) {
    EXPECT_FALSE(ParseChannel(value, 0)) << value;
  }
}

// A drop file's COM port 0 is no port: it must not become /dev/ttyS65535.
TEST_F(ChannelTest, ComPortZeroWithoutTuvoFossilNamesNoDevice) {
  EXPECT_FALSE(ParseChannel("", kNoComPort));
  ResetSerial();
  // With the variable unset, the port number in DX alone decides.
  unsetenv("TUVO_FOSSIL");
  FossilRegs regs;
  regs.SetAh(kFossilInit);
  regs.dx = kNoComPort;
  FossilCall(regs);
  // The signature in AX is the sole sign of success, so a failed initialise must leave something
  // else there; the reason is asked for separately.
  EXPECT_NE(regs.ax, kFossilSignature);
  EXPECT_EQ(SerialFailureReason(), "TUVO_FOSSIL is not set and the drop file names COM port 0 (no port)");
  ResetSerial();
  EXPECT_EQ(SerialFailureReason(), "");
}

TEST_F(ChannelTest, StdioIsKnownBeforeThePortOpens) {
  struct Case {
    // "fd:0" counts as not stdio although descriptor 0 is standard input: the answer goes by the
    // channel's name, not its number.
    const char* value;  // nullptr: unset
    bool stdio;
  } cases[] = {{"stdio", true}, {"stdio+raw", true}, {"fd:0", false}, {"/dev/ttyS0", false}, {nullptr, false}};
  for (const auto& c : cases) {
    if (c.value != nullptr) {
      setenv("TUVO_FOSSIL", c.value, 1);
    } else {
      unsetenv("TUVO_FOSSIL");
    }
    EXPECT_EQ(SerialUsesStdio(), c.stdio) << (c.value ? c.value : "unset");
  }
  // The environment belongs to the whole process, so a value left set would reach later tests.
  unsetenv("TUVO_FOSSIL");
}

// ---- Callers of today's boards -----------------------------------------------------------
TEST_F(ChannelTest, OptionsAfterTheChannelInAnyOrder) {
  // Options are independent and may come in any order; of +telnet and +raw the later one wins. An
  // unknown ending is no option, so "/dev/my+line" stays whole as the path.
  const struct {
    const char* value;
    const char* path;
    std::optional<bool> telnet;
    bool utf8, no_cd;
  } cases[] = {
      {"/dev/ttyUSB0+nocd", "/dev/ttyUSB0", std::nullopt, false, true},
      {"/dev/ttyUSB0+utf8+nocd", "/dev/ttyUSB0", std::nullopt, true, true},
      {"/dev/ttyS0+nocd+utf8+raw", "/dev/ttyS0", false, true, true},
      {"/dev/ttyS0+telnet+raw", "/dev/ttyS0", false, false, false},
      {"/dev/my+line", "/dev/my+line", std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto channel = ParseChannel(c.value, 0);
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->path, c.path);
    EXPECT_EQ(channel->telnet, c.telnet);
    EXPECT_EQ(channel->utf8, c.utf8);
    EXPECT_EQ(channel->no_cd, c.no_cd);
  }
}

}  // namespace
