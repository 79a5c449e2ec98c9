/*
 * Checks how the door recognises its board, reads DORINFO?.DEF and settles the node number.
 * Environment variables, files and session flags decide which file is read, and ReadDorInfo puts
 * the result into the shared Session(). Fields already filled from CONFIG.RA or EXITINFO.BBS are
 * kept, as ConfigLoaded and ExitInfoLoaded tell it; several tests set these flags by hand in place
 * of the readers. Loops over cases reset the session before each read, so no value is carried over
 * from the case before.
 */
#include "doorkit/session/dorinfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/board_fixture.h"
#include "doorkit/session/bbs_detect.h"
#include "doorkit/session/exitinfo_file.h"
#include "doorkit/session/session.h"
#include "platform/cp437.h"

namespace {

using namespace board_test;

// Twelve lines as a BBS writes them, CR LF after each.
std::string DorInfo(std::vector<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> Caller() {
  // An entry's index is its line number less one: the port is at 3, the speed at 4, the chat line
  // at 5 and the terminal at 9. The sysop's and the caller's names each take two lines, which the
  // reader joins.
  return {"The Lantern Room", "  Ida ", " Marsh", "COM2", "14400 BAUD,N,8,1", "0",
          "Ola",              "Nordmann", "Bergen, Norway", "1", "50", "42"};
}

class DorInfoTest : public BoardTest {};

// ---- Detection -------------------------------------------------------------------------

TEST_F(DorInfoTest, RemoteAccessByItsConfigHereOrInRasDirectoryElseDornode) {
  MakeDir("ra");
  MakeFile("ra/CONFIG.RA");
  SetEnv("RA", DosDir("ra"));
  EXPECT_TRUE(RunAsProgram(DetectBbs).returned);
  EXPECT_TRUE(Session().BbsIsRa);

  ::unsetenv("RA");
  // RA is unset by now, so only this file, found in spite of its small letters, can mark the board
  // as RemoteAccess.
  MakeFile("config.ra");
  // Put back by hand, so that a true value below can come only from the new detection.
  Session().BbsIsRa = false;
  DetectBbs();
  EXPECT_TRUE(Session().BbsIsRa);

  // Has to go before DORNODE is tried. The flag is still true here, so detection must also be able
  // to clear it.
  std::filesystem::remove(Path("config.ra"));
  SetEnv("DORNODE", "2");
  DetectBbs();
  EXPECT_FALSE(Session().BbsIsRa);
  EXPECT_TRUE(Output().empty());
}

TEST_F(DorInfoTest, NoBbsEndsTheProgram) {
  // The board directory has no drop file and the test sets no variable, so detection finds nothing
  // and halts with exit code 0, not with a run-time error.
  const Outcome end = RunAsProgram(DetectBbs);
  EXPECT_FALSE(end.returned);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_FALSE(end.run_error);
  EXPECT_EQ(Output(), CP437("■ NO BBS SYSTEM DETECTED. Halting!").str() + "\r\n\a\a\a");
}

// ---- Node number -----------------------------------------------------------------------

TEST_F(DorInfoTest, NodeFromTheFileNameAndDornode) {
  // DORNODE wins over the digit in the file name, with blanks around it dropped. A value out of
  // range gives node 1 and does not fall back to the name: DORINFO3.DEF with DORNODE 12 gives 1,
  // not 3. A name with 0, a letter or nothing in the digit's place gives 1 as well.
  struct Case {
    const char* file;
    const char* dornode;  // nullptr: not set
    int node;
  };
  const Case cases[] = {
      {"DORINFO3.DEF", nullptr, 3}, {"DORINFO3.DEF", "5", 5}, {"DORINFO3.DEF", "12", 1},
      {"DORINFO3.DEF", "0", 1},     {"DORINFO0.DEF", nullptr, 1}, {"DORINFOX.DEF", nullptr, 1},
      {"DORINFO.DEF", nullptr, 1},  {"D.DEF", nullptr, 1},  {"DORINFO9.DEF", " 7 ", 7},
  };
  MakeDir("bbs");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " DORNODE=" + (c.dornode ? c.dornode : "-"));
    MakeFile(std::string("bbs/") + c.file, DorInfo(Caller()));
    // The blanks at both ends have to be dropped before the path can be opened.
    SetEnv("DORINFO", "  " + DosDir("bbs") + c.file + " ");
    // The environment outlives a row, so a row without DORNODE must remove the value left by the
    // one before.
    if (c.dornode) {
      SetEnv("DORNODE", c.dornode);
    } else {
      ::unsetenv("DORNODE");
    }
    ResetDoorSession();
    ASSERT_TRUE(RunAsProgram(ReadDorInfo).returned) << Output();
    EXPECT_EQ(Session().LineNumber, c.node);
    EXPECT_EQ(Session().ExitInfoRecord.UserName(), "Ola Nordmann");
  }
}

