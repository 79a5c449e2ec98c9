#include "doorkit/console/status_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "doorkit/console/status_pages.h"
#include "doorkit/terminal/time_watch.h"
#include "doorkit/session/bbs_config.h"
#include "testing/test_clock.h"
#include "support/kit_session_fixture.h"

namespace {

using namespace kit_test;

// Background times 16 plus foreground, from the colours SetUp() stores: 1 * 16 + 15 = 0x1F. The
// chat tag adds 0x80 for blinking: 0x80 + 4 * 16 + 14 = 0xCE.
constexpr std::uint8_t kStatus = 0x1F;     // white on blue
constexpr std::uint8_t kWantsChat = 0xCE;  // yellow on red, blinking

// An 80-character line with each piece starting at its 1-based column.
std::string Cols(const std::vector<std::pair<int, std::string>>& pieces) {
  std::string line(80, ' ');
  for (const auto& [col, text] : pieces) line.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  // A piece that runs past column 80 makes the string longer, so it is cut back to the width of
  // the screen.
  return line.substr(0, 80);
}

std::string CellsText(int row) {
  std::string text;
  for (int col = 0; col < 80; ++col) text += static_cast<char>(CellChar(col, row));
  return text;
}

std::vector<std::uint8_t> CellsAttr(int row) {
  std::vector<std::uint8_t> attrs;
  for (int col = 0; col < 80; ++col) attrs.push_back(CellAttr(col, row));
  return attrs;
}

std::vector<std::uint8_t> StatusAttrs(int tag_from = -1, int tag_to = -1) {
  std::vector<std::uint8_t> attrs(80, kStatus);
  // The tag's columns count from 1 and include both ends: 57 to 68 colours the indexes 56 to 67,
  // the twelve characters of "[WANTS CHAT]". With the default of -1 the loop does not run.
  for (int col = tag_from; col >= 0 && col <= tag_to; ++col) attrs[static_cast<std::size_t>(col - 1)] = kWantsChat;
  return attrs;
}

class StatusLineTest : public KitSessionTest {
 protected:
  void SetUp() override {
    KitSessionTest::SetUp();
    // The status line keeps state between calls, such as the page that is showing, so it is reset
    // before the record is filled. Page 10 in the record stands for no page shown.
    ResetStatusLine();
    BbsConfigImage& config = Session().BbsConfigRecord;
    config.SetStatusFg(15);
    config.SetStatusBg(1);
    config.SetWantsChatFg(14);
    config.SetWantsChatBg(4);
    Session().ExitInfoRecord.SetStatusPage(10);
    SetStatusLine(false);
    ShortRecord();
  }

  static void ShortRecord() {
    ExitInfoImage& r = Session().ExitInfoRecord;
    r.SetUserName("Ola Nordmann");
    r.SetUserLocation("Bergen");
    r.SetBaudRate(2400);
    r.SetSecurity(100);
    r.SetTimeLeft(45);
    r.SetVoicePhone("55-654321");
    r.SetDataPhone("55-123456");
    r.SetLastCallTime("21:15");
    r.SetLastCallDate("11-30-26");
    r.SetFirstCallDate("01-02-95");
    r.SetBirthDate("07-14-80");
    r.SetTimesCalled(77);
    r.SetUploadKb(300);
    r.SetUploadCount(4);
    r.SetDownloadKb(1000);
    r.SetDownloadCount(10);
    // The flags are shown from the lowest bit on: 0x05 gives X-X----- and 0x80 gives -------X.
    r.SetUserFlags(0, 0x05);
    r.SetUserFlags(1, 0xFF);
    r.SetUserFlags(2, 0x80);
    r.SetLastCallerName("Kari");
    r.SetTotalCalls(31337);
    r.SetUserComment("  likes mods ");
    r.SetMsgsPosted(42);
    r.SetHighRead(1234);
    r.SetUserGroup(5);
    r.SetNetmailCredit(250);
    r.SetUserHandle("Fjellrev");
    Session().LineNumber = 2;
    Session().LanguageRecord.SetName("Norsk");
  }

