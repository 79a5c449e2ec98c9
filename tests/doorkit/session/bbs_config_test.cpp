/*
 * Checks how the board's configuration files are found and read, and how a security level is
 * turned into a time and speed limit. The image classes keep a file's bytes as they are and reach
 * fields by offset, so the tests build files from images and compare records the same way.
 * LoadBbsConfig() reads CONFIG.RA first, because its system directory becomes BbsDir, where
 * MODEM.RA and the language files are looked for next. ApplyLimits() then works on the caller's
 * record with LIMITS.RA. Results are left in the shared Session(), and read errors end the program
 * as run-time errors.
 */
#include "doorkit/session/bbs_config.h"

#include <gtest/gtest.h>

#include <string>

#include "support/board_fixture.h"
#include "doorkit/session/language.h"
#include "doorkit/session/limits.h"
#include "doorkit/session/log_file.h"
#include "doorkit/session/raconfig.h"
#include "doorkit/session/session.h"
#include "platform/cp437.h"
#include "platform/screen.h"
#include "testing/clean_state_test.h"

namespace {

using namespace board_test;

class BbsConfigTest : public BoardTest {};

// ---- CONFIG.RA's fields at their offsets ---------------------------------------------------

using RaConfigImageTest = CleanStateTest;

TEST_F(RaConfigImageTest, FieldsSitAtTheirOffsets) {
  BbsConfigImage c;
  c.SetPageStartTimes(0, "08:00");
  c.SetPageStartTimes(6, "09:30");
  c.SetPageEndTimes(0, "22:00");
  c.SetPageEndTimes(6, "23:45");
  c.SetTextFilesDir("C:\\RA\\TXT\\");
  c.SetMsgBaseDir("C:\\RA\\MSG\\");
  c.SetSystemDir("C:\\RA\\");
  c.SetBbsName("The Lantern Room");
  c.SetSysopName("Ida Marsh");
  c.SetLogFileName("C:\\RA\\RA.LOG");
  c.SetDirectVideoOn(true);
  c.SetSnowCheckOn(true);
  c.SetStatusFg(14);
  c.SetStatusBg(1);
  c.SetWantsChatFg(12);
  c.SetWantsChatBg(4);
  c.SetMultiLine(true);
  c.SetLogStyleShort(true);
  c.SetExternalChatCmd("CHAT.EXE *P");
  c.SetActivityDir("C:\\RA\\NODES");

  const std::string bytes = ImageBytes(c);
  ASSERT_EQ(bytes.size(), 6331u);
  const auto str = [&](std::size_t at) {
    // A text field is a length byte followed by its characters. The cast keeps lengths above 127
    // from turning negative.
    return bytes.substr(at + 1, static_cast<unsigned char>(bytes[at]));
  };
  EXPECT_EQ(str(595), "08:00");
  // Seven days of six bytes each: day 6 begins at 595 + 36 = 631, and the end times follow
  // directly at 595 + 42 = 637.
  EXPECT_EQ(str(595 + 36), "09:30");
  EXPECT_EQ(str(637), "22:00");
  EXPECT_EQ(str(637 + 36), "23:45");
  EXPECT_EQ(str(812), "C:\\RA\\TXT\\");
  EXPECT_EQ(str(995), "C:\\RA\\MSG\\");
  EXPECT_EQ(str(1056), "C:\\RA\\");
  EXPECT_EQ(str(1258), "The Lantern Room");
  EXPECT_EQ(str(1374), "Ida Marsh");
  EXPECT_EQ(str(1410), "C:\\RA\\RA.LOG");
  EXPECT_EQ(str(2822), "CHAT.EXE *P");
  EXPECT_EQ(str(3027), "C:\\RA\\NODES");
  const std::pair<std::size_t, int> bytes_at[] = {{1475, 1}, {1476, 1}, {1524, 14}, {1525, 1},
                                                  {1528, 12}, {1529, 4}, {1538, 1}, {1547, 1}};
  for (const auto& [at, value] : bytes_at) EXPECT_EQ(bytes[at], value) << at;

  ModemConfigImage m;
  m.SetBreakOnPurge(true);
  EXPECT_EQ(m.U8(10), 1);
}

TEST_F(RaConfigImageTest, FreeTextsEndAtTheImage) {
  BbsConfigImage c;
  c.SetU8(3027, 255);  // ActivityDir's length runs past the end of the 6331 bytes
  EXPECT_EQ(c.ActivityDir().size(), 255u);
  BbsConfigImage tail;
  tail.SetU8(6330, 200);  // a length byte as the very last byte
  // 6330 is the last index of 6331 bytes. No character follows the length byte, so the text is
  // empty although the length says 200.
  EXPECT_TRUE(tail.Str(6330, 255).empty());
}

// ---- LoadBbsConfig -----------------------------------------------------------------------

// RA names C:\RA, whose CONFIG.RA points at D:\RA\ as the system directory: the BBS's other
// files are then looked for there, through the drive mapping.
TEST_F(BbsConfigTest, TheSystemDirectoryOfConfigBecomesBbsDir) {
  MakeDir("c/RA");
  MakeDir("d/ra");
  SetDrive('C', Path("c"));
  SetDrive('D', Path("d"));
  SetEnv("RA", "C:\\RA");
  BbsConfigImage config;
  // From here the two directories disagree on purpose: C: holds a modem file without the purge
  // flag and a language named Wrong, D: the ones expected. The names on D: are in lower case and
  // have to be found all the same.
  config.SetSystemDir("D:\\RA\\");
  config.SetBbsName("The Lantern Room");
  MakeFile("c/RA/CONFIG.RA", ImageBytes(config));
  ModemConfigImage modem;
  MakeFile("c/RA/MODEM.RA", ImageBytes(modem));
  modem.SetBreakOnPurge(true);
  MakeFile("d/ra/modem.ra", ImageBytes(modem));
  MakeFile("c/RA/LANGUAGE.RA", LanguageRecord("Wrong", "C:\\RA\\WRONG.RAL"));
  MakeFile("c/RA/WRONG.RAL", RalWith(1, 1, "wrong"));
  MakeFile("d/ra/language.ra", LanguageRecord("Norsk", "D:\\RA\\NORSK.RAL"));
  MakeFile("d/ra/norsk.ral", RalWith(69, 69, "Sysop vil prate:"));

  LoadBbsConfig();
  const DoorSession& s = Session();
  EXPECT_TRUE(Output().empty()) << Output();
  EXPECT_TRUE(s.ConfigLoaded);
  EXPECT_EQ(s.BbsDir, "D:\\RA\\");
  EXPECT_EQ(s.BbsConfigRecord.BbsName(), "The Lantern Room");
  EXPECT_TRUE(s.ModemLoaded);
  EXPECT_TRUE(s.ModemConfigRecord.BreakOnPurge());  // MODEM.RA from the new BbsDir too

  Session().BbsIsRa = true;  // RemoteAccess's languages
  SelectLanguage();
  EXPECT_EQ(s.LanguageRecord.Name(), "Norsk");
  EXPECT_EQ(DoorLangText(69), "Sysop vil prate:");
}

TEST_F(BbsConfigTest, AShortConfigLeavesTheRestZero) {
  BbsConfigImage config;
  config.SetBbsName("Short Board");
  config.SetExternalChatCmd("CHAT.EXE");
  config.SetActivityDir("C:\\NODES");
  std::string bytes = ImageBytes(config);
  // The cut at 2000 keeps the board's name at 1258 but loses the chat command at 2822 and the
  // activity directory at 3027.
  bytes.resize(2000);
  MakeFile("CONFIG.RA", bytes);
  // An old value in the part that the file does not reach. It has to be gone afterwards, so
  // loading may not simply lay the short file over the previous record.
  Session().BbsConfigRecord.SetActivityDir("left over");
  LoadBbsConfig();
  const BbsConfigImage& c = Session().BbsConfigRecord;
  EXPECT_TRUE(Session().ConfigLoaded);
  EXPECT_EQ(c.BbsName(), "Short Board");
  EXPECT_TRUE(c.ExternalChatCmd().empty());
  EXPECT_TRUE(c.ActivityDir().empty());
  for (std::size_t at = 2000; at < c.kSize; ++at) ASSERT_EQ(c.U8(at), 0) << at;
}

TEST_F(BbsConfigTest, ALongConfigGivesItsFirstBytes) {
  std::string bytes(9000, '\x5A');
  // The zero is a length byte and makes the system directory empty. BbsDir then ends up empty as
  // well, although RA names a directory.
  bytes[1056] = 0;  // no system directory
  MakeFile("CONFIG.RA", bytes);
  SetEnv("RA", DosDir(""));
  LoadBbsConfig();
  EXPECT_EQ(Session().BbsConfigRecord.U8(6330), 0x5A);
  EXPECT_TRUE(Session().BbsDir.empty());  // the system directory is what counts
}

TEST_F(BbsConfigTest, MissingFilesAreReportedAndLeaveTheDefaults) {
  MakeDir("ra");
  SetEnv("RA", DosPathOf(Path("ra")));  // without its final backslash
  Session().BbsConfigRecord.SetBbsName("left over");
  LoadBbsConfig();
  const DoorSession& s = Session();
  EXPECT_EQ(Output(), CP437("■ Error opening CONFIG.RA!").str() + "\r\n" +
                          CP437("■ Error opening MODEM.RA").str() + "\r\n");
  EXPECT_FALSE(s.ConfigLoaded);
  EXPECT_FALSE(s.ModemLoaded);
  EXPECT_EQ(s.BbsDir, DosDir("ra"));
  // The record's field is cut to 60 characters, so the expected path is cut in the same way; the
  // scratch directory's name may be long.
  EXPECT_EQ(s.BbsConfigRecord.LogFileName(), (DosDir("ra") + "TUVO.LOG").substr(0, 60));
  EXPECT_EQ(s.BbsConfigRecord.StatusBg(), 7);
  EXPECT_EQ(s.BbsConfigRecord.WantsChatFg(), 7);
  EXPECT_EQ(s.BbsConfigRecord.StatusFg(), 0);
  EXPECT_TRUE(s.BbsConfigRecord.BbsName().empty());
  // FileMode is global and governs later opens too, so it has to be back at 2, read and write,
  // even after files that could not be opened.
  EXPECT_EQ(FileMode, 2);
}

// CONFIG.RA's field has room for 60 characters; the log itself is where the path says.
TEST_F(BbsConfigTest, TheDefaultLogPathKeepsItsWholeLength) {
  const std::string dir = "C:\\" + std::string(70, 'D') + "\\";
  SetConfigDefaults(dir);
  // Three characters of drive and backslash plus 57 letters fill the 60 of the field. LogPath()
  // still returns all 82 characters of the real path.
  EXPECT_EQ(Session().BbsConfigRecord.LogFileName(), "C:\\" + std::string(57, 'D'));
  EXPECT_EQ(LogPath(), dir + "TUVO.LOG");
}

TEST_F(BbsConfigTest, TheFileHereWinsOverTheOneInRasDirectory) {
  MakeDir("ra");
  SetEnv("RA", DosDir("ra"));
  BbsConfigImage here, there;
  here.SetBbsName("Here");
  there.SetBbsName("There");
  // The file in the current directory is found under a name in mixed case and is preferred to the
  // one RA points to.
  MakeFile("Config.Ra", ImageBytes(here));
  MakeFile("ra/CONFIG.RA", ImageBytes(there));
  LoadBbsConfig();
  EXPECT_EQ(Session().BbsConfigRecord.BbsName(), "Here");
}

TEST_F(BbsConfigTest, LocalScreenSwitches) {
  struct Case {
    bool direct, snow, desqview;
    bool want_direct;
  };
  const Case cases[] = {
      {true, false, false, true}, {true, true, false, true}, {true, false, true, false},
      {false, true, false, false}, {false, false, false, false},
  };
  for (const Case& c : cases) {
    BbsConfigImage config;
    config.SetDirectVideoOn(c.direct);
    config.SetSnowCheckOn(c.snow);
    MakeFile("CONFIG.RA", ImageBytes(config));
    // Both switches start at the opposite of what is expected, so a load that left them alone
    // would fail. Direct video needs the configuration's consent and no DESQview, while the snow
    // check is taken over as it is.
    LocalScreen().direct_video = !c.want_direct;
    LocalScreen().check_snow = !c.snow;
    Session().DesqviewPresent = c.desqview;
    LoadBbsConfig();
    EXPECT_EQ(LocalScreen().direct_video, c.want_direct) << c.direct << c.desqview;
    EXPECT_EQ(LocalScreen().check_snow, c.snow);
  }
}

TEST_F(BbsConfigTest, AReadErrorIsARunTimeError) {
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP();
  // On Linux this file opens normally, but reading from its start fails because nothing is mapped
  // at address 0. That gives a read error rather than a missing file.
  std::filesystem::create_symlink("/proc/self/mem", Path("CONFIG.RA"));
  const Outcome end = RunAsProgram(LoadBbsConfig);
  EXPECT_FALSE(end.returned);
  EXPECT_TRUE(end.run_error);
  EXPECT_EQ(end.exit_code, kErrDiskRead);
}

// ---- ApplyLimits -------------------------------------------------------------------------

std::string LimitsRecord(std::uint16_t level, std::uint16_t minutes) {
  LimitsRecordImage rec;
  rec.SetLevel(level);
  rec.SetMinutesPerDay(minutes);
  const std::uint16_t speeds[] = {0, 300, 1200, 2400, 4800, 7200, 9600, 12000, 14400, 16800, 19200};
  // Each value tells its level and speed: level 50 at 2400 gives 50 * 1000 + 24 = 50024. Speeds
  // without a field of their own get the level's 999 value. Large levels wrap at 16 bits, so level
  // 200 at speed 0 gives 200000 - 3 * 65536 = 3392.
  for (const std::uint16_t speed : speeds) rec.SetSpeedValue(speed, static_cast<std::uint16_t>(level * 1000 + speed / 100));
  rec.SetU16(LimitsRecordImage::kOtherSpeedAt, static_cast<std::uint16_t>(level * 1000 + 999));
  return ImageBytes(rec);
}

using LimitsRecordTest = CleanStateTest;

TEST_F(LimitsRecordTest, SpeedValuesSitAtTheirOffsets) {
  // Speed 0 has its own place at 26, behind the one at 24 that serves every speed not listed, such
  // as 110 or 38400.
  const std::pair<std::uint16_t, std::size_t> cases[] = {
      {0, 26},     {300, 4},    {1200, 6},   {2400, 8},  {4800, 10}, {7200, 12}, {9600, 14},
      {12000, 16}, {14400, 18}, {16800, 20}, {19200, 22}, {38400, 24}, {28800, 24}, {110, 24},
  };
  for (const auto& [speed, at] : cases) EXPECT_EQ(LimitsRecordImage::SpeedValueAt(speed), at) << speed;
}

class LimitsTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    // Out of order, as a sysop may keep them.
    MakeFile("LIMITS.RA", LimitsRecord(50, 60) + LimitsRecord(10, 30) + LimitsRecord(100, 120) +
                              LimitsRecord(0, 500) + LimitsRecord(200, 65535));
  }
};

