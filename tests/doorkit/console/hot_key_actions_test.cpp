#include "doorkit/console/hot_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "doorkit/console/default_hooks.h"
#include "doorkit/console/garbage.h"
#include "doorkit/console/status_line.h"
#include "doorkit/door.h"
#include "platform/keyboard.h"
#include "testing/key_turns.h"
#include "testing/scripted_keys.h"
#include "testing/serial_loopback.h"
#include "testing/test_clock.h"
#include "support/kit_session_fixture.h"

namespace {

using namespace kit_test;

// The sysop's extended keys, as the keyboard delivers them.
std::string Alt(char letter) {
  const std::string row1 = "QWERTYUIOP", row2 = "ASDFGHJKL", row3 = "ZXCVBNM";
  int scan = 0;
  if (row1.find(letter) != std::string::npos) scan = 16 + static_cast<int>(row1.find(letter));
  if (row2.find(letter) != std::string::npos) scan = 30 + static_cast<int>(row2.find(letter));
  if (row3.find(letter) != std::string::npos) scan = 44 + static_cast<int>(row3.find(letter));
  return std::string{'\0', static_cast<char>(scan)};
}
const std::string kUp("\0\x48", 2);
const std::string kDown("\0\x50", 2);
const std::string kF1("\0\x3b", 2);
const std::string kF2("\0\x3c", 2);
const std::string kF10("\0\x44", 2);

std::string Row(int r) { return std::string(RowText(r)); }

class HotKeyActionsTest : public KitSessionTest {
 protected:
  void SetUp() override {
    KitSessionTest::SetUp();
    ResetStatusLine();
    Session().ExitInfoRecord.SetUserName("Ola Nordmann");
    Session().ExitInfoRecord.SetSecurity(100);
    Session().ExitInfoRecord.SetStatusPage(10);
    DoorStatusPage(11);
  }
  // The sysop presses keys; the door polls once, as a door waiting for a key does.
  static int Sysop(const std::string& keys) {
    PushLocalKeys(keys);
    return PollTicks(0);
  }
  static std::string Stored(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ExitInfoImage& Record() { return Session().ExitInfoRecord; }
};

bool IsCommandByte(std::uint8_t b) {
  return std::string_view("\x01\x06\x0B\x0C\x11\x13\x16\x17\x19\x1A\x60").find(static_cast<char>(b)) !=
         std::string_view::npos;
}

TEST_F(HotKeyActionsTest, GarbageIsFiftyOneCharactersWithoutCommandsAndManyControls) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 42u, 4711u, 65535u}) {
    SCOPED_TRACE(seed);
    SeedGarbage(seed);
    const std::string noise = GarbageText();
    ASSERT_EQ(noise.size(), 51u);
    EXPECT_EQ(std::count_if(noise.begin(), noise.end(), [](char c) { return IsCommandByte(static_cast<std::uint8_t>(c)); }), 0);
    EXPECT_GE(std::count_if(noise.begin(), noise.end(), [](char c) { return static_cast<std::uint8_t>(c) <= 32; }), 10);
  }
}

TEST_F(HotKeyActionsTest, AltGSendsTheNoiseToTheCaller) {
  SeedGarbage(99);
  const std::string noise = GarbageText();
  SeedGarbage(99);
  EXPECT_EQ(Sysop(Alt('G')), -1);
  EXPECT_EQ(SentToCaller(), noise);
}

