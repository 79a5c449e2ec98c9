#include "doorkit/terminal/ra_control_codes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doorkit/door.h"
#include "doorkit/session/language.h"
#include "platform/keyboard.h"
#include "testing/serial_loopback.h"
#include "testing/scripted_keys.h"
#include "testing/serial_loopback.h"
#include "support/kit_session_fixture.h"

namespace {

using namespace kit_test;

constexpr char F = '\x06';
constexpr char K = '\x0B';

// A caller record with every field the codes read set; the test clock stands at Tuesday
// 22 December 2026, 12:00.
class RaControlCodesTest : public KitSessionTest {
 protected:
  void SetUp() override {
    KitSessionTest::SetUp();
    ExitInfoImage& r = Session().ExitInfoRecord;
    r.SetUserName("Ola Nordmann");
    r.SetUserLocation("Bergen");
    r.SetDataPhone("55-123456");
    r.SetVoicePhone("55-654321");
    r.SetLastCallDate("11-30-26");
    r.SetLastCallTime("21:15");
    r.SetUserFlags(0, 0x05);
    r.SetUserFlags(1, 0xFF);
    r.SetUserFlags(2, 0x80);
    r.SetUserFlags(3, 0x00);
    r.SetNetmailCredit(250);
    r.SetMsgsPosted(42);
    r.SetHighRead(1234);
    r.SetSecurity(100);
    r.SetTimesCalled(77);
    r.SetUploadCount(4);
    r.SetUploadKb(300);
    r.SetDownloadCount(10);
    r.SetDownloadKb(1000);
    r.SetMinutesUsed(-5);
    r.SetScreenLength(24);
    r.SetUserAttr(0x08 | 0x40);  // ANSI, bit 6
    r.SetUserAttr2(0x04);
    r.SetUserHandle("Fjellrev");
    r.SetFirstCallDate("01-02-95");
    r.SetBirthDate("07-14-80");
    r.SetExtraDate("12-31-99");
    r.SetDateFormat(1);
    r.SetForwardName("");
    r.SetSpeedLimit(9600);
    r.SetUserComment("likes mods");
    r.SetAddressLine1("Street 1");
    r.SetAddressLine2("5003 Bergen");
    r.SetAddressLine3("Norway");
    r.SetPersonalCode(1);
    r.SetMsgArea(3);
    r.SetFileArea(9);
    r.SetTotalCalls(31337);
    r.SetLastCallerName("Kari");
    r.SetExtraCount(6);
    r.SetTimeLeft(45);
    r.SetBaudRate(2400);
    r.SetEventTime("04:30");
    Session().LineNumber = 2;
    Session().LanguageRecord.SetName("Norsk");
    Session().BbsConfigRecord.SetMsgBaseDir("MSGBASE");
    std::filesystem::create_directory("MSGBASE");
    MakeFile("MSGBASE/MSGINFO.BBS", std::string("\x10\x00\x20\x00\x30\x01", 6));
    MakeFile("MSGBASE/USERS.BBS", std::string(3 * 1016 + 15, 'u'));
  }