// DORINFO names a host path: however deep the board keeps its drop files, it is read whole.
TEST_F(DorInfoTest, ALongDorinfoPathIsReadWhole) {
  const std::string deep = "nodes/" + std::string(120, 'n');
  MakeDir(deep);
  MakeFile(deep + "/DORINFO4.DEF", DorInfo(Caller()));
  // The digit stands at the very end of the path, so a path cut short would lose both the file and
  // node 4.
  SetEnv("DORINFO", DosDir(deep) + "DORINFO4.DEF");
  ::unsetenv("DORNODE");
  ASSERT_TRUE(RunAsProgram(ReadDorInfo).returned) << Output();
  EXPECT_EQ(Session().LineNumber, 4);
  EXPECT_EQ(Session().ExitInfoRecord.UserName(), "Ola Nordmann");
}

// With CONFIG.RA read the DORINFO variables are not looked at: the node comes from the
// who-is-on file alone.
TEST_F(DorInfoTest, WithConfigReadOnlyUserOnChangesTheNode) {
  MakeDir("bbs");
  MakeFile("bbs/DORINFO3.DEF", DorInfo(Caller()));
  // With the configuration read, this is the file that is opened. DORINFO and DORNODE would give
  // node 3 or 5, so a node of 1 shows that neither was used.
  MakeFile("bbs/DORINFO1.DEF", DorInfo(Caller()));
  SetEnv("DORINFO", DosDir("bbs") + "DORINFO3.DEF");
  SetEnv("DORNODE", "5");
  DoorSession& s = Session();
  s.BbsDir = Text(DosDir("bbs"));
  s.ConfigLoaded = true;
  s.ExitInfoLoaded = true;
  s.ExitInfoRecord.SetUserName("Ola Nordmann");
  ReadDorInfo();
  EXPECT_EQ(s.LineNumber, 1);
  EXPECT_EQ(s.ComPort, 2);

  // The name must equal the one in ExitInfoRecord; the second read then moves the node from 1 to
  // 4.
  MakeFile("bbs/USERON.BBS", UserOnRecord("Ola Nordmann", 4));
  ReadDorInfo();
  EXPECT_EQ(s.LineNumber, 4);
}

TEST_F(DorInfoTest, UserOnTakesTheLastExactMatch) {
  MakeDir("bbs");
  Session().BbsDir = Text(DosDir("bbs"));
  Session().ExitInfoRecord.SetUserName("Ola Nordmann");
  std::string oversized_name = UserOnRecord("", 9);
  oversized_name[0] = static_cast<char>(200);  // a length beyond the field matches nothing
  // Nodes 2 and 3 match, and the later record wins. The near misses differ in letter case (6), a
  // missing last letter (7) and a trailing blank (8). The bytes after the last record must change
  // nothing.
  MakeFile("bbs/USERON.BBS", UserOnRecord("Ola Nordmann", 2) + UserOnRecord("ola nordmann", 6) +
                                 UserOnRecord("Ola Nordman", 7) + UserOnRecord("Ola Nordmann ", 8) +
                                 oversized_name + UserOnRecord("Ola Nordmann", 3) +
                                 UserOnRecord("Someone Else", 5) + std::string(100, 'x'));
  LineFromUserOn();
  EXPECT_EQ(Session().LineNumber, 3);

  // The BBS holds its who-is-on file open while the door reads it.
  int bbs_handle = -1;
  // This handle denies writing to others, so LineFromUserOn has to get by with read access.
  ASSERT_EQ(DosOpen(DosDir("bbs") + "USERON.BBS", kOpenReadWrite | kShareDenyWrite, bbs_handle), 0);
  // Set away from 3, so that the value below must come from reading the file again.
  Session().LineNumber = 1;
  LineFromUserOn();
  EXPECT_EQ(Session().LineNumber, 3);
  DosClose(bbs_handle);
  // FileMode is global: a value left changed by the lookup would reach later file opens.
  EXPECT_EQ(FileMode, 2);
}