TEST_F(HotKeyActionsTest, SecurityEntry) {
  struct Case {
    const char* name;
    std::string keys;
    std::uint16_t level;
  };
  const Case cases[] = {
      {"typing replaces the level", "50\r", 50},
      {"backspace first shortens it", "\b\r", 10},
      {"backspace after a digit", "7\b\r", 0},
      {"Enter alone keeps it", "\r", 100},
      {"Esc keeps it", "9\x1b", 100},
      {"a digit beyond 65000 is ignored", "65001\r", 6500},
      {"65000 is the most", "65000\r", 65000},
      {"letters and function keys are ignored", "x5" + kF1 + "0\r", 50},
      {"a hot key inside the entry is an ordinary key to it", "5" + Alt('O') + "\r", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record().SetSecurity(100);
    EXPECT_EQ(Sysop(Alt('S') + c.keys), -1);
    EXPECT_EQ(Record().Security(), c.level);
    EXPECT_EQ(Row(24).rfind("Ola Nordmann", 0), 0u);  // the page is back
  }
  EXPECT_FALSE(std::filesystem::exists("PageStat.RA"));  // the Alt-O did not run
  EXPECT_EQ(SentToCaller(), "");
}

TEST_F(HotKeyActionsTest, SecurityAppliesTheLimitsOfTheNewLevel) {
  std::string limits(2 * 80, '\0');
  limits[0] = 10, limits[2] = 30;
  limits[80] = 50, limits[82] = 90;
  std::ofstream("LIMITS.RA", std::ios::binary) << limits;
  EXPECT_EQ(Sysop(Alt('S') + "50\r"), -1);
  EXPECT_EQ(Record().Security(), 50);
  EXPECT_EQ(Record().TimeLeft(), 90);
  EXPECT_NE(Row(25).find("Time: 90 mins"), std::string::npos) << Row(25);
}

TEST_F(HotKeyActionsTest, PagingOverrideStoresTheChoice) {
  struct Case {
    std::string keys;
    const char* stored;  // nullptr: nothing written
  };
  const Case cases[] = {{"H", "1\r\n"}, {"o", "2\r\n"}, {"xN", "3\r\n"}, {"q\x1b", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::filesystem::remove("PageStat.RA");
    EXPECT_EQ(Sysop(Alt('O') + c.keys), -1);
    if (c.stored == nullptr)
      EXPECT_FALSE(std::filesystem::exists("PageStat.RA"));
    else
      EXPECT_EQ(Stored("PageStat.RA"), c.stored);
  }
  EXPECT_EQ(Sysop(Alt('O') + "O"), -1);
  EXPECT_NE(Row(24).find("[PAGE OFF]"), std::string::npos) << Row(24);
}

TEST_F(HotKeyActionsTest, PagingOverrideIntoAMissingDirectoryIsARunTimeError) {
  Session().BbsDir = "NOWHERE\\";
  EXPECT_EQ(Sysop(Alt('O') + "O"), 3);
  EXPECT_TRUE(ErrorAddrSet);
}

TEST_F(HotKeyActionsTest, APromptGivesBackTheLinesWhenTheAreaIsOff) {
  DoorStatusPage(10);
  PutCell(0, 23, 'c', 0x1E);
  EXPECT_EQ(Sysop(Alt('O') + "\x1b"), -1);
  EXPECT_EQ(CellChar(0, 23), 'c');
  EXPECT_EQ(CellAttr(0, 23), 0x1E);
}

// Whatever the sysop does with the status area during a prompt, the two lines end as the
// area's state at the prompt's end asks for.
TEST_F(HotKeyActionsTest, APromptEndsWithTheLinesOfTheAreasStateThen) {
  struct Case {
    const char* name;
    int page_before;  // 10: the area is off when the prompt starts
    std::string keys_inside;
    int page_after;
    std::string first_line;  // what screen line 24 then starts with
    int attr;  // of that line's first cell; -1: the status colour
  };
  const Case cases[] = {
      {"on then, off now: blank", 1, kF10, 10, std::string(80, ' '), 0x07},
      {"off then, off now: the lines as they were", 10, "", 10, "c", 0x1E},
      {"off then, off now after F1 and F10: as they were", 10, kF1 + kF10, 10, "c", 0x1E},
      {"off then, on now: the page", 10, kF1, 1, "Ola Nordmann", -1},
      {"on then, another page now: that page", 1, kF2, 2, "Voice#: ", -1},
  };
  Session().BbsConfigRecord.SetStatusBg(1);
  Session().BbsConfigRecord.SetStatusFg(15);
  const int status = StatusColour();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorStatusPage(c.page_before + 10);
    if (c.page_before == 10) PutCell(0, 23, 'c', 0x1E);
    EXPECT_EQ(Sysop(Alt('O') + c.keys_inside + "\x1b"), -1);
    EXPECT_EQ(Record().StatusPage(), c.page_after);
    EXPECT_EQ(Row(24).substr(0, c.first_line.size()), c.first_line);
    EXPECT_EQ(CellAttr(0, 23), c.attr < 0 ? status : c.attr);
    EXPECT_EQ(CellAttr(79, 24), c.page_after == 10 ? 0x07 : status);
    // A second F10 changes nothing.
    if (c.page_after == 10) {
      const std::string before = Row(24);
      EXPECT_EQ(Sysop(kF10), -1);
      EXPECT_EQ(Row(24), before);
    }
  }
}

// The prompt outlives what redraws the status area while it waits: the minute's redraw
// of page 1 and a function key. What was typed is shown again with it.
std::string g_first_line_seen;
std::string g_second_line_seen;
TEST_F(HotKeyActionsTest, APromptStaysUpThroughARedrawOfTheArea) {
  struct Case {
    const char* name;
    std::string hot_key;
    std::string typed_before;
    KeyTurn redraw;
    std::string finish;
    std::string first_line;
  };
  const KeyTurn minute_passes{true, "", [] { AdvanceTestClock(61'000); }};
  const KeyTurn f2{true, kF2};
  const Case cases[] = {
      {"paging, a minute", Alt('O'), "", minute_passes, "\x1b", "Paging options: Paging Hours/Off/oN. (H/O/N)"},
      {"paging, F2", Alt('O'), "", f2, "\x1b", "Paging options: Paging Hours/Off/oN. (H/O/N)"},
      {"security, a minute", Alt('S'), "5", minute_passes, "\r", "Enter new security: 5_"},
      {"security, F2", Alt('S'), "7", f2, "\x1b", "Enter new security: 7_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorStatusPage(11);
    g_first_line_seen.clear();
    g_second_line_seen.clear();
    PushLocalKeys(c.hot_key + c.typed_before);
    UseKeyTurns({c.redraw, {true, c.finish, [] {
                              g_first_line_seen = Row(24);
                              g_second_line_seen = Row(25);
                            }}});
    EXPECT_EQ(PollTicks(0), -1);
    ResetKeyTurns();
    EXPECT_EQ(g_first_line_seen, c.first_line + std::string(80 - c.first_line.size(), ' '));
    EXPECT_EQ(g_second_line_seen, std::string(80, ' '));
  }
  EXPECT_EQ(SentToCaller().find("Paging"), std::string::npos);
}

TEST_F(HotKeyActionsTest, TheCallerHangingUpAtAPromptEndsTheSession) {
  LoopbackReceive("a");
  LoopbackCarrierChange(false);
  EXPECT_EQ(Sysop(Alt('S')), 0);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Carrier lost."});
}

TEST_F(HotKeyActionsTest, TheCallersKeysRunNoHotKey) {
  LoopbackReceive(std::string("\0\x1f", 2));  // Alt-S from the caller's side
  EXPECT_EQ(PollTicks(0), -1);
  EXPECT_EQ(Row(24).rfind("Ola Nordmann", 0), 0u);
  EXPECT_EQ(RemoteKeys.size(), 2u);
}

TEST_F(HotKeyActionsTest, LockOutShowsItsTextLogsAndEnds) {
  struct Case {
    const char* name;
    std::string file;  // LockOut.ANS; empty: none
    std::string shown;
  };
  const Case cases[] = {
      {"without a screen: text 37", "",
       "Sorry, but your access to this system has been suspended by the sysop.\r\n"},
      {"with the board's screen", "Go away.\r\n", "Go away.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("LockOut.ANS");
    std::filesystem::remove("TUVO.LOG");
    if (!c.file.empty()) std::ofstream("LockOut.ANS", std::ios::binary) << c.file;
    UseSerialLoopback();
    ForgetSent();
    Record().SetSecurity(100);
    Record().SetTimeLeft(60);
    Record().SetMinutesUsed(5);
    EXPECT_EQ(Sysop(Alt('L')), 0);
    const std::string sent = SentToCaller();
    EXPECT_NE(sent.find("\x1B[2J"), std::string::npos);
    ASSERT_GE(sent.size(), c.shown.size());
    EXPECT_EQ(sent.substr(sent.size() - c.shown.size()), c.shown);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"User disconnected after lockout message."});
    EXPECT_EQ(Record().Security(), 0);
    EXPECT_EQ(Record().TimeLeft(), 0);
    EXPECT_EQ(Record().MinutesUsed(), 65);
    EXPECT_FALSE(LoopbackDtr());
  }
}

TEST_F(HotKeyActionsTest, NextOnTogglesTheTag) {
  EXPECT_EQ(Sysop(Alt('N')), -1);
  EXPECT_TRUE(Record().SysopNext());
  EXPECT_EQ(Row(25).substr(38, 4), "[SN]");
  EXPECT_EQ(Sysop(Alt('N')), -1);
  EXPECT_FALSE(Record().SysopNext());
  EXPECT_EQ(Row(25).substr(38, 4), "    ");
}

TEST_F(HotKeyActionsTest, TheArrowsGiveAndTakeMinutes) {
  DoorStatusPage(3);
  EXPECT_EQ(Sysop(kUp), -1);
  EXPECT_EQ(Record().TimeLeft(), 61);
  EXPECT_EQ(Record().StatusPage(), 1);
  EXPECT_NE(Row(25).find("Time: 61 mins"), std::string::npos) << Row(25);
  EXPECT_EQ(Sysop(kDown), -1);
  EXPECT_EQ(Record().TimeLeft(), 60);
  EXPECT_NE(Row(25).find("Time: 60 mins"), std::string::npos) << Row(25);
}

TEST_F(HotKeyActionsTest, TheDownArrowAtTheLastMinuteEndsTheSession) {
  InstallDefaultHooks();
  Record().SetTimeLeft(1);
  EXPECT_EQ(Sysop(kDown), 0);
  EXPECT_EQ(Record().TimeLeft(), 0);
  EXPECT_EQ(SentToCaller(), "Sorry, daily time limit exceeded -- call back tomorrow.\r\n");
}

}  // namespace