  static void MakeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // What a write shows the caller.
  std::string Shown(const std::string& text) {
    ForgetSent();
    DoorWrite(text);
    return SentToCaller();
  }
};

struct DataCase {
  char code;  // F or K
  char letter;
  std::string shown;
};

TEST_F(RaControlCodesTest, EveryDataCodeShowsItsField) {
  const DataCase cases[] = {
      {F, 'A', "Ola Nordmann"}, {F, 'a', "Ola Nordmann"}, {F, 'B', "Bergen"},
      {F, 'D', "55-123456"}, {F, 'E', "55-654321"}, {F, 'F', "30-11-26 "}, {F, 'G', "21:15"},
      {F, 'H', "X-X-----"}, {F, 'I', "XXXXXXXX"}, {F, 'J', "-------X"}, {F, 'K', "--------"},
      {F, 'L', "250"}, {F, 'M', "42"}, {F, 'N', "1234"}, {F, 'O', "100"}, {F, 'P', "77"},
      {F, 'Q', "4"}, {F, 'R', "300"}, {F, 'S', "10"}, {F, 'T', "1000"},
      {F, 'U', "0"},  // a negative count shows as 0
      {F, 'V', "24"}, {F, 'W', "Ola"}, {F, 'X', "ON "}, {F, 'Y', "OFF"}, {F, 'Z', "OFF"},
      {F, '0', "ON "}, {F, '1', "OFF"}, {F, '2', "OFF"}, {F, '8', "OFF"}, {F, ';', "ON "},
      {F, '3', "Fjellrev"}, {F, '4', "02-01-95 "}, {F, '5', "14-07-80 "}, {F, '6', "31-12-99 "},
      {F, '<', "DD-MM-YY"}, {F, '=', "OFF"}, {F, '>', "Nobody"}, {F, '?', "2"}, {F, '@', "3"},
      {F, '[', "9600"}, {F, '\\', "Norsk"}, {F, ']', "likes mods"}, {F, '$', "Street 1"},
      {F, '%', "5003 Bergen"}, {F, '&', "Norway"}, {F, '\'', ""}, {F, 'C', ""},
      {K, '1', "3"}, {K, '2', "9"}, {K, 'A', "31337"}, {K, 'B', "Kari"}, {K, 'C', "304"},
      {K, 'D', "16"}, {K, 'E', "32"}, {K, 'F', "6"}, {K, 'G', "Tuesday"}, {K, 'S', "Tue"},
      {K, 'g', "Tuesday"}, {K, 'H', "3"}, {K, 'I', "12:00"}, {K, 'J', "22-12-26 "},
      {K, 'M', "0"}, {K, 'N', "00"}, {K, 'P', "00"}, {K, 'O', "45"}, {K, 'R', "2400"},
      {K, 'V', "04:30"}, {K, 'W', "2"}, {K, 'Q', ""}, {K, 'X', ""},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(std::string(c.code == F ? "^F " : "^K ") + c.letter);
    EXPECT_EQ(Shown(std::string("<") + c.code + c.letter + ">"), "<" + c.shown + ">");
  }
}

TEST_F(RaControlCodesTest, ForwardNameAndPersonalCodeTexts) {
  Session().ExitInfoRecord.SetForwardName("Sysop");
  Session().ExitInfoRecord.SetPersonalCode(7);
  EXPECT_EQ(Shown(std::string{F, '=', F, '>', F, '\''}), "ON Sysop");
}

TEST_F(RaControlCodesTest, MessageBaseFilesThatCannotBeReadShowZero) {
  struct FileCase {
    const char* name;
    std::string msginfo;  // empty: no file
    std::string users;
    std::string shown;  // ^K D ^K E ^K C ^K H, blank-separated
  };
  const FileCase cases[] = {
      {"no files", "", "", "0 0 0 0"},
      {"MSGINFO.BBS of 3 bytes", std::string("\x05\x00\x07", 3), std::string(1015, 'u'), "5 0 0 0"},
      {"USERS.BBS of one record and a bit", std::string("\x01\x00\x02\x00\x03\x00", 6),
       std::string(1016 + 1015, 'u'), "1 2 3 1"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("MSGBASE/MSGINFO.BBS");
    std::filesystem::remove("MSGBASE/USERS.BBS");
    if (!c.msginfo.empty()) MakeFile("MSGBASE/MSGINFO.BBS", c.msginfo);
    if (!c.users.empty()) MakeFile("MSGBASE/USERS.BBS", c.users);
    EXPECT_EQ(Shown(std::string{K, 'D', ' ', K, 'E', ' ', K, 'C', ' ', K, 'H'}), c.shown);
  }
  std::filesystem::remove("MSGBASE/USERS.BBS");
  std::filesystem::create_directory("MSGBASE/USERS.BBS");
  EXPECT_EQ(Shown(std::string{K, 'H'}), "0");
}

TEST_F(RaControlCodesTest, TheColourCollectorSetsTheColourAlsoAcrossWrites) {
  struct ColourCase {
    const char* name;
    std::vector<std::string> writes;
    std::uint8_t attr;
    std::string sent;
  };
  const ColourCase cases[] = {
      {"yellow on blue", {std::string{K} + "[1E"}, 0x1E, "\x1B[1;33;44m"},
      {"lower-case digits", {std::string{K} + "[1e"}, 0x1E, "\x1B[1;33;44m"},
      {"split over three writes", {std::string{K}, "[1", "Ex"}, 0x1E, "\x1B[1;33;44mx"},
      {"non-hex characters are skipped", {std::string{K} + "[zA"}, 0x0A, "\x1B[1;32m"},
      {"no hex digit at all", {std::string{K} + "[zz"}, 0x00, "\x1B[30m"},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextAttr = 7;
    Session().RemoteAttr = 7;
    ForgetSent();
    for (const std::string& w : c.writes) DoorWrite(w);
    EXPECT_EQ(TextAttr, c.attr);
    EXPECT_EQ(SentToCaller(), c.sent);
  }
}

TEST_F(RaControlCodesTest, ColourForAPlainCallerChangesOnlyTheLocalScreen) {
  SetEmulation(Emulation::kPlain);
  EXPECT_EQ(Shown(std::string{K} + "[1Ex"), "x");
  EXPECT_EQ(TextAttr, 0x1E);
}

TEST_F(RaControlCodesTest, TheTextNumberCollectorInsertsALanguageText) {
  EXPECT_EQ(Shown(std::string{K} + "]068"), "YN= Continue? [Yes/no/=]");
  EXPECT_EQ(Shown(std::string{K} + "]2"), "");
  EXPECT_EQ(Shown("51!"), "Sunday!");  // the rest of the number in the next write
  EXPECT_EQ(Shown(std::string{K} + "]999."), ".");  // beyond the language's last text
  EXPECT_EQ(Shown(std::string{K} + "]ab1."), ".");  // no number
}

TEST_F(RaControlCodesTest, ACodeSplitAcrossTheDevicesPiecesStillWorks) {
  // The device hands the text over in pieces of 128 bytes: the ^F ends the first piece.
  const std::string text = std::string(127, '.') + F + "A";
  EXPECT_EQ(Shown(text), std::string(127, '.') + "Ola Nordmann");
}

TEST_F(RaControlCodesTest, ABellReachesTheCallerOnly) {
  EXPECT_EQ(Shown("a\x07" "b"), "a\x07" "b");
  EXPECT_EQ(ScreenRow(1).substr(0, 2), "ab");
}

TEST_F(RaControlCodesTest, HangingUpTakesTheLineOnlyFromARemoteCaller) {
  EXPECT_EQ(Shown(std::string{K, 'X'}), "");
  EXPECT_FALSE(LoopbackDtr());
  UseSerialLoopback();
  Session().LocalSession = true;
  EXPECT_EQ(Shown(std::string{K, 'X'}), "");
  EXPECT_TRUE(LoopbackDtr());
}

TEST_F(RaControlCodesTest, ClearToEndOfLineAndNothingCodes) {
  EXPECT_EQ(Shown(std::string{'a', K, '\\', 'b', '\x1A'}), "a\x1B[Kb");
}

TEST_F(RaControlCodesTest, WaitForEnterTakesKeysUntilEnter) {
  PushLocalKeys("xy\r");
  EXPECT_EQ(Shown("a\x01" "b"), "ab");
  EXPECT_FALSE(DoorKeyPressed());
}

TEST_F(RaControlCodesTest, APauseWaitsOneSecond) {
  const std::int64_t before = SteadyMs();
  EXPECT_EQ(Shown("a\x17" "b"), "ab");
  EXPECT_GE(SteadyMs() - before, 18 * 55 - 1);  // 18 ticks
}

TEST_F(RaControlCodesTest, CentringCountsTheDataAsShown) {
  struct CentreCase {
    const char* name;
    std::string line;
    int length;
  };
  const CentreCase cases[] = {
      {"name", std::string("Hi ") + F + "A", 15},
      {"colour code shows nothing", std::string{K} + "[1Eab", 2},
      {"text number", std::string{K} + "]068", 24},
      {"control characters show nothing", "a\x07\x1A" "b", 2},
      {"hang-up shows nothing", std::string{K, 'X'} + "ab", 2},
  };
  for (const CentreCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RaExpandPairsForCounting(Text(c.line)).size(), static_cast<std::size_t>(c.length));
  }
  // Measuring performed nothing.
  EXPECT_TRUE(LoopbackDtr());
  EXPECT_EQ(TextAttr, 7);
  EXPECT_EQ(Shown("x"), "x");
}

}  // namespace