TEST_F(LimitsTest, TheHighestLevelNotAboveTheNewOneCounts) {
  struct Case {
    std::uint16_t security;
    std::int16_t used;
    std::uint16_t baud;
    std::uint16_t time_left, speed_value;
  };
  // The time left is the level's minutes less those used, held between 1 and 65535: 60 - 70
  // becomes 1, and 65535 + 32768 stays at 65535. Negative use adds time, as in 120 + 30 = 150.
  // Security 5 gets nothing from the level 0 record; with no level found the time is 1 and the
  // speed value 0.
  const Case cases[] = {
      {75, 20, 2400, 40, 50024},   {75, 70, 2400, 1, 50024},     {50, 0, 0, 60, 50000},
      {100, -30, 19200, 150, 34656 /* 100192 in 16 bits */},    {5, 0, 2400, 1, 0},
      {10, 29, 38400, 1, 10999},   {10, 30, 38400, 1, 10999},    {65535, 100, 300, 65435, 3395},
      {49, 0, 9600, 30, 10096},    {200, -32768, 0, 65535, 3392},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "security " << c.security << " used " << c.used);
    ExitInfoImage& rec = Session().ExitInfoRecord;
    rec.SetMinutesUsed(c.used);
    rec.SetBaudRate(c.baud);
    ApplyLimits(c.security);
    EXPECT_EQ(rec.Security(), c.security);
    EXPECT_EQ(rec.TimeLeft(), c.time_left);
    EXPECT_EQ(rec.SpeedLimit(), c.speed_value);
  }
}