// ---- The caller's lines ----------------------------------------------------------------

TEST_F(DorInfoTest, UnderAnotherBbsTheFileGivesTheCaller) {
  std::vector<std::string> lines = Caller();
  lines[2] = std::string(60, 'S');  // the joined name keeps its first 35 characters
  MakeFile("DORINFO1.DEF", DorInfo(lines));
  ReadDorInfo();
  const DoorSession& s = Session();
  const ExitInfoImage& rec = s.ExitInfoRecord;
  EXPECT_EQ(s.BbsConfigRecord.BbsName(), "The Lantern Room");
  // Leading blanks go before the cut, while the blank after Ida stays and the join adds another: 3
  // letters, 2 blanks and 30 S make 35. Cutting first would leave only 28 S.
  EXPECT_EQ(s.BbsConfigRecord.SysopName(), "Ida  " + std::string(30, 'S'));
  EXPECT_EQ(s.ComPort, 2);
  EXPECT_EQ(rec.BaudRate(), 14400);
  EXPECT_FALSE(rec.WantsChat());
  EXPECT_EQ(rec.UserName(), "Ola Nordmann");
  EXPECT_EQ(rec.UserLocation(), "Bergen, Norway");
  EXPECT_EQ(rec.Security(), 50);
  EXPECT_EQ(rec.TimeLeft(), 42);
  EXPECT_EQ(rec.UserAttr(), kUserAttrAnsi | 0x06);
  EXPECT_EQ(rec.UserAttr2(), 0x01);
  // The file has no line for the screen length, language or date format, so the reader fills in
  // fixed values.
  EXPECT_EQ(rec.ScreenLength(), 23);
  EXPECT_EQ(rec.LanguageNo(), 1);
  EXPECT_EQ(rec.DateFormat(), 1);
  EXPECT_TRUE(s.AnsiOn);
  EXPECT_FALSE(s.AvatarOn);
  EXPECT_EQ(s.LineNumber, 1);
}

// A board marked by DORNODE alone leaves its node's DORINFO<node>.DEF beside the door and no
// EXITINFO.BBS; with neither here the old message stands.
TEST_F(DorInfoTest, DornodeAloneFindsItsNodesFileHere) {
  SetEnv("DORNODE", "3");
  MakeFile("DORINFO3.DEF", DorInfo(Caller()));
  ASSERT_TRUE(RunAsProgram(DetectBbs).returned);
  // There is no EXITINFO.BBS, but the node's DORINFO3.DEF is enough for ReadExitInfo to return
  // without a message.
  ASSERT_TRUE(RunAsProgram(ReadExitInfo).returned) << Output();
  EXPECT_FALSE(Session().ExitInfoLoaded);
  ASSERT_TRUE(RunAsProgram(ReadDorInfo).returned) << Output();
  EXPECT_EQ(Session().ExitInfoRecord.UserName(), "Ola Nordmann");
  EXPECT_EQ(Session().LineNumber, 3);
  EXPECT_EQ(Output(), "");

  std::filesystem::remove(Path("DORINFO3.DEF"));
  // DORNODE is still 3 and only the file is gone, so its absence alone turns the quiet return into
  // a halt.
  const Outcome end = RunAsProgram(ReadExitInfo);
  EXPECT_FALSE(end.returned);
  EXPECT_EQ(Output(), CP437("■ Error opening EXITINFO.BBS!\r\n").str());
}

