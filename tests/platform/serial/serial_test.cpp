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
#include <chrono>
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

// ---- The Linux driver on a real line -----------------------------------------------------
FossilRegs Fossil(std::uint8_t function, std::uint8_t al = 0, std::uint16_t dx = 0) {
  FossilRegs regs;
  regs.SetAh(function);
  regs.SetAl(al);
  regs.dx = dx;
  FossilCall(regs);
  return regs;
}

// Write block: how many of the bytes the driver took.
std::uint16_t WriteBlock(std::string_view bytes) {
  FossilRegs regs;
  regs.SetAh(kFossilWriteBlock);
  regs.cx = static_cast<std::uint16_t>(bytes.size());
  regs.es_di = reinterpret_cast<const std::uint8_t*>(bytes.data());
  FossilCall(regs);
  return regs.ax;
}

std::uint16_t Status() { return Fossil(kFossilStatus).ax; }

// WILL ECHO, WILL SUPPRESS-GO-AHEAD, DO SUPPRESS-GO-AHEAD.
const std::string kCharacterModeRequest = "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03";

class SerialDriverTest : public CleanStateTest {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    InstallSignalHandlers();
  }
  void TearDown() override {
    unsetenv("TUVO_FOSSIL");
    for (int fd : fds_) close(fd);
    CleanStateTest::TearDown();
  }

  // The port on one end of a socket pair; the test is the caller on the other end.
  void OpenSocketPair(const std::string& suffix = "") {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    fds_.push_back(sv[0]);
    fds_.push_back(sv[1]);
    door_ = sv[0];
    peer_ = sv[1];
    setenv("TUVO_FOSSIL", ("fd:" + std::to_string(door_) + suffix).c_str(), 1);
    ASSERT_EQ(Fossil(kFossilInit).ax, kFossilSignature);
    // Telnet on a socket the door did not accept: it first asks for character mode.
    if (suffix.find("+raw") == std::string::npos) {
      std::string request(kCharacterModeRequest.size(), '\0');
      ASSERT_EQ(read(peer_, request.data(), request.size()), static_cast<ssize_t>(request.size()));
      ASSERT_EQ(request, kCharacterModeRequest);
    }
  }

  void PeerWrite(const std::string& bytes) {
    ASSERT_EQ(write(peer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What has reached the caller once the driver has had a wait to send in.
  std::string PeerTake() {
    SleepMs(1);
    std::string got;
    char buf[4096];
    for (;;) {
      pollfd p{peer_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) break;
      const ssize_t n = read(peer_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

  void PeerClose() {
    close(peer_);
    std::erase(fds_, peer_);
    peer_ = -1;
  }

  void Send(const std::string& bytes) {
    for (char c : bytes) Fossil(kFossilTransmit, static_cast<std::uint8_t>(c));
  }

  std::vector<int> fds_;
  int door_ = -1;
  int peer_ = -1;
};

TEST_F(SerialDriverTest, InitialiseAnswersOnlyWhenTheChannelOpens) {
  for (const char* value : {"fd:999", "/nonexistent/ttyS9", "/dev/null", "bogus", "connect:127.0.0.1:1"}) {
    setenv("TUVO_FOSSIL", value, 1);
    EXPECT_NE(Fossil(kFossilInit).ax, kFossilSignature) << value;
  }
  OpenSocketPair();
  EXPECT_EQ(Fossil(kFossilInit).ax, kFossilSignature);  // again: still open
  EXPECT_TRUE(Status() & kStatusCarrier);
  Fossil(kFossilDeinit);
  EXPECT_FALSE(Status() & kStatusCarrier);
}

TEST_F(SerialDriverTest, DeviceIsRaw8N1AtTheLineSpeedAndGivenBack) {
  struct Case {
    std::uint32_t speed;
    speed_t expected;
  } cases[] = {{19200, B19200}, {115200, B115200}, {14400, B38400}, {0, B38400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    fds_.insert(fds_.end(), {master, slave});
    termios before{};
    tcgetattr(slave, &before);
    setenv("TUVO_FOSSIL", ttyname(slave), 1);
    SerialSetSpeed(c.speed);
    ASSERT_EQ(Fossil(kFossilInit).ax, kFossilSignature);
    termios t{};
    tcgetattr(slave, &t);
    EXPECT_EQ(cfgetospeed(&t), c.expected);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_FALSE(t.c_cflag & HUPCL);  // leaving must not hang up
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL));
    EXPECT_FALSE(t.c_oflag & OPOST);
    // A pseudo-terminal has no modem status: carrier is the line being open.
    EXPECT_TRUE(Status() & kStatusCarrier);
    EXPECT_EQ(SerialTransmitBufferBytes(), 4096u);  // small, as on a slow line
    Fossil(kFossilDeinit);
    tcgetattr(slave, &t);
    EXPECT_EQ(t.c_lflag, before.c_lflag);
    EXPECT_EQ(cfgetospeed(&t), cfgetospeed(&before));
  }
}

TEST_F(SerialDriverTest, TelnetSocketDoublesFfAndRawSocketDoesNot) {
  OpenSocketPair();
  EXPECT_EQ(SerialTransmitBufferBytes(), 16384u);  // the kernel queues far more behind it
  Send("a\xFF" "b");
  EXPECT_EQ(PeerTake(), "a\xFF\xFF" "b");
  ResetSerial();
  OpenSocketPair("+raw");
  Send("a\xFF" "b");
  EXPECT_EQ(PeerTake(), "a\xFF" "b");
}

TEST_F(SerialDriverTest, ReceivesAcrossReadsWithCommandsTakenOut) {
  OpenSocketPair();
  PeerWrite("A\xFF");  // a command begun in one read ...
  EXPECT_EQ(Fossil(kFossilReceive).Al(), 'A');
  PeerWrite("\xF4" "B\xFF\xFB\x1F" "C\r\0"s);  // ... ended in the next; an option to refuse
  EXPECT_EQ(Fossil(kFossilReceive).Al(), 'B');
  EXPECT_EQ(Fossil(kFossilReceive).Al(), 'C');
  EXPECT_EQ(Fossil(kFossilReceive).Al(), '\r');
  EXPECT_FALSE(Status() & kStatusDataReady);
  EXPECT_EQ(PeerTake(), "\xFF\xFE\x1F");  // DONT NAWS
}

TEST_F(SerialDriverTest, PeerClosingIsLostCarrierAndOutputCountsAsSent) {
  OpenSocketPair();
  Send("pending");
  PeerClose();
  SleepMs(1);
  const std::uint16_t status = Status();
  EXPECT_FALSE(status & kStatusCarrier);
  EXPECT_TRUE(status & kStatusOutputEmpty);
  EXPECT_EQ(Fossil(kFossilReceive).ax, 0);  // does not wait for what cannot come
}

TEST_F(SerialDriverTest, SignalsAreLostCarrierNotTheEnd) {
  struct Case {
    int signal_number;
    bool break_checking;
  } cases[] = {{SIGHUP, true}, {SIGTERM, true}, {SIGINT, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal_number);
    OpenSocketPair();
    SerialSetBreakChecking(c.break_checking);
    ASSERT_TRUE(Status() & kStatusCarrier);
    raise(c.signal_number);
    SleepMs(1);
    EXPECT_FALSE(Status() & kStatusCarrier);
    ResetSerial();
  }
}

TEST_F(SerialDriverTest, InterruptWithBreakCheckingEndsTheProgramAsWithoutAPort) {
  OpenSocketPair();
  raise(SIGINT);
  EXPECT_ANY_THROW(SleepMs(1));
  EXPECT_TRUE(Status() & kStatusCarrier);
}

TEST_F(SerialDriverTest, HangUpIsNoticedWithoutAWait) {
  UseTestClock(2026, 12, 22, 1, 0, 0);
  OpenSocketPair();
  Status();
  raise(SIGHUP);
  AdvanceTestClock(1);
  std::uint16_t status = 0;
  for (int i = 0; i < 32; ++i) status = Status();
  EXPECT_FALSE(status & kStatusCarrier);  // in the middle of a text, at the next look
  Send("lost");
  EXPECT_EQ(PeerTake(), "");
}

TEST_F(SerialDriverTest, BrokenPipeOnStandardOutputIsLostCarrier) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  fds_.insert(fds_.end(), {in[0], in[1], out[0], out[1]});
  SetStdioFds(in[0], out[1]);
  setenv("TUVO_FOSSIL", "stdio", 1);
  ASSERT_EQ(Fossil(kFossilInit).ax, kFossilSignature);
  close(out[0]);
  std::erase(fds_, out[0]);
  Send("nobody reads this");
  SleepMs(1);
  EXPECT_FALSE(Status() & kStatusCarrier);
}

TEST_F(SerialDriverTest, EndOfStandardInputIsLostCarrier) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  fds_.insert(fds_.end(), {in[0], in[1], out[0], out[1]});
  SetStdioFds(in[0], out[1]);
  setenv("TUVO_FOSSIL", "stdio", 1);
  ASSERT_EQ(Fossil(kFossilInit).ax, kFossilSignature);
  ASSERT_EQ(write(in[1], "\xFF\r\n", 3), 3);  // raw: nothing taken out
  close(in[1]);
  std::erase(fds_, in[1]);
  EXPECT_EQ(Fossil(kFossilReceive).Al(), 0xFF);
  EXPECT_EQ(Fossil(kFossilReceive).Al(), '\r');
  EXPECT_EQ(Fossil(kFossilReceive).Al(), '\n');
  SleepMs(1);
  EXPECT_FALSE(Status() & kStatusCarrier);
}

TEST_F(SerialDriverTest, LoweringDtrHangsUp) {
  OpenSocketPair();
  Fossil(kFossilDtr, 0);
  EXPECT_FALSE(Status() & kStatusCarrier);
  char byte;
  EXPECT_EQ(read(peer_, &byte, 1), 0);  // the caller sees the end of the connection
}

TEST_F(SerialDriverTest, PeerThatRequestsButNeverReadsIsHungUp) {
  OpenSocketPair();
  std::thread flood([fd = peer_] {
    std::string requests;
    for (int i = 0; i < 4096; ++i) requests += "\xFF\xFB\x1F";  // WILL NAWS, refused each time
    for (int i = 0; i < 64; ++i)
      if (write(fd, requests.data(), requests.size()) <= 0) break;
  });
  for (int i = 0; i < 10'000 && (Status() & kStatusCarrier); ++i) SleepMs(1);
  EXPECT_FALSE(Status() & kStatusCarrier);
  flood.join();  // the hang-up ended its writes
}

TEST_F(SerialDriverTest, PurgeDropsWhatIsNotSentAndBreakIsTelnetBreak) {
  OpenSocketPair();
  Send("never seen");
  Fossil(kFossilPurgeOutput);
  EXPECT_TRUE(Status() & kStatusOutputEmpty);
  Fossil(kFossilBreak, 1);
  Fossil(kFossilBreak, 0);
  Send("after");
  EXPECT_EQ(PeerTake(), "\xFF\xF3" "after");
}

TEST_F(SerialDriverTest, PurgeKeepsTheSecondHalfOfADoubledFfAlreadyBegun) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  fds_.insert(fds_.end(), {in[0], in[1], out[0], out[1]});
  ASSERT_EQ(fcntl(out[1], F_SETPIPE_SZ, 4096), 4096);  // one page: the line takes 4096 bytes
  SetStdioFds(in[0], out[1]);
  setenv("TUVO_FOSSIL", "stdio+telnet", 1);
  ASSERT_EQ(Fossil(kFossilInit).ax, kFossilSignature);
  std::string request(kCharacterModeRequest.size(), '\0');
  ASSERT_EQ(read(out[0], request.data(), request.size()), static_cast<ssize_t>(request.size()));
  EXPECT_EQ(request, kCharacterModeRequest);
  Send(std::string(4095, 'b') + "\xFF");  // 4097 bytes for the line; it takes all but the last
  SleepMs(1);                               // at the wait the driver hands them on
  Fossil(kFossilPurgeOutput);
  Send("c");
  std::string got(8192, '\0');
  got.resize(static_cast<std::size_t>(read(out[0], got.data(), got.size())));
  SleepMs(1);
  char rest[16];
  const ssize_t n = read(out[0], rest, sizeof rest);
  ASSERT_GT(n, 0);
  got.append(rest, static_cast<std::size_t>(n));
  EXPECT_EQ(got, std::string(4095, 'b') + "\xFF\xFF" "c");  // not FF 'c', a command
}

TEST_F(SerialDriverTest, StatusRequestsCostNoSystemCallEach) {
  UseTestClock(2026, 12, 22, 1, 0, 0);
  OpenSocketPair();
  Status();  // the first look after opening
  const std::uint64_t before = SerialSystemCalls();
  for (int i = 0; i < 100'000; ++i) Status();
  EXPECT_EQ(SerialSystemCalls(), before);
  for (int i = 0; i < 10'000; ++i) {
    Status();
    Fossil(kFossilTransmit, 'x');
  }
  EXPECT_LE(SerialSystemCalls() - before, 10'000u / SerialTransmitBufferBytes() + 1);  // only full buffers go out
  const std::uint64_t after_transmits = SerialSystemCalls();
  AdvanceTestClock(1);
  for (int i = 0; i < 32; ++i) Status();  // a millisecond later the line is looked at again
  EXPECT_GT(SerialSystemCalls(), after_transmits);
  EXPECT_EQ(PeerTake().size(), 10'000u);
}

TEST_F(SerialDriverTest, WriteBlockTakesBytesAsStatusAndTransmitWould) {
  UseTestClock(2026, 12, 22, 1, 0, 0);
  OpenSocketPair();
  Status();
  const std::uint64_t before = SerialSystemCalls();
  // A block is one look and its bytes count as status requests: 2.5 buffers' worth in the
  // same millisecond send only full buffers, and 0xFF is doubled also across a buffer's end.
  const std::size_t buffer = SerialTransmitBufferBytes();
  std::string text(buffer * 5 / 2, 'x');
  for (std::size_t i = buffer - 6; i < buffer + 4; ++i) text[i] = '\xFF';
  EXPECT_EQ(WriteBlock(text), text.size());
  EXPECT_LE(SerialSystemCalls() - before, (text.size() + 10) / buffer + 1);
  const std::uint64_t after_block = SerialSystemCalls();
  AdvanceTestClock(1);
  EXPECT_EQ(WriteBlock(std::string(32, 'y')), 32u);  // its first request reads the clock
  EXPECT_GT(SerialSystemCalls(), after_block);
  UseRealClock();  // the next wait hands on what is left
  const std::string expected =
      text.substr(0, buffer - 6) + std::string(20, '\xFF') + text.substr(buffer + 4) + std::string(32, 'y');
  const std::string got = PeerTake();
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);

  PeerClose();
  SleepMs(1);
  const std::string many(60'000, 'z');
  EXPECT_LT(WriteBlock(many), many.size());  // the rest is dropped once the caller is gone
  EXPECT_FALSE(Status() & kStatusCarrier);
}

TEST_F(SerialDriverTest, OutputEmptyOnlyWhenTheKernelHasSentIt) {
  OpenSocketPair();
  Send("abc");
  EXPECT_FALSE(Status() & kStatusOutputEmpty);  // still in the driver's buffer
  SleepMs(1);                                    // handed to the kernel, not yet read
  EXPECT_FALSE(Status() & kStatusOutputEmpty);
  EXPECT_EQ(PeerTake(), "abc");
  SleepMs(1);
  EXPECT_TRUE(Status() & kStatusOutputEmpty);
}

// A key check's status request (carrier and received data) never asks the kernel's queue;
// the first full request after a look does, and an answer "empty" holds until more is sent.
TEST_F(SerialDriverTest, OnlyARequestThatWantsOutputEmptyAsksTheKernel) {
  OpenSocketPair();
  Send("abc");
  SleepMs(1);  // handed to the kernel
  EXPECT_EQ(PeerTake(), "abc");
  SleepMs(1);
  const std::uint16_t quick = Fossil(kFossilStatus, kStatusWithoutOutputQueue).ax;
  EXPECT_TRUE(quick & kStatusCarrier);
  EXPECT_FALSE(quick & kStatusOutputEmpty);  // what the driver last knew
  const std::uint64_t after_quick = SerialSystemCalls();
  EXPECT_TRUE(Status() & kStatusOutputEmpty);
  EXPECT_EQ(SerialSystemCalls() - after_quick, 1u);  // the kernel's queue, once
  const std::uint64_t before = SerialSystemCalls();
  EXPECT_TRUE(Status() & kStatusOutputEmpty);
  EXPECT_TRUE(Fossil(kFossilStatus, kStatusWithoutOutputQueue).ax & kStatusOutputEmpty);
  EXPECT_EQ(SerialSystemCalls(), before);
}

// A key check answers from what the driver knows between its whole checks, and each whole
// check looks at the line as soon as the clock moved on, however few requests came since.
TEST_F(SerialDriverTest, AKeyCheckLooksWhenTheClockMovedOnAndOnlyAsksWhatTheDriverKnowsBetween) {
  OpenSocketPair();
  Status();  // the look after opening
  PeerWrite("k");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the clock moves on; no wait of the program
  EXPECT_FALSE(Fossil(kFossilStatus, kStatusAnswerOnly).ax & kStatusDataReady);
  EXPECT_FALSE(Status() & kStatusDataReady);  // one request: the clock is read every 32nd
  EXPECT_TRUE(Fossil(kFossilStatus, kStatusLookWhenDue).ax & kStatusDataReady);
}

TEST_F(SerialDriverTest, TheProgramsWaitsWakeOnTheCallersInput) {
  OpenSocketPair();
  PeerWrite("k");
  const std::int64_t start = SteadyMs();
  WaitForInput(20'000);
  EXPECT_LT(SteadyMs() - start, 10'000);
  EXPECT_TRUE(Status() & kStatusDataReady);
}

TEST_F(SerialDriverTest, FullBufferWaitsForTheCaller) {
  OpenSocketPair();
  // More than the driver's and the kernel's buffers hold: transmit must wait, not drop.
  const std::size_t total = 512 * 1024;
  std::string got;
  std::thread reader([&] {
    char buf[65536];
    while (got.size() < total) {
      const ssize_t n = read(peer_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
  });
  for (std::size_t i = 0; i < total; ++i) {
    Fossil(kFossilStatus);
    Fossil(kFossilTransmit, static_cast<std::uint8_t>('a' + i % 26));
  }
  for (int i = 0; i < 10'000 && !(Status() & kStatusOutputEmpty); ++i) SleepMs(1);
  reader.join();
  ASSERT_EQ(got.size(), total);
  EXPECT_EQ(got.substr(0, 3), "abc");
  EXPECT_EQ(got.back(), 'a' + (total - 1) % 26);
}

TEST_F(SerialDriverTest, Utf8CallerGetsGlyphsAndTypesKeys) {
  for (const bool by_charset : {false, true}) {
    SCOPED_TRACE(by_charset);
    ResetSerial();
    if (by_charset) setenv("TUVO_CHARSET", "UTF8", 1);
    OpenSocketPair(by_charset ? "" : "+utf8");
    unsetenv("TUVO_CHARSET");
    EXPECT_EQ(SerialTransmitBufferBytes(), 3 * 16384u);  // as many of the door's bytes as glyphs
    Send("\xC4\xFF" "a");
    EXPECT_EQ(PeerTake(), "\u2500\u00A0" "a");
    PeerWrite("\xC3");  // half of an e acute
    EXPECT_FALSE(Status() & kStatusDataReady);
    PeerWrite("\xA9\xF0\x9F\x98\x80" "b");
    EXPECT_EQ(Fossil(kFossilReceive).Al(), 0x82);
    EXPECT_EQ(Fossil(kFossilReceive).Al(), 'b');
  }
}

TEST_F(SerialDriverTest, DefaultChannelOnlyWhereTuvoFossilIsUnset) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  fds_.insert(fds_.end(), {sv[0], sv[1]});
  SerialSetDefaultChannel("fd:" + std::to_string(sv[0]) + "+raw");
  unsetenv("TUVO_FOSSIL");
  ASSERT_EQ(Fossil(kFossilInit).ax, kFossilSignature);
  Send("x");
  Fossil(kFossilDeinit);  // hands on what waits
  pollfd p{sv[1], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  char byte = 0;
  EXPECT_EQ(read(sv[1], &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
  setenv("TUVO_FOSSIL", "/nonexistent/ttyS9", 1);
  EXPECT_NE(Fossil(kFossilInit).ax, kFossilSignature);
  EXPECT_TRUE(SerialHandleIsLine(sv[0]));
  EXPECT_FALSE(SerialHandleIsLine(-1));
  EXPECT_FALSE(SerialHandleIsLine(999));
}

TEST_F(SerialDriverTest, ALineWithoutModemStatusHasCarrierUntilItIsClosed) {
  for (const char* option : {"", "+nocd"}) {
    SCOPED_TRACE(option);
    ResetSerial();
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    fds_.push_back(slave);
    setenv("TUVO_FOSSIL", (std::string(ttyname(slave)) + option).c_str(), 1);
    ASSERT_EQ(Fossil(kFossilInit).ax, kFossilSignature);
    WaitForInput(150);  // longer than a look at the modem lines
    EXPECT_TRUE(Status() & kStatusCarrier);
    ASSERT_EQ(write(master, "k", 1), 1);
    EXPECT_EQ(Fossil(kFossilReceive).Al(), 'k');
    close(master);  // the other end goes away
    for (int i = 0; i < 100 && (Status() & kStatusCarrier); ++i) WaitForInput(10);
    EXPECT_FALSE(Status() & kStatusCarrier);
  }
}

// A caller who stops reading: the transmit wait hands the program its watch once a tick (on
// the test clock, without sleeping) and drops the byte when the hook gives up.
std::vector<std::int64_t> g_hook_calls;

bool GiveUpAtFifthCall() {
  g_hook_calls.push_back(SteadyMs());
  return g_hook_calls.size() < 5;
}

TEST_F(SerialDriverTest, TransmitIntoAFullBufferRunsTheWatchOnceATick) {
  UseTestClock(2026, 12, 22, 1, 0, 0);
  g_hook_calls.clear();
  SetTransmitWaitHook(GiveUpAtFifthCall);
  OpenSocketPair();
  std::size_t sent = 0;
  while (g_hook_calls.size() < 5 && sent < 16 * 1024 * 1024) {
    Fossil(kFossilTransmit, 'x');
    ++sent;
  }
  ASSERT_EQ(g_hook_calls.size(), 5u);
  for (std::size_t i = 1; i < g_hook_calls.size(); ++i) EXPECT_EQ(g_hook_calls[i] - g_hook_calls[i - 1], 55);
  EXPECT_TRUE(Status() & kStatusCarrier);  // giving up a byte is no hang-up
  SetTransmitWaitHook(nullptr);
}

// ---- A byte sent alone: the short way against the write block -------------------------
// Each case runs twice on a new line, the bytes sent one at a time: once the kit's way (the
// short way, else a write block) and once by write blocks alone. Both must leave the same on
// the line, the same status after each byte, the same system calls and the same watch calls;
// and the word the key check reads must be what a status request would answer.
// The word the key check reads against what a status request answers: inside a call of
// the driver too, where the watch runs.
std::vector<std::string> g_known_line_faults;
void CheckKnownLine(const std::string& where) {
  const std::uint16_t word = SerialKnownLine();
  const std::uint16_t answer = Fossil(kFossilStatus, kStatusWithoutOutputQueue | kStatusAnswerOnly).ax;
  if (word != (kStatusAlwaysSet | (answer & (kStatusCarrier | kStatusDataReady)))) g_known_line_faults.push_back(where);
}

bool GiveUpAtOnce() {
  g_hook_calls.push_back(SteadyMs());
  CheckKnownLine("in the transmit wait");
  return false;
}

enum class Meanwhile { kNothing, kClockStep, kWait, kCallerTypes, kCallerGone, kCallerHungUp, kLineStuck };

struct AloneCase {
  const char* name;
  const char* channel;    // after "fd:N"
  std::string bytes;      // sent one at a time
  std::size_t room = 0;   // a block first leaves this much room in the buffer (0: none sent)
  Meanwhile meanwhile = Meanwhile::kNothing;
  std::size_t at = 0;     // before which byte
  std::size_t short_ways = 0;  // how many of the bytes the short way must take
};

struct SendTrace {
  std::string line;
  std::vector<std::uint16_t> status;
  std::uint64_t system_calls = 0;
  std::size_t watch_calls = 0;
  std::size_t short_ways = 0;
};

class ByteSentAloneTest : public SerialDriverTest {
 protected:
  // Hands on everything the driver holds, a wait at a time, and reads it.
  std::string PeerTakeAll() {
    std::string got;
    for (int i = 0; i < 1000 && peer_ >= 0; ++i) {
      const std::string part = PeerTake();
      got += part;
      if (part.empty() && (Status() & kStatusOutputEmpty)) break;
    }
    return got;
  }

  SendTrace Run(const AloneCase& c, bool short_way) {
    SendTrace trace;
    g_hook_calls.clear();
    g_known_line_faults.clear();
    SetTransmitWaitHook(GiveUpAtOnce);
    UseTestClock(2026, 12, 22, 1, 0, 0);
    OpenSocketPair(c.channel);
    Status();  // the look after opening
    if (c.room != 0) {
      const std::size_t filled = SerialTransmitBufferBytes() - c.room;
      EXPECT_EQ(WriteBlock(std::string(filled, 'f')), filled);
    }
    const std::uint64_t before = SerialSystemCalls();
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      if (i == c.at) Happen(c.meanwhile);
      const auto byte = static_cast<std::uint8_t>(c.bytes[i]);
      if (short_way && SerialSendAlone(byte)) {
        ++trace.short_ways;
      } else {
        WriteBlock(std::string_view(&c.bytes[i], 1));
      }
      CheckKnownLine("after byte " + std::to_string(i));
      trace.status.push_back(Fossil(kFossilStatus, kStatusWithoutOutputQueue | kStatusAnswerOnly).ax);
    }
    trace.system_calls = SerialSystemCalls() - before;
    trace.watch_calls = g_hook_calls.size();
    EXPECT_TRUE(g_known_line_faults.empty()) << g_known_line_faults.front();
    SetTransmitWaitHook(nullptr);
    trace.line = PeerTakeAll();
    Fossil(kFossilDeinit);
    EXPECT_EQ(SerialKnownLine(), 0);
    for (int fd : fds_) close(fd);
    fds_.clear();
    peer_ = -1;
    return trace;
  }

  void Happen(Meanwhile what) {
    switch (what) {
      case Meanwhile::kNothing: break;
      case Meanwhile::kClockStep: AdvanceTestClock(1); break;
      case Meanwhile::kWait: SleepMs(1); break;
      case Meanwhile::kCallerTypes:
        PeerWrite("k");
        SleepMs(1);
        break;
      case Meanwhile::kCallerGone:  // not seen before the driver writes or looks
        PeerClose();
        break;
      case Meanwhile::kCallerHungUp:  // the next look sees it
        PeerClose();
        SleepMs(1);
        break;
      case Meanwhile::kLineStuck:  // the caller reads nothing: the kernel's queue fills, then the buffer
        PeerWrite("k");  // seen by a look inside the wait for room
        while (WriteBlock(std::string(SerialTransmitBufferBytes(), 's')) == SerialTransmitBufferBytes()) {
        }
        break;
    }
  }
};

TEST_F(ByteSentAloneTest, TakesABytePastTheWriteBlockOnlyWhereBothGiveTheSame) {
  const std::string forty(40, 'a');
  const AloneCase cases[] = {
      {"raw", "+raw", "hello, caller", 0, Meanwhile::kNothing, 0, 13},
      {"raw, the 32nd request reads the clock", "+raw", forty, 0, Meanwhile::kClockStep, 5, 39},
      {"telnet, 0xFF doubled by the write block", "+telnet", "a\xFF" "b\xFF\xFF" "c", 0, Meanwhile::kNothing, 0, 3},
      {"utf8, every byte translated", "+raw+utf8", "a\xB0\xDB" "b", 0, Meanwhile::kNothing, 0, 0},
      {"utf8 on telnet", "+telnet+utf8", "\xFF" "a", 0, Meanwhile::kNothing, 0, 0},
      {"raw, the buffer fills and goes out", "+raw", "wxyz", 2, Meanwhile::kNothing, 0, 3},
      {"telnet, 0xFF into the last place", "+telnet", "\xFF" "z", 1, Meanwhile::kNothing, 0, 1},
      {"raw, a look due after a wait", "+raw", "abcdef", 0, Meanwhile::kWait, 3, 5},
      {"raw, the caller types during a wait", "+raw", "abcdef", 0, Meanwhile::kCallerTypes, 2, 5},
      {"raw, the caller gone between two bytes", "+raw", forty, 0, Meanwhile::kCallerHungUp, 3, 3},
      {"telnet, the caller gone between two bytes", "+telnet", "abc", 0, Meanwhile::kCallerHungUp, 1, 1},
      {"raw, the caller gone as the full buffer goes out", "+raw", "wxyz", 2, Meanwhile::kCallerGone, 0, 1},
      {"raw, a line that takes nothing", "+raw", "abc", 0, Meanwhile::kLineStuck, 0, 0},
  };
  for (const AloneCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SendTrace kit = Run(c, true);
    const SendTrace block = Run(c, false);
    EXPECT_EQ(kit.short_ways, c.short_ways);
    EXPECT_TRUE(kit.line == block.line) << kit.line.size() << " against " << block.line.size() << " bytes";
    EXPECT_EQ(kit.status, block.status);
    EXPECT_EQ(kit.system_calls, block.system_calls);
    EXPECT_EQ(kit.watch_calls, block.watch_calls);
  }
}

// Another driver installed (a test double) answers every call itself: the Linux driver's
// word says to ask through FossilCall, and no byte goes the short way past it.
TEST_F(ByteSentAloneTest, AnotherDriverInstalledIsAskedThroughTheCall) {
  OpenSocketPair("+raw");
  Status();
  EXPECT_EQ(SerialKnownLine(), kStatusAlwaysSet | kStatusCarrier);
  SetFossilDriver([](FossilRegs& regs) { regs.ax = kStatusAlwaysSet; });
  EXPECT_EQ(SerialKnownLine(), 0);
  EXPECT_FALSE(SerialSendAlone('x'));
  SetFossilDriver(nullptr);
  EXPECT_EQ(SerialKnownLine(), kStatusAlwaysSet | kStatusCarrier);
  EXPECT_TRUE(SerialSendAlone('y'));
  EXPECT_EQ(PeerTake(), "y");
}

TEST_F(SerialDriverTest, PurgeOfTheInputDropsWhatHasArrivedOnly) {
  OpenSocketPair();
  PeerWrite("typed ahead");
  SleepMs(1);
  ASSERT_TRUE(Status() & kStatusDataReady);
  Fossil(kFossilPurgeInput);
  EXPECT_FALSE(Status() & kStatusDataReady);
  PeerWrite("y");
  SleepMs(1);
  EXPECT_EQ(Fossil(kFossilReceive).Al(), 'y');
}

TEST_F(SerialDriverTest, ACallersTcpConnectionIsKeptAlive) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  fds_.push_back(listener);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const int caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  fds_.push_back(caller);
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(door, 0);
  fds_.push_back(door);
  setenv("TUVO_FOSSIL", ("fd:" + std::to_string(door)).c_str(), 1);
  ASSERT_EQ(Fossil(kFossilInit).ax, kFossilSignature);
  int on = 0, idle = 0;
  socklen_t size = sizeof on;
  getsockopt(door, SOL_SOCKET, SO_KEEPALIVE, &on, &size);
  getsockopt(door, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &size);
  EXPECT_EQ(on, 1);
  EXPECT_GT(idle, 0);
}

}  // namespace
