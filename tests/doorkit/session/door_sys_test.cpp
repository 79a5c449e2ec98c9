/*
 * Checks how a DOOR.SYS drop file becomes a caller. The parse tests alter the valid lines from
 * Caller and look at what ParseDoorSys returns, a caller or a problem text. The board tests first
 * put a plain file on standard input and output, then write drop files and run DetectBbs, which
 * leaves the chosen name in Session() for ReadExitInfo and ReadDoorSys. The results show in the
 * session's record, node and port, in the serial line and in the output.
 */
#include "doorkit/session/door_sys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/board_fixture.h"
#include "doorkit/session/bbs_config.h"
#include "doorkit/session/bbs_detect.h"
#include "doorkit/session/exitinfo_file.h"
#include "doorkit/session/session.h"
#include "platform/cp437.h"
#include "platform/serial.h"
#include "platform/serial/serial_line.h"
#include "testing/clean_state_test.h"

namespace {

using namespace board_test;

// The 52 lines as a board writes them for a caller on COM1 at 38400.
std::vector<std::string> Caller() {
  // An entry's index is its line number less one: the node is at 3, the name at 9, the minutes at
  // 18, the terminal at 19 and the alias at 35.
  return {"COM1:", "38400", "8", "3", "38400", "Y", "Y", "Y", "Y", "Anna Berg", "Bergen, NO", "555 1234", "555 4321",
          "SECRET", "50", "12", "12/31/26", "2700", "45", "GR", "24", "N", "1", "1", "01/01/99", "17", "Z", "0", "0",
          "0", "999999", "01/01/80", "/bbs/main", "/bbs/gen", "Sysop", "NightOwl", "00:00", "Y", "N", "Y", "7", "0",
          "12/31/26", "10:00", "09:00", "999", "0", "0", "0", "", "0", "0"};
}

std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

using DoorSysParseTest = CleanStateTest;

TEST_F(DoorSysParseTest, TheFieldsTheKitUsesInEitherLineEndWithOrWithoutAByteOrderMark) {
  for (const std::string head : {"", "\xEF\xBB\xBF"}) {
    for (const std::string end : {"\r\n", "\n"}) {
      const DoorSysResult r = ParseDoorSys(head + Lines(Caller(), end));
      ASSERT_TRUE(r.caller) << r.problem;
      EXPECT_EQ(r.caller->com_port, 1);
      EXPECT_EQ(r.caller->speed, 38400u);
      EXPECT_EQ(r.caller->node, 3);
      EXPECT_EQ(r.caller->name, "Anna Berg");
      EXPECT_EQ(r.caller->location, "Bergen, NO");
      EXPECT_EQ(r.caller->alias, "NightOwl");
      EXPECT_EQ(r.caller->security, 50);
      EXPECT_EQ(r.caller->time_left, 45);
      EXPECT_TRUE(r.caller->ansi);
      EXPECT_EQ(r.caller->screen_length, 24);
    }
  }
  // The older 31-line form has no alias.
  std::vector<std::string> old = Caller();
  old.resize(31);
  const DoorSysResult r = ParseDoorSys(Lines(old));
  ASSERT_TRUE(r.caller) << r.problem;
  EXPECT_EQ(r.caller->alias, "");
  EXPECT_EQ(r.caller->name, "Anna Berg");
}

TEST_F(DoorSysParseTest, FieldsAreHeldInRange) {
  // Each row replaces one line of Caller() and states all five results, so a row for one field
  // also guards the other four.
  const struct Case {
    std::size_t line;  // 1-based
    std::string value;
    // The port and the node treat large values differently: COM999: is held at 255, the most a
    // uint8_t can take, but node 300 falls back to 1. Letter case and the colon do not matter to
    // the port, and LOCAL gives 0 like COM0:.
    std::uint8_t com_port, node;
    // 100000 is a number and is held at 32767, while the long row of nines does not count as a
    // number and gives 0, like a negative value.
    std::uint16_t time_left;
    // NG and 7E turn ANSI off; GR and RIP leave it on.
    bool ansi;
    std::size_t name_size;
  } cases[] = {
      {1, "COM0:", 0, 3, 45, true, 9},         {1, "com2", 2, 3, 45, true, 9},
      {1, "LOCAL", 0, 3, 45, true, 9},         {1, "COM999:", 255, 3, 45, true, 9},
      {4, "0", 1, 1, 45, true, 9},             {4, "-3", 1, 1, 45, true, 9},
      {4, "300", 1, 1, 45, true, 9},           {19, "-5", 1, 3, 0, true, 9},
      {19, "99999999999999999999", 1, 3, 0, true, 9},  // no number at all
      {19, "100000", 1, 3, 32767, true, 9},    {20, "NG", 1, 3, 45, false, 9},
      {20, "7E", 1, 3, 45, false, 9},          {20, "RIP", 1, 3, 45, true, 9},
      {10, std::string(500, 'x'), 1, 3, 45, true, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.value.substr(0, 12));
    std::vector<std::string> lines = Caller();
    lines[c.line - 1] = c.value;
    const DoorSysResult r = ParseDoorSys(Lines(lines));
    ASSERT_TRUE(r.caller) << r.problem;
    EXPECT_EQ(r.caller->com_port, c.com_port);
    EXPECT_EQ(r.caller->node, c.node);
    EXPECT_EQ(r.caller->time_left, c.time_left);
    EXPECT_EQ(r.caller->ansi, c.ansi);
    EXPECT_EQ(r.caller->name.size(), c.name_size);
  }
}

TEST_F(DoorSysParseTest, FilesThatNameNoCallerAreRefused) {
  std::vector<std::string> nameless = Caller();
  // Name and alias both go, as either could name the caller, and a single blank counts as no name.
  nameless[9] = nameless[35] = " ";
  // The length is given because the first byte is zero: built from the pointer alone, the string
  // would end there and be empty.
  const std::string garbage("\x00\xFF\x1B[2J\x07\x01\x02", 8);
  // The garbage is refused for its missing names and not for its first line, unlike a DOOR32.SYS
  // with an unknown comm type. Ten thousand bare line ends hold no text and count as an empty
  // file.
  const struct {
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"", "DOOR.SYS is empty!"},
      {"\xEF\xBB\xBF", "DOOR.SYS is empty!"},
      {"\r\n \r\n\r\n", "DOOR.SYS is empty!"},
      {"COM1:\r\n", "DOOR.SYS names no caller (lines 10 and 36)!"},
      {Lines(nameless), "DOOR.SYS names no caller (lines 10 and 36)!"},
      {garbage, "DOOR.SYS names no caller (lines 10 and 36)!"},
      {std::string(10000, '\n'), "DOOR.SYS is empty!"},
  };
  for (const auto& c : cases) {
    const DoorSysResult r = ParseDoorSys(c.bytes);
    EXPECT_FALSE(r.caller);
    EXPECT_EQ(r.problem, c.problem);
  }
}

class DoorSysTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    plain_ = ::open(Path("plain").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    SetStdioFds(plain_, plain_);  // no line on standard input and output unless a test puts one
  }
  // The serial line is let go before the descriptor is closed and the base fixture is torn down.
  void TearDown() override {
    ResetSerial();
    ::close(plain_);
    BoardTest::TearDown();
  }
  // Stays open for the whole test, as standard input and output are set from it; -1 until SetUp
  // has opened it.
  int plain_ = -1;
};

TEST_F(DoorSysTest, TakenWhereNoOtherDropFileIsAndDoor32SysWins) {
  MakeFile("door.sys", Lines(Caller()));
  ASSERT_TRUE(RunAsProgram(DetectBbs).returned);
  EXPECT_FALSE(Session().BbsIsRa);
  EXPECT_EQ(Session().DoorSysFile, "door.sys");
  // These two lines name no caller, and still the file wins: detection goes by its presence and
  // leaves the contents to the reader.
  MakeFile("DOOR32.SYS", "2\r\n5\r\n");
  DetectBbs();
  EXPECT_EQ(Session().DoorSysFile, "");
  EXPECT_EQ(Session().Door32File, "DOOR32.SYS");
}

TEST_F(DoorSysTest, TheCallersRecordWithoutExitInfoAndTheComPort) {
  MakeFile("DOOR.SYS", Lines(Caller()));
  MakeFile("EXITINFO.BBS", "must not be read");
  ASSERT_TRUE(RunAsProgram(DetectBbs).returned);
  // Relies on the detection just before: with DOOR.SYS chosen, the EXITINFO.BBS lying beside it is
  // left alone.
  ASSERT_TRUE(RunAsProgram(ReadExitInfo).returned);
  EXPECT_FALSE(Session().ExitInfoLoaded);
  ASSERT_TRUE(RunAsProgram(ReadDoorSys).returned) << Output();
  const ExitInfoImage& rec = Session().ExitInfoRecord;
  EXPECT_EQ(rec.UserName(), "Anna Berg");
  EXPECT_EQ(rec.UserHandle(), "NightOwl");
  EXPECT_EQ(rec.UserLocation(), "Bergen, NO");
  EXPECT_EQ(rec.BaudRate(), 38400);
  EXPECT_EQ(rec.TimeLeft(), 45);
  EXPECT_EQ(rec.Security(), 50);
  EXPECT_EQ(rec.ScreenLength(), 24);
  EXPECT_EQ(Session().LineNumber, 3);
  EXPECT_EQ(Session().ComPort, 1);
  EXPECT_FALSE(SerialUsesStdio());
}

TEST_F(DoorSysTest, Com0WithTheCallerOnStandardInputAndOutputTakesThemAndSaysSo) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  // Replaces the plain file from SetUp with one end of a socket pair, which is what tells
  // ReadDoorSys that a caller is there.
  SetStdioFds(pair[1], pair[1]);
  std::vector<std::string> lines = Caller();
  lines[0] = "COM0:";
  lines[1] = "0";
  MakeFile("DOOR.SYS", Lines(lines));
  ASSERT_TRUE(RunAsProgram(DetectBbs).returned);
  SetConfigDefaults(DosDir(""));
  ASSERT_TRUE(RunAsProgram(ReadDoorSys).returned) << Output();
  EXPECT_TRUE(SerialUsesStdio());
  EXPECT_EQ(Session().ExitInfoRecord.BaudRate(), 38400);  // a remote caller
  EXPECT_NE(FileBytes("TUVO.LOG").find("DOOR.SYS says local, but standard input and output are a socket: "
                                       "the caller is there\r\n"),
            std::string::npos);
  ::close(pair[0]);
  ::close(pair[1]);
}

TEST_F(DoorSysTest, AnUnusableFileEndsTheProgramWithItsMessage) {
  MakeFile("DOOR.SYS", "COM1:\r\n38400\r\n");
  ASSERT_TRUE(RunAsProgram(DetectBbs).returned);
  // Detection accepted the two-line file, so it is the read that halts, with exit code 0 and three
  // bells after the message.
  const Outcome end = RunAsProgram(ReadDoorSys);
  EXPECT_FALSE(end.returned);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(Output(), CP437("■ DOOR.SYS names no caller (lines 10 and 36)!").str() + "\r\n\a\a\a");
}

}  // namespace