TEST_F(DorInfoTest, SpeedLine) {
  // The number counts only if it starts the line and a blank follows, so a bare 2400 gives 0. The
  // record keeps 16 bits without a sign: 38400 fits, while 70000 comes out as 4464.
  const std::pair<const char*, int> cases[] = {
      {"2400 BAUD,N,8,1", 2400}, {"0 BAUD,N,8,1", 0}, {"2400", 0},       {"fast 2400", 0},
      {"38400 BAUD", 38400},     {"70000 BAUD", 70000 - 65536}, {"", 0},
  };
  for (const auto& [line, speed] : cases) {
    std::vector<std::string> lines = Caller();
    lines[4] = line;
    MakeFile("DORINFO1.DEF", DorInfo(lines));
    ResetDoorSession();
    ReadDorInfo();
    EXPECT_EQ(Session().ExitInfoRecord.BaudRate(), speed) << line;
  }
}

TEST_F(DorInfoTest, TerminalAndChatLines) {
  // Terminal 3 means ANSI and Avatar together, unlike emulation 3 in DOOR32.SYS, and an empty line
  // gives neither. Chat is wanted only when the line is exactly 1; it is not trimmed, so a blank
  // on either side makes it false.
  struct Case {
    const char* terminal;
    const char* chat;
    bool ansi, avatar, wants_chat;
  };
  const Case cases[] = {
      {"0", "1", false, false, true}, {"1", "Y", true, false, false},
      {"2", " 1", false, true, false}, {"3", "1 ", true, true, false},
      {"", "", false, false, false},  {"31", "0", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("terminal '") + c.terminal + "' chat '" + c.chat + "'");
    std::vector<std::string> lines = Caller();
    lines[9] = c.terminal;
    lines[5] = c.chat;
    MakeFile("DORINFO1.DEF", DorInfo(lines));
    ResetDoorSession();
    ReadDorInfo();
    const DoorSession& s = Session();
    EXPECT_EQ(s.AnsiOn, c.ansi);
    EXPECT_EQ(s.AvatarOn, c.avatar);
    // The terminal is kept twice, as session flags and as attribute bits in the record, and the
    // two must agree.
    EXPECT_EQ((s.ExitInfoRecord.UserAttr() & kUserAttrAnsi) != 0, c.ansi);
    EXPECT_EQ((s.ExitInfoRecord.UserAttr2() & kUserAttr2Avatar) != 0, c.avatar);
    EXPECT_EQ(s.ExitInfoRecord.WantsChat(), c.wants_chat);
  }
}

TEST_F(DorInfoTest, MissingLinesReadAsEmpty) {
  MakeFile("DORINFO1.DEF", "Board\r\nIda\r\nMarsh\r\nCOM1\r\n9600 BAUD\r\n0\r\nOla");
  ReadDorInfo();
  const ExitInfoImage& rec = Session().ExitInfoRecord;
  EXPECT_EQ(rec.UserName(), "Ola");
  EXPECT_EQ(rec.BaudRate(), 9600);
  EXPECT_EQ(rec.TimeLeft(), 0);
  EXPECT_EQ(rec.Security(), 0);
  EXPECT_EQ(Session().ComPort, 1);
}

// Under RemoteAccess the caller comes from EXITINFO.BBS and the board from CONFIG.RA: the
// file gives only the port.
TEST_F(DorInfoTest, LoadedRecordsKeepTheirFields) {
  MakeFile("DORINFO1.DEF", DorInfo(Caller()));
  DoorSession& s = Session();
  s.ExitInfoLoaded = true;
  s.ExitInfoRecord.SetUserName("Ada Lovelace");
  s.ExitInfoRecord.SetBaudRate(2400);
  ReadDorInfo();
  EXPECT_EQ(s.ExitInfoRecord.UserName(), "Ada Lovelace");
  EXPECT_EQ(s.ExitInfoRecord.BaudRate(), 2400);
  // Stays 0 and does not become 23, since the fixed values too are held back once EXITINFO.BBS has
  // been read.
  EXPECT_EQ(s.ExitInfoRecord.ScreenLength(), 0);
  EXPECT_EQ(s.BbsConfigRecord.BbsName(), "The Lantern Room");  // CONFIG.RA was not read
  EXPECT_EQ(s.ComPort, 2);

  ResetDoorSession();
  // The reset clears both flags, and s goes on referring to the session. Now the board's fields
  // are kept and the caller comes from the file, the reverse of the first half.
  s.ConfigLoaded = true;
  s.BbsConfigRecord.SetBbsName("Config Board");
  ReadDorInfo();
  EXPECT_EQ(s.BbsConfigRecord.BbsName(), "Config Board");
  EXPECT_EQ(s.ExitInfoRecord.UserName(), "Ola Nordmann");
}