  // Changes only some of the fields and relies on ShortRecord() having run just before for the
  // rest, such as the data phone and the dates. What it switches on beyond ShortRecord()'s fields
  // has to be switched off again after each case.
  static void LongRecord() {
    ExitInfoImage& r = Session().ExitInfoRecord;
    r.SetUserName("Bartholomew Fitzgerald Montgomery X");  // 35
    r.SetUserLocation("Llanfairpwllgwyngyllgogery");       // 25 kept
    r.SetBaudRate(38400);
    r.SetIemsiSession(true);
    r.SetSysopNext(true);
    r.SetWantsChat(true);
    r.SetSecurity(65000);
    r.SetTimeLeft(1000);
    r.SetVoicePhone("+47-55-1234567x");
    r.SetLastCallerName(std::string(60, 'k'));
    r.SetEventStatus(1);
    r.SetEventTime("04:30");
    r.SetEventErrorlevel(99);
    r.SetUserComment("   ");
    r.SetRemoteSoftware("FrontDoor Term 2.26 SN1234");
    r.SetRemoteRequests("ASCII,ANSI");
    Session().LineNumber = 12;
    Session().AvatarOn = true;
    std::ofstream("PAGESTAT.RA", std::ios::binary) << "2\r\n";
  }
};

struct PageCase {
  const char* name;
  bool long_record;
  int page;
  std::string first;
  std::string second;
  std::vector<std::uint8_t> second_attrs;
  bool without_iemsi = false;
};

TEST_F(StatusLineTest, EveryPageShowsItsTwoLines) {
  // The name and place give way to the tags on their right. With [EMSI] at column 52 the text is
  // cut to 50 characters; without it there is room for 57 before the paging tag at column 59.
  const std::string long_name_from = "Bartholomew Fitzgerald Montgomery X from Llanfairp";  // 50
  const PageCase cases[] = {
      {"page 1", false, 1,
       Cols({{1, "Ola Nordmann from Bergen at 2400 bps"}, {59, "[PAGE ON]"}, {70, "[Line: 2]"}}),
       Cols({{1, "Security: 100   Time: 45 mins "}, {44, "[ANSI]"}, {70, "[F9]=Help"}}), StatusAttrs()},
      {"page 1, long fields", true, 1,
       Cols({{1, long_name_from}, {52, "[EMSI]"}, {59, "[PAGE OFF]"}, {70, "[Line:12]"}}),
       Cols({{1, "Security: 65000 Time: 1000 mins "}, {39, "[SN]"}, {44, "[ANSI]"}, {51, "[AVT]"},
             {57, "[WANTS CHAT]"}, {70, "[F9]=Help"}}),
       StatusAttrs(57, 68)},
      {"page 1, long fields without IEMSI", true, 1,
       Cols({{1, "Bartholomew Fitzgerald Montgomery X from Llanfairpwllgwyn"}, {59, "[PAGE OFF]"},
             {70, "[Line:12]"}}),
       Cols({{1, "Security: 65000 Time: 1000 mins "}, {39, "[SN]"}, {44, "[ANSI]"}, {51, "[AVT]"},
             {57, "[WANTS CHAT]"}, {70, "[F9]=Help"}}),
       StatusAttrs(57, 68), true},
      {"page 2", false, 2,
       Cols({{1, "Voice#: 55-654321"}, {23, "Last Call    : 21:15 on 30-Nov-26  First Call : 02-Jan-95"}}),
       Cols({{1, "Data #: 55-123456"}, {23, "Times Called : 77"}, {48, "Age : 46"},
             {59, "Birthdate : 14-Jul-80"}}),
       StatusAttrs()},
      {"page 2, long phone", true, 2,
       Cols({{1, "Voice#: +47-55-1234567x"}, {24, "Last Call    : 21:15 on 30-Nov-26  First Call : 02-Jan-95"}}),
       Cols({{1, "Data #: 55-123456"}, {23, "Times Called : 77"}, {48, "Age : 46"},
             {59, "Birthdate : 14-Jul-80"}}),
       StatusAttrs()},
      {"page 3", false, 3, Cols({{1, "UpLoads: 300k, 4 files"}, {33, "Downloads: 1000k, 10 files"}}),
       Cols({{1, "Flags: (A):X-X-----  (B):XXXXXXXX  (C):-------X  (D):--------"}}), StatusAttrs()},
      {"page 4", false, 4, Cols({{1, "Last Caller: Kari    Total System Calls : 31337"}, {68, "[Time:12:00]"}}),
       Cols({{1, "Next Event: none, errlvl: 0, Com: likes mods"}}), StatusAttrs()},
      {"page 4, long name, event, blank comment", true, 4,
       ("Last Caller: " + std::string(60, 'k') + "    Total System Calls : 31337").substr(0, 80),
       Cols({{1, "Next Event: 04:30, errlvl: 99"}}), StatusAttrs()},
      {"page 5", false, 5,
       Cols({{1, "Msgs posted    : 42"}, {30, "Highread : 1234"}, {61, "Norsk"}, {68, "Group : 5"}}),
       Cols({{1, "Netmail credit : 250"}, {30, "Handle   : Fjellrev"}}), StatusAttrs()},
      {"page 6", false, 6, Cols({{32, kStatusKitName}}), Cols({{18, kStatusKitHelp}}), StatusAttrs()},
      {"page 7 without IEMSI", false, 7, Cols({{1, "No IEMSI session established."}}), Cols({}),
       StatusAttrs()},
      {"page 7 with IEMSI", true, 7, Cols({{1, "Remote is using FrontDoor Term 2.26 "}}),
       Cols({{1, "Serial number SN1234"}, {70, "ASCII,ANSI"}}), StatusAttrs()},
      {"page 8", false, 8, Cols({}), Cols({}), StatusAttrs()},
      {"page 9", false, 9,
       Cols({{1, "ALT: [C]hat [G]arbage [H]angup [L]ockOut [N]extOn [Q]uit to BBS"}}),
       Cols({{1, "     [S]ecurity [O]verride Paging  \x18-Inc Time \x19-Dec Time  [F1]-[F7]=Extra Stats"}}),
       StatusAttrs()},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShortRecord();
    if (c.long_record) LongRecord();
    // This has to come after LongRecord(), which turns the IEMSI session on.
    if (c.without_iemsi) Session().ExitInfoRecord.SetIemsiSession(false);
    // Adding ten forces a full redraw. Page 1 is shown three times in a row with different data,
    // and a plain request for a page already on the screen would draw nothing.
    DoorStatusPage(c.page + 10);
    EXPECT_EQ(CellsText(23), c.first);
    EXPECT_EQ(CellsText(24), c.second);
    EXPECT_EQ(CellsAttr(23), StatusAttrs());
    EXPECT_EQ(CellsAttr(24), c.second_attrs);
    // ShortRecord() does not touch these settings, so they would leak into the next case. The
    // event's time and errorlevel do stay behind, but with status 0 page 4 shows "none" and 0 in
    // their place.
    std::remove("PAGESTAT.RA");
    Session().AvatarOn = false;
    Session().ExitInfoRecord.SetIemsiSession(false);
    Session().ExitInfoRecord.SetSysopNext(false);
    Session().ExitInfoRecord.SetWantsChat(false);
    Session().ExitInfoRecord.SetEventStatus(0);
  }
}

TEST_F(StatusLineTest, WithoutConfigTheAreaIsBlackOnLightGrey) {
  Session().BbsConfigRecord.Clear();
  SetConfigDefaults("");
  DoorStatusPage(11);
  // The default colours are foreground 0 on background 7, which gives 0x70. The chat tag below
  // uses 7 on 0 with the blink bit, 0x87.
  EXPECT_EQ(CellAttr(0, 23), 0x70);
  Session().ExitInfoRecord.SetWantsChat(true);
  DoorStatusPage(11);
  EXPECT_EQ(CellAttr(56, 24), 0x87);
}

TEST_F(StatusLineTest, ShowingAPageTakesLines24And25AndTheCursorLeavesThem) {
  LocalGotoXY(10, 25);
  DoorStatusPage(3);
  EXPECT_EQ(LocalScreen().window_bottom, 22);
  EXPECT_EQ(LocalWhereX(), 10);
  EXPECT_EQ(LocalWhereY(), 23);
  LocalGotoXY(5, 20);
  DoorStatusPage(4);  // page to page: window and cursor stay
  EXPECT_EQ(LocalScreen().window_bottom, 22);
  EXPECT_EQ(LocalWhereY(), 20);
  // Switching off gives the window all 25 lines back and blanks the two status lines in the normal
  // colour 7, without moving the cursor.
  DoorStatusPage(10);
  EXPECT_EQ(LocalScreen().window_bottom, 24);
  EXPECT_EQ(LocalWhereX(), 5);
  EXPECT_EQ(LocalWhereY(), 20);
  EXPECT_EQ(CellsText(23), std::string(80, ' '));
  EXPECT_EQ(CellsAttr(24), std::vector<std::uint8_t>(80, 7));
}

TEST_F(StatusLineTest, RequestsThatChangeNothingTouchNothing) {
  DoorStatusPage(1);
  // The z marks a cell that any redraw would overwrite with the O of the caller's name. While it
  // stands, nothing has been drawn.
  PutCell(0, 23, 'z', 7);
  DoorStatusPage(1);  // already shown
  DoorStatusPage(0);
  DoorStatusPage(21);
  EXPECT_EQ(CellChar(0, 23), 'z');
  DoorStatusPage(11);  // F1 redraws
  EXPECT_EQ(CellChar(0, 23), 'O');

  DoorStatusPage(20);  // F10 switches off
  PutCell(0, 23, 'z', 0x40);
  DoorStatusPage(20);  // and again while off: lines 24 and 25 stay as they are
  EXPECT_EQ(CellChar(0, 23), 'z');
  EXPECT_EQ(CellAttr(0, 23), 0x40);
  EXPECT_EQ(LocalScreen().window_bottom, 24);
}

TEST_F(StatusLineTest, TheWatchRefreshesTheMinutesAndTheChatTagInPlace) {
  DoorStatusPage(1);
  PutCell(0, 24, 'z', 7);  // a cell outside the fields
  RefreshStatusFields();
  EXPECT_EQ(CellChar(0, 24), 'z');  // nothing changed, nothing written

  Session().ExitInfoRecord.SetTimeLeft(9);
  Session().ExitInfoRecord.SetWantsChat(true);
  RefreshStatusFields();
  // The minutes take ten cells from column 23. Their trailing blanks matter, because "9 mins" is
  // shorter than the "45 mins" it replaces.
  EXPECT_EQ(CellsText(24).substr(22, 10), "9 mins    ");
  EXPECT_EQ(CellsText(24).substr(56, 12), "[WANTS CHAT]");
  EXPECT_EQ(CellAttr(56, 24), kWantsChat);
  EXPECT_EQ(CellChar(0, 24), 'z');

  // The refresh only ever adds the tag. Clearing the request leaves it on the screen, and the text
  // colour has to be back at 7 for the door's own output.
  Session().ExitInfoRecord.SetWantsChat(false);
  RefreshStatusFields();
  EXPECT_EQ(CellsText(24).substr(56, 12), "[WANTS CHAT]");  // until the next full redraw
  EXPECT_EQ(TextAttr, 7);
}

TEST_F(StatusLineTest, PageFoursClockMovesOnOnceAMinute) {
  DoorTimeWatch();
  DoorStatusPage(4);
  // After 59 seconds the minute is still 12:00, and two seconds more take the clock to 12:01. Only
  // then may the tag change.
  AdvanceTestClock(59 * 1000);
  RefreshStatusFields();
  EXPECT_EQ(CellsText(23).substr(67, 12), "[Time:12:00]");
  AdvanceTestClock(2 * 1000);
  RefreshStatusFields();
  EXPECT_EQ(CellsText(23).substr(67, 12), "[Time:12:01]");
  EXPECT_EQ(CellAttr(67, 23), kStatus);
}

TEST_F(StatusLineTest, AMinuteStepRedrawsThePage) {
  DoorStatusPage(1);
  PutCell(0, 23, 'z', 7);
  Session().IdleCountingOn = false;
  // The PC timer ticks about 18.2 times a second, so 1092 ticks are one minute and the time left
  // falls from 45 to 44. The marked cell lies outside the refreshed fields, so finding the O there
  // proves a full redraw.
  EXPECT_EQ(PollTicks(1092), -1);
  EXPECT_EQ(CellChar(0, 23), 'O');
  EXPECT_EQ(CellsText(24).substr(22, 10), "44 mins   ");
}

}  // namespace