TEST_F(LimitsTest, WithoutTheFileOnlyTheLevelChanges) {
  std::filesystem::remove(Path("LIMITS.RA"));
  ExitInfoImage& rec = Session().ExitInfoRecord;
  rec.SetTimeLeft(33);
  rec.SetSpeedLimit(44);
  // The new level is stored even without a table to look it up in, while the time and speed limits
  // keep the values they had.
  ApplyLimits(75);
  EXPECT_EQ(rec.Security(), 75);
  EXPECT_EQ(rec.TimeLeft(), 33);
  EXPECT_EQ(rec.SpeedLimit(), 44);
}

TEST_F(LimitsTest, TheFileInBbsDirServesWhenNoneIsHere) {
  MakeDir("bbs");
  std::filesystem::rename(Path("LIMITS.RA"), Path("bbs/limits.ra"));
  Session().BbsDir = Text(DosDir("bbs"));
  ApplyLimits(75);
  // Security 75 falls back to level 50, whose 60 minutes can only come from the moved file.
  EXPECT_EQ(Session().ExitInfoRecord.TimeLeft(), 60);
}

TEST_F(LimitsTest, APartialLastRecordIsARunTimeError) {
  // The first record is whole and the second one byte or more short, so the error comes while
  // reading on through the file. FileMode has to be back at 2 even on this way out.
  MakeFile("LIMITS.RA", LimitsRecord(10, 30) + LimitsRecord(50, 60).substr(0, 79));
  const Outcome end = RunAsProgram([] { ApplyLimits(75); });
  EXPECT_FALSE(end.returned);
  EXPECT_TRUE(end.run_error);
  EXPECT_EQ(end.exit_code, kErrDiskRead);
  EXPECT_EQ(FileMode, 2);
}

}  // namespace
