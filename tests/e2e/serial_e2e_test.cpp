// The fossil layer over the Linux driver and real lines: a socket pair, a TCP connection in
// both directions and a pseudo-terminal, with every byte value carried both ways.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "doorkit/terminal/fossil.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/serial/serial_line.h"
#include "platform/signals.h"
#include "platform/wait.h"
#include "testing/clean_state_test.h"
#include "testing/test_clock.h"

namespace {

using namespace std::string_literals;

std::string AllBytes() {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  return all;
}

std::string DoubleFf(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    out.push_back(c);
    if (c == '\xFF') out.push_back(c);
  }
  return out;
}

// Reads until count bytes have come (or the line ends, or 10 s pass).
std::string ReadExactly(int fd, std::size_t count) {
  std::string got;
  char buf[4096];
  while (got.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10'000) <= 0) break;
    const ssize_t n = read(fd, buf, std::min(sizeof buf, count - got.size()));
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    ASSERT_GT(n, 0);
    done += static_cast<std::size_t>(n);
  }
}

// What the door reads from the caller, the kit's way: ask, read, or wait for the line.
std::string DoorReads(std::size_t count) {
  std::string got;
  for (int waits = 0; got.size() < count && waits < 200 && CarrierDetect();) {
    if (RemoteCharReady()) {
      got.push_back(static_cast<char>(ReadRemoteChar()));
    } else {
      WaitForInput(50);
      ++waits;
    }
  }
  return got;
}

class SerialEndToEndTest : public CleanStateTest {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    InstallSignalHandlers();
  }
  void TearDown() override {
    FossilDeinit();
    unsetenv("TUVO_FOSSIL");
    for (int fd : fds_) close(fd);
    CleanStateTest::TearDown();
  }

  void Open(const std::string& channel) {
    setenv("TUVO_FOSSIL", channel.c_str(), 1);
    SetFossilPort(0);
    FossilInit();
  }

  std::vector<int> fds_;
};

TEST_F(SerialEndToEndTest, TelnetOnASocketPairCarriesEveryByteBothWays) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  fds_ = {sv[0], sv[1]};
  Open("fd:" + std::to_string(sv[0]));

  std::string caller_got;
  std::thread caller([&] { caller_got = ReadExactly(sv[1], 9 + 257); });
  SendRemote(AllBytes());
  WaitOutputSent();
  caller.join();
  // Character mode asked for first (WILL ECHO, WILL SGA, DO SGA), then every byte.
  EXPECT_EQ(caller_got, "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03" + DoubleFf(AllBytes()));

  WriteAll(sv[1], DoubleFf(AllBytes()));
  EXPECT_EQ(DoorReads(256), AllBytes());

  close(sv[1]);
  fds_ = {sv[0]};
  for (int i = 0; i < 100 && CarrierDetect(); ++i) WaitForInput(10);
  EXPECT_FALSE(CarrierDetect());
}

TEST_F(SerialEndToEndTest, ListeningForATelnetCaller) {
  std::string negotiation, door_said;
  bool closed = false;
  std::thread caller([&] {
    int port = 0;
    for (int i = 0; i < 5000 && (port = SerialListeningPort()) == 0; ++i) usleep(1000);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
    negotiation = ReadExactly(fd, 15);
    // Agreement, one option the door does not do, then a key line as a telnet client
    // sends it outside binary mode.
    WriteAll(fd, "\xFF\xFD\x00\xFF\xFB\x00\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x03\xFF\xFB\x1F"
                 "\x00\xFF\xFFok\r\0"s);
    door_said = ReadExactly(fd, 3 + 3);
    char byte;
    closed = read(fd, &byte, 1) == 0;
    close(fd);
  });
  Open("listen:127.0.0.1:0");
  EXPECT_EQ(SerialListeningPort(), 0);  // one caller only
  EXPECT_EQ(DoorReads(5), "\x00\xFFok\r"s);
  SendRemote("\xFF\x00"s);
  WaitOutputSent();
  SetDTR(false);
  caller.join();
  EXPECT_EQ(negotiation, "\xFF\xFB\x00\xFF\xFD\x00\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03"s);
  EXPECT_EQ(door_said, "\xFF\xFE\x1F" "\xFF\xFF\x00"s);  // DONT NAWS, then the data
  EXPECT_TRUE(closed);
  EXPECT_FALSE(CarrierDetect());
}

TEST_F(SerialEndToEndTest, ConnectingBackToTheBoardIsRaw) {
  const int board = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  fds_ = {board};
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(board, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(board, 1), 0);
  socklen_t len = sizeof addr;
  getsockname(board, reinterpret_cast<sockaddr*>(&addr), &len);
  Open("connect:127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
  ASSERT_TRUE(CarrierDetect());
  const int line = accept(board, nullptr, nullptr);
  ASSERT_GE(line, 0);
  fds_.push_back(line);

  std::string board_got;
  std::thread reader([&] { board_got = ReadExactly(line, 256); });
  SendRemote(AllBytes());
  WaitOutputSent();
  reader.join();
  EXPECT_EQ(board_got, AllBytes());
  WriteAll(line, AllBytes());
  EXPECT_EQ(DoorReads(256), AllBytes());
}

TEST_F(SerialEndToEndTest, PseudoTerminalIsRawBothWaysAndItsCloseIsLostCarrier) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fds_ = {slave};
  Open("fd:" + std::to_string(slave));

  std::string terminal_got;
  std::thread reader([&] { terminal_got = ReadExactly(master, 256); });
  SendRemote(AllBytes());
  WaitOutputSent();
  reader.join();
  EXPECT_EQ(terminal_got, AllBytes());  // no LF to CR LF, nothing doubled

  WriteAll(master, AllBytes());
  EXPECT_EQ(DoorReads(256), AllBytes());  // no CR to LF, no signals, no flow control

  close(master);
  for (int i = 0; i < 100 && CarrierDetect(); ++i) WaitForInput(10);
  EXPECT_FALSE(CarrierDetect());
}

}  // namespace
