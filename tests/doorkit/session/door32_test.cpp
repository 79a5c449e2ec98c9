/*
 * Checks how a DOOR32.SYS drop file becomes a caller. The parse tests hand ParseDoor32 text built
 * by Telnet and Lines and look at the caller or at the problem text. The board tests write real
 * files and run the finding and reading functions, which pass their results on through the shared
 * Session(). ReadDoor32 takes its file name from there, so DetectBbs runs first or the test sets
 * Door32File itself. Calls that may halt go through RunAsProgram, whose Outcome tells a return
 * from an exit.
 */
#include "doorkit/session/door32.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/board_fixture.h"
#include "doorkit/session/bbs_detect.h"
#include "doorkit/session/exitinfo_file.h"
#include "doorkit/session/session.h"
#include "platform/cp437.h"
#include "platform/serial.h"
#include "platform/serial/serial_line.h"
#include "testing/clean_state_test.h"

namespace {

using namespace board_test;

// Puts the line end after the last line too, so a file that stops without one has to be written
// out by hand.
std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// An entry's index is its line number less one: the comm type is at 0, the real name at 5, the
// minutes at 8, the emulation at 9 and the node at 10.
std::vector<std::string> Telnet(int handle = 5) {
  return {"2", std::to_string(handle), "38400", "Synchronet 3.20", "17", "Anna Berg", "NightOwl", "50", "45", "1", "12"};
}

// ---- The file's fields ------------------------------------------------------------------

using Door32ParseTest = CleanStateTest;

TEST_F(Door32ParseTest, FieldsWithEitherLineEndAndMissingOrBlankLines) {
  for (const std::string end : {"\r\n", "\n"}) {
    const Door32Result r = ParseDoor32(Lines(Telnet(), end));
    // ASSERT leaves the test here, because the checks below dereference a caller that is not there
    // when parsing fails.
    ASSERT_TRUE(r.caller) << r.problem;
    EXPECT_EQ(r.caller->comm, Door32Comm::kTelnet);
    EXPECT_EQ(r.caller->handle, 5);
    EXPECT_EQ(r.caller->speed, 38400u);
    EXPECT_EQ(r.caller->real_name, "Anna Berg");
    EXPECT_EQ(r.caller->handle_name, "NightOwl");
    EXPECT_EQ(r.caller->security, 50);
    EXPECT_EQ(r.caller->time_left, 45);
    EXPECT_TRUE(r.caller->ansi);
    EXPECT_EQ(r.caller->node, 12);  // nodes of 10 and more are kept
  }
  // Nine lines, no line end after the last, blank speed and real name.
  const Door32Result r = ParseDoor32("0\r\n0\r\n\r\nMystic\r\n1\r\n \r\nSysop\r\n255\r\n60");
  ASSERT_TRUE(r.caller) << r.problem;
  EXPECT_EQ(r.caller->comm, Door32Comm::kLocal);
  EXPECT_EQ(r.caller->speed, 0u);
  EXPECT_EQ(r.caller->real_name, "");
  EXPECT_EQ(r.caller->handle_name, "Sysop");
  EXPECT_TRUE(r.caller->ansi);
  EXPECT_EQ(r.caller->node, 1);
}

TEST_F(Door32ParseTest, EmulationTimeNodeAndNamesAreHeldInRange) {
  // Each row replaces one line of Telnet() and states all five results, so it also shows that the
  // other fields stay as they were: 45 minutes, node 12 and the 9 characters of Anna Berg.
  struct Case {
    std::size_t line;  // 1-based
    std::string value;
    // Emulation 2 gives Avatar without ANSI, 0 gives neither, and 3 and 4 count as plain ANSI.
    bool ansi, avatar;
    // Minutes below zero and text that is no number become 0, while 100000 is held at
    // kDoor32MaxMinutes.
    std::uint16_t time_left;
    // A node out of range falls back to 1 and is not clipped: 300 gives 1, not 255.
    std::uint8_t node;
    std::size_t name_size;
  } cases[] = {
      {10, "0", false, false, 45, 12, 9},    {10, "2", false, true, 45, 12, 9},
      {10, "3", true, false, 45, 12, 9},     {10, "4", true, false, 45, 12, 9},
      {9, "-5", true, false, 0, 12, 9},      {9, "100000", true, false, kDoor32MaxMinutes, 12, 9},
      {9, "lots", true, false, 0, 12, 9},    {11, "0", true, false, 45, 1, 9},
      {11, "300", true, false, 45, 1, 9},    {6, std::string(500, 'x'), true, false, 45, 12, 35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.value.substr(0, 10));
    std::vector<std::string> lines = Telnet();
    lines[c.line - 1] = c.value;
    const Door32Result r = ParseDoor32(Lines(lines));
    ASSERT_TRUE(r.caller) << r.problem;
    EXPECT_EQ(r.caller->ansi, c.ansi);
    EXPECT_EQ(r.caller->avatar, c.avatar);
    EXPECT_EQ(r.caller->time_left, c.time_left);
    EXPECT_EQ(r.caller->node, c.node);
    EXPECT_EQ(r.caller->real_name.size(), c.name_size);
  }
}

TEST_F(Door32ParseTest, FilesThatNameNoUsableCallerSaySo) {
  std::string garbage;
  for (int i = 0; i < 512; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
  std::vector<std::string> seven = Telnet();
  seven[0] = "7";
  std::vector<std::string> nameless = Telnet();
  // Both names are blanked, since a blank real name alone is accepted.
  nameless[5] = nameless[6] = "";
  // A byte order mark does not count as text: followed by a bare line end it makes an empty file,
  // just as lines of blanks do.
  const struct {
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"", "DOOR32.SYS is empty!"},
      {"\r\n\r\n  \r\n", "DOOR32.SYS is empty!"},
      {"2\r\n", "DOOR32.SYS names no caller (lines 6 and 7)!"},
      {"\xEF\xBB\xBF\r\n", "DOOR32.SYS is empty!"},
      {Lines(seven), "Unknown comm type in DOOR32.SYS (line 1: 0 local, 1 serial, 2 telnet)!"},
      {Lines(nameless), "DOOR32.SYS names no caller (lines 6 and 7)!"},
      {garbage, "Unknown comm type in DOOR32.SYS (line 1: 0 local, 1 serial, 2 telnet)!"},
  };
  for (const auto& c : cases) {
    const Door32Result r = ParseDoor32(c.bytes);
    EXPECT_FALSE(r.caller);
    EXPECT_EQ(r.problem, c.problem);
  }
}

// ---- On a board -------------------------------------------------------------------------

class Door32Test : public BoardTest {
 protected:
  // The serial line is reset before the base fixture goes, so a line set up by ReadDoor32 does not
  // reach the next test.
  void TearDown() override {
    ResetSerial();
    BoardTest::TearDown();
  }
};

TEST_F(Door32Test, TakenOnlyWhereNeitherConfigRaNorDornodeIsFound) {
  MakeFile("door32.sys", Lines(Telnet()));
  ASSERT_TRUE(RunAsProgram(DetectBbs).returned);
  EXPECT_FALSE(Session().BbsIsRa);
  EXPECT_EQ(Session().Door32File, "door32.sys");  // as the board wrote it

  SetEnv("DORNODE", "2");
  // Detection runs again on the same session, so the name stored by the first run has to be
  // cleared. The same happens below for CONFIG.RA, with DORNODE unset first so that it cannot be
  // the cause.
  DetectBbs();
  EXPECT_EQ(Session().Door32File, "");
  ::unsetenv("DORNODE");

  MakeFile("CONFIG.RA");
  DetectBbs();
  EXPECT_TRUE(Session().BbsIsRa);
  EXPECT_EQ(Session().Door32File, "");
}

TEST_F(Door32Test, TheFileDoor32NamesElseNone) {
  MakeDir("node3");
  MakeFile("node3/drop.sys", Lines(Telnet()));
  SetEnv("DOOR32", Path("node3/drop.sys"));
  // The variable may name a file that is not called DOOR32.SYS at all.
  EXPECT_EQ(FindDoor32File().path, Path("node3/drop.sys"));
  // A file the board named but did not leave is this board's, and its absence is said.
  SetEnv("DOOR32", Path("node3/missing.sys"));
  EXPECT_TRUE(FindDoor32File().named_missing);
  // A named file still marks a board when it is missing, so detection returns, and it is
  // ReadDoor32 that ends the program.
  ASSERT_TRUE(RunAsProgram(DetectBbs).returned);
  const Outcome end = RunAsProgram(ReadDoor32);
  EXPECT_FALSE(end.returned);
  EXPECT_EQ(end.exit_code, 0);
  // The output holds code page 437 bytes, so the expected text is converted before the two are
  // compared.
  EXPECT_EQ(Output(), CP437("■ Error opening DOOR32.SYS!\r\n"
                            "■ Tuvo requires either EXITINFO.BBS (RA), DORINFO?.DEF or DOOR32.SYS!\r\n\a\a\a")
                          .str());
}

TEST_F(Door32Test, OfSeveralSpellingsTheNewestIsTakenAndSaid) {
  // These are three files only where the file system tells upper from lower case.
  MakeFile("Door32.Sys", Lines(Telnet()));
  MakeFile("door32.sys", Lines(Telnet()));
  MakeFile("DOOR32.SYS", Lines(Telnet()));
  // Fixed times keep the order independent of how fast the files were written. A failed ASSERT
  // leaves only the lambda, so the test would run on with that failure recorded.
  const auto at = [this](const std::string& name, std::time_t when) {
    const timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimes(Path(name).c_str(), times), 0);
  };
  at("Door32.Sys", 1'700'000'000);
  // The newest is the second file written, so neither the first nor the last one made can win by
  // its place.
  at("door32.sys", 1'700'000'100);
  at("DOOR32.SYS", 1'700'000'050);
  const FoundDropFile found = FindDoor32File();
  EXPECT_EQ(found.path, "door32.sys");
  EXPECT_EQ(found.note, "3 files named DOOR32.SYS: took door32.sys, the newest");
}

TEST_F(Door32Test, TheCallersRecordWithoutExitInfo) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  // The file carries the number of a socket this process really has open, because ReadDoor32
  // refuses other handles.
  MakeFile("DOOR32.SYS", Lines(Telnet(pair[0])));
  MakeFile("EXITINFO.BBS", "must not be read");
  Session().Door32File = "DOOR32.SYS";
  // With Door32File set, ReadExitInfo returns without loading EXITINFO.BBS; the record is then
  // filled by ReadDoor32 while ExitInfoLoaded stays false.
  ASSERT_TRUE(RunAsProgram(ReadExitInfo).returned);
  EXPECT_FALSE(Session().ExitInfoLoaded);
  ASSERT_TRUE(RunAsProgram(ReadDoor32).returned) << Output();
  const ExitInfoImage& rec = Session().ExitInfoRecord;
  EXPECT_EQ(rec.UserName(), "Anna Berg");
  EXPECT_EQ(rec.UserHandle(), "NightOwl");
  EXPECT_EQ(rec.BaudRate(), 38400);
  EXPECT_EQ(rec.TimeLeft(), 45);
  EXPECT_EQ(rec.Security(), 50);
  EXPECT_EQ(Session().LineNumber, 12);
  EXPECT_TRUE(Session().AnsiOn);
  EXPECT_EQ(Session().ComPort, 1);
  ::close(pair[0]);
  ::close(pair[1]);
}

TEST_F(Door32Test, AHandleThatIsNoSocketOrTerminalIsRefusedByNumber) {
  const int file = ::open(Path("plain").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  SetStdioFds(file, file);  // standard input and output that are no line either
  for (const int handle : {file, 999}) {
    SCOPED_TRACE(handle);
    // Output gathers over both passes, so without this the second comparison would also see the
    // first message.
    Output().clear();
    MakeFile("DOOR32.SYS", Lines(Telnet(handle)));
    Session().Door32File = "DOOR32.SYS";
    const Outcome end = RunAsProgram(ReadDoor32);
    EXPECT_FALSE(end.returned);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_FALSE(end.run_error);
    EXPECT_EQ(Output(), CP437("■ DOOR32.SYS handle ").str() + std::to_string(handle) +
                            " is not a socket or a terminal!\r\n\a\a\a");
  }
  // With TUVO_FOSSIL naming the line the handle is not the door's business.
  SetEnv("TUVO_FOSSIL", "stdio");
  // The file still names 999 from the last pass, so returning shows that the handle is not checked
  // here.
  EXPECT_TRUE(RunAsProgram(ReadDoor32).returned);
  ::close(file);
}

TEST_F(Door32Test, AnUnusableFileEndsTheProgramWithItsMessage) {
  const int file = ::open(Path("plain").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  SetStdioFds(file, file);
  // A handle of -1 is reported as none at all, with a message of its own, and not as a number that
  // failed the socket check.
  MakeFile("DOOR32.SYS", Lines(Telnet(-1)));
  Session().Door32File = "DOOR32.SYS";
  const Outcome end = RunAsProgram(ReadDoor32);
  EXPECT_FALSE(end.returned);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(Output(), CP437("■ No comm handle in DOOR32.SYS (line 2)!").str() + "\r\n\a\a\a");
  ::close(file);
}

}  // namespace
