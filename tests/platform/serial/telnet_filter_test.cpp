/*
 * Byte strings are pushed through a TelnetFilter and compared with what it puts out: received
 * bytes split into data and control, the latter holding the replies owed to the peer. The
 * table-driven tests go through Feed, which keeps one filter over a case's reads, so a command cut
 * between two reads exercises the state held from one Receive to the next. The last two tests call
 * the filter directly, for outgoing bytes, the opening option requests and the break.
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

// ---- The telnet filter ------------------------------------------------------------------
struct Filtered {
  std::string data;
  std::string control;
};

// Each call starts a fresh filter, so no option or half-read command leaks from one case into the
// next. Receive appends to both strings, which is why the result covers all the reads together.
Filtered Feed(const std::vector<std::string>& reads) {
  TelnetFilter filter;
  Filtered out;
  for (const auto& chunk : reads)
    filter.Receive(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size(), out.data, out.control);
  return out;
}

using TelnetFilterTest = CleanStateTest;

// Literals are broken after a hex escape, as in "\xFF" "B", because B is a hex digit and would be
// taken into the escape. Those holding a NUL need the s suffix, or the string would end there. In
// the three-way subnegotiation the second read ends on FF and the F0 that closes it opens the
// third, so both the open subnegotiation and the pending FF must survive.
TEST_F(TelnetFilterTest, InputLosesCommandsAndKeepsData) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::string data;
    std::string control;
  } cases[] = {
      {"escaped FF", {"A\xFF\xFF" "B"}, "A\xFF" "B", ""},
      {"escaped FF split", {"A\xFF", "\xFF" "B"}, "A\xFF" "B", ""},
      {"interrupt process", {"A\xFF\xF4" "B"}, "AB", ""},
      {"command split", {"A\xFF", "\xF4" "B"}, "AB", ""},
      {"break", {"\xFF\xF3" "x"}, "x", ""},
      {"no operation and go-ahead", {"\xFF\xF1" "a\xFF\xF9" "b"}, "ab", ""},
      {"subnegotiation split three ways", {"q\xFF\xFA\x18", "\x00VT100\xFF"s, "\xF0" "z"}, "qz", ""},
      {"all other bytes pass", {"\x00\x01\x1B[0m\x80\xB0\xFE"s}, "\x00\x01\x1B[0m\x80\xB0\xFE"s, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Filtered out = Feed(c.reads);
    EXPECT_EQ(out.data, c.data);
    EXPECT_EQ(out.control, c.control);
  }
}

// A WILL (FB) is answered with DO (FD) or DONT (FE), a DO (FD) with WILL (FB) or WONT (FC), and
// the option byte is repeated: FF FB 1F gives FF FE 1F. Echo depends on direction, accepted when
// the peer asks us to do it and refused when the peer offers.
TEST_F(TelnetFilterTest, RefusesOptionsItDoesNotSupportAndAcceptsItsOwn) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::string control;
  } cases[] = {
      {"will window size", {"\xFF\xFB\x1F"}, "\xFF\xFE\x1F"},           // DONT NAWS
      {"do terminal type", {"\xFF\xFD\x18"}, "\xFF\xFC\x18"},           // WONT TTYPE
      {"will split", {"\xFF", "\xFB", "\x27"}, "\xFF\xFE\x27"},          // DONT NEW-ENVIRON
      {"do linemode", {"\xFF\xFD\x22"}, "\xFF\xFC\x22"},                // WONT LINEMODE
      {"will binary", {"\xFF\xFB\x00"s}, "\xFF\xFD\x00"s},              // DO BINARY
      {"do binary", {"\xFF\xFD\x00"s}, "\xFF\xFB\x00"s},                // WILL BINARY
      {"do echo", {"\xFF\xFD\x01"}, "\xFF\xFB\x01"},                    // WILL ECHO
      {"will echo", {"\xFF\xFB\x01"}, "\xFF\xFE\x01"},                  // DONT ECHO: we echo
      {"do suppress go-ahead", {"\xFF\xFD\x03"}, "\xFF\xFB\x03"},       // WILL SGA
      {"wont is only acknowledged", {"\xFF\xFC\x1F"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Filtered out = Feed(c.reads);
    EXPECT_EQ(out.data, "");
    EXPECT_EQ(out.control, c.control);
  }
}

// One NUL or LF directly after a CR is swallowed, so CR LF LF leaves CR LF. In CR CR LF the second
// CR passes and starts a pair of its own. A command between CR and LF does not break the pair,
// even across reads.
TEST_F(TelnetFilterTest, CrNulAndCrLfArriveAsCr) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::string data;
  } cases[] = {
      {"CR NUL", {"a\r\0b"s}, "a\rb"},
      {"CR LF", {"a\r\nb"}, "a\rb"},
      {"CR split from NUL", {"a\r", "\0b"s}, "a\rb"},
      {"CR split from LF by a command", {"a\r\xFF\xF1", "\nb"}, "a\rb"},
      {"CR alone", {"a\rb"}, "a\rb"},
      {"CR CR LF", {"\r\r\n"}, "\r\r"},
      {"LF alone", {"a\nb"}, "a\nb"},
      {"NUL alone", {"a\0b"s}, "a\0b"s},
      {"CR LF LF", {"\r\n\n"}, "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Feed(c.reads).data, c.data);
  }
}

TEST_F(TelnetFilterTest, OutputDoublesFfAndNothingElse) {
  TelnetFilter filter;
  std::string all;
  // The counter is an int because an eight-bit one would wrap to 0 and never reach 256.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string out;
  filter.Send(reinterpret_cast<const std::uint8_t*>(all.data()), all.size(), out);
  // FF is the last of the 256 values, so its doubling shows up as one extra FF at the end, 257
  // bytes in all.
  EXPECT_EQ(out, all + "\xFF");
  std::string one_by_one;
  for (char c : all) filter.Send(static_cast<std::uint8_t>(c), one_by_one);
  EXPECT_EQ(one_by_one, out);
}

TEST_F(TelnetFilterTest, ListeningSideAsksForBinaryEchoAndSuppressGoAhead) {
  TelnetFilter filter;
  std::string control;
  filter.AskOptions(control);
  EXPECT_EQ(control, "\xFF\xFB\x00\xFF\xFD\x00\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03"s);
  // The caller's agreement needs no answer (RFC 1143: no loops).
  std::string data, answers;
  // Answers in the order of the five requests: DO BINARY for WILL BINARY, WILL BINARY for DO
  // BINARY, and so on. They must go to the filter that asked, since a fresh one replies to DO ECHO
  // with WILL ECHO.
  const std::string agree = "\xFF\xFD\x00\xFF\xFB\x00\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x03"s;
  filter.Receive(reinterpret_cast<const std::uint8_t*>(agree.data()), agree.size(), data, answers);
  EXPECT_EQ(answers, "");
  EXPECT_EQ(data, "");
  std::string brk;
  filter.SendBreak(brk);
  EXPECT_EQ(brk, "\xFF\xF3");
}

}  // namespace