TEST_F(DorInfoTest, MultiLineReadsTheNodesOwnFile) {
  MakeDir("bbs");
  MakeFile("bbs/DORINFO1.DEF", DorInfo(Caller()));
  std::vector<std::string> node = Caller();
  node[3] = "COM3";
  // Same name as the file in bbs but with another port, so the port tells which of the two was
  // read.
  MakeFile("DORINFO1.DEF", DorInfo(node));
  DoorSession& s = Session();
  s.BbsDir = Text(DosDir("bbs"));
  s.ConfigLoaded = true;
  ReadDorInfo();
  EXPECT_EQ(s.ComPort, 2);
  // The multi-line setting alone moves the read from BbsDir to the current directory, and the port
  // from 2 to 3.
  s.BbsConfigRecord.SetMultiLine(true);
  ReadDorInfo();
  EXPECT_EQ(s.ComPort, 3);
}

TEST_F(DorInfoTest, PortLine) {
  // A digit right after COM gives the port, and a colon behind it is ignored; a missing digit or a
  // letter gives 0.
  const std::pair<const char*, int> cases[] = {
      {"COM1", 1}, {"COM4", 4}, {"COM0", 0}, {"COM", 0}, {"", 0}, {"COMX", 0}, {"COM2:", 2},
  };
  for (const auto& [line, port] : cases) {
    std::vector<std::string> lines = Caller();
    lines[3] = line;
    MakeFile("DORINFO1.DEF", DorInfo(lines));
    ResetDoorSession();
    ReadDorInfo();
    EXPECT_EQ(Session().ComPort, port) << line;
  }
}

TEST_F(DorInfoTest, AMissingFileEndsTheProgramUnlessExitInfoWasRead) {
  const Outcome end = RunAsProgram(ReadDorInfo);
  EXPECT_FALSE(end.returned);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_FALSE(end.run_error);
  EXPECT_EQ(Output(), CP437("■ Error opening DORINFO?.DEF!").str() + "\r\n" +
                          CP437("■ Tuvo requires either EXITINFO.BBS (RA) or DORINFO?.DEF!").str() +
                          "\r\n\a\a\a");

  Output().clear();
  MakeFile("USERON.BBS", UserOnRecord("Ada Lovelace", 6));
  // With the caller already known the missing file is no error: the port stays 0, and the node
  // still comes from USERON.BBS.
  Session().ExitInfoLoaded = true;
  Session().ExitInfoRecord.SetUserName("Ada Lovelace");
  EXPECT_TRUE(RunAsProgram(ReadDorInfo).returned);
  EXPECT_TRUE(Output().empty());
  EXPECT_EQ(Session().ComPort, 0);
  EXPECT_EQ(Session().LineNumber, 6);
}

TEST_F(DorInfoTest, AReadErrorIsARunTimeError) {
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP();
  // On Linux this file opens, but reading it from the start fails because nothing is mapped at
  // address 0. The error thus comes from the read and not from the open, which would give the
  // ordinary message and exit code 0.
  std::filesystem::create_symlink("/proc/self/mem", Path("DORINFO1.DEF"));
  const Outcome end = RunAsProgram(ReadDorInfo);
  EXPECT_FALSE(end.returned);
  EXPECT_TRUE(end.run_error);
  EXPECT_EQ(end.exit_code, kErrDiskRead);
}

}  // namespace
