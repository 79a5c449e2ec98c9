/*
 * Drives the two-part chat screen with scripted keys from the sysop and the caller, then checks
 * the rows that are shown and, for some cases, the bytes sent to the caller. The sysop's title is
 * on row 1 with the typed text below it, and the caller's title and text fill the lower half. Each
 * half has its own cursor and insert mode. The key scripts finish with LookThenEsc(), and the
 * tests read the screen by row number through Seen(). Tests that run the chat more than once renew
 * the serial loopback between runs.
 */
#include "doorkit/console/split_screen_chat.h"

#include <gtest/gtest.h>

#include <string>

#include "doorkit/door.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "support/chat_fixture.h"

namespace {

using namespace chat_test;

// An extended key is a zero byte followed by its scan code. The initializer list keeps that zero
// byte, which a C string would take as its end.
std::string Ext(std::uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }
// The caller's terminal keys for the extended keys the door translates.
const std::string kCallerIns = "\x16";

class SplitScreenChatTest : public ChatTest {};

TEST_F(SplitScreenChatTest, TheHalvesFollowTheScreenLength) {
  struct Case {
    int length;
    int caller_title;
    int sysop_last;
    int caller_first, caller_last;
  };
  // The caller's title is on row length / 2 + 1 in whole numbers: 23 gives 12 and 20 gives 11. The
  // sysop's text ends one row above it and the caller's starts one row below.
  for (const Case& c : {Case{23, 12, 11, 13, 23}, Case{20, 11, 10, 12, 20}}) {
    SCOPED_TRACE(c.length);
    Session().ExitInfoRecord.SetScreenLength(static_cast<std::uint16_t>(c.length));
    std::string sysop, caller;
    // The Enter goes between the lines and not after the last one, because an Enter on the bottom
    // row would scroll the half and shift the expected rows.
    for (int line = 2; line <= c.sysop_last; ++line) sysop += (line > 2 ? "\r" : "") + std::string("s") + std::to_string(line);
    for (int line = c.caller_first; line <= c.caller_last; ++line)
      caller += (line > c.caller_first ? "\r" : "") + std::string("c") + std::to_string(line);
    EXPECT_EQ(Run(SplitScreenChat, {Sysop(sysop), Caller(caller), LookThenEsc()}), 0);
    EXPECT_EQ(Seen()[1], "Kari Sysop");
    EXPECT_EQ(Seen()[c.caller_title], "Ola Nordmann");
    for (int line = 2; line <= c.sysop_last; ++line) EXPECT_EQ(Seen()[line], "s" + std::to_string(line));
    for (int line = c.caller_first; line <= c.caller_last; ++line)
      EXPECT_EQ(Seen()[line], "c" + std::to_string(line));
    UseSerialLoopback();
  }
}

TEST_F(SplitScreenChatTest, AWordAcrossTheMarginMovesToTheNextRowWhole) {
  // A row holds 79 characters. After 75 letters and a blank only "wor" would fit, so the whole
  // word moves down and the typing goes on behind it.
  const std::string typed = std::string(75, 'a') + " word";
  EXPECT_EQ(Run(SplitScreenChat, {Caller(typed + "s"), LookThenEsc()}), 0);
  EXPECT_EQ(Seen()[13], std::string(75, 'a'));
  EXPECT_EQ(Seen()[14], "words");
}

TEST_F(SplitScreenChatTest, InsertModeShiftsTheLineAndShowsItsMark) {
  // After "acd" two steps left put the cursor on the c, so the inserted b pushes "cd" to the
  // right. The caller's script presses no Ins and its y replaces the z.
  EXPECT_EQ(Run(SplitScreenChat, {Sysop("acd" + Ext(kScanLeft) + Ext(kScanLeft) + Ext(kScanIns) + "b"),
                                  Caller("xz" + Ext(kScanLeft) + "y"), LookThenEsc()}),
            0);
  EXPECT_EQ(Seen()[2], "abcd");
  EXPECT_EQ(Seen()[1], "Kari Sysop" + std::string(64, ' ') + "I");
  EXPECT_EQ(Seen()[13], "xy");  // the caller's half overwrites
}

TEST_F(SplitScreenChatTest, DelAndBackspaceBytesForEachEmulation) {
  struct Case {
    Emulation emulation;
    std::string keys;
    std::string sent_after_typing;
    const char* shown;
  };
  // AVATAR has a command of its own for deleting a character. For ANSI the rest of the line is
  // sent again with a blank behind it to wipe the old last cell, and that blank also tells the
  // redraw from the typed "abcd".
  const Case cases[] = {
      {Emulation::kAvatar, "abcd" + Ext(kScanHome) + Ext(kScanDel), "\x16\x0E", "bcd"},
      {Emulation::kAnsi, "abcd" + Ext(kScanHome) + Ext(kScanDel), "bcd ", "bcd"},
      {Emulation::kAvatar, "abcd" + Ext(kScanLeft) + "\b", "\x16\x0E", "abd"},
      {Emulation::kAnsi, "abcd" + Ext(kScanLeft) + "\b", "d ", "abd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown + std::to_string(static_cast<int>(c.emulation)));
    SetEmulation(c.emulation);
    UseSerialLoopback();
    ForgetSent();
    EXPECT_EQ(Run(SplitScreenChat, {Sysop(c.keys), LookThenEsc()}), 0);
    EXPECT_EQ(Seen()[2], c.shown);
    EXPECT_NE(SentToCaller().find(c.sent_after_typing), std::string::npos);
  }
}

TEST_F(SplitScreenChatTest, AHalfScrollsByOneLineForAvatarAndByFiveRedrawnForAnsi) {
  std::string rows;
  for (int i = 1; i <= 11; ++i) rows += "r" + std::to_string(i) + "\r";  // 10 rows in the sysop's half
  rows += "x";
  SetEmulation(Emulation::kAvatar);
  EXPECT_EQ(Run(SplitScreenChat, {Sysop(rows), LookThenEsc()}), 0);
  // The bytes after the command ask for one line within rows 2 to 11 and columns 1 to 80, which is
  // the sysop's half alone.
  EXPECT_NE(SentToCaller().find(std::string("\x16\x0A\x01\x02\x01\x0B\x50", 7)), std::string::npos);
  EXPECT_EQ(Seen()[2], "r3");
  EXPECT_EQ(Seen()[10], "r11");
  EXPECT_EQ(Seen()[11], "x");

  SetEmulation(Emulation::kAnsi);
  UseSerialLoopback();
  ForgetSent();
  EXPECT_EQ(Run(SplitScreenChat, {Sysop(rows), LookThenEsc()}), 0);
  EXPECT_EQ(SentToCaller().find("\x16\x0A"), std::string::npos);
  // The Enter after r10 finds the half full and drops r1 to r5 at once. r6 is then on row 2, r11
  // lands on row 7 and x on row 8, and the rows below stay empty for further lines.
  EXPECT_EQ(Seen()[2], "r6");
  EXPECT_EQ(Seen()[7], "r11");
  EXPECT_EQ(Seen()[8], "x");
  EXPECT_EQ(Seen()[9], "");
}

TEST_F(SplitScreenChatTest, ArrowsMoveTheCursorAndTheTimeKeysComeBack) {
  const auto up = Session().HotKeyTable[kScanUp];
  ASSERT_NE(up, nullptr);
  Session().ExitInfoRecord.SetTimeLeft(40);
  // Outside the chat these arrows change the time left. One step up and two down would not cancel
  // out, so an unchanged 40 shows that the chat took over the keys.
  EXPECT_EQ(Run(SplitScreenChat, {Sysop("a\rb" + Ext(kScanUp) + Ext(kScanEnd) + "c" + Ext(kScanDown) + Ext(kScanDown)),
                                  LookThenEsc()}),
            0);
  EXPECT_EQ(Seen()[2], "ac");
  EXPECT_EQ(Seen()[3], "b");
  EXPECT_EQ(Session().ExitInfoRecord.TimeLeft(), 40);
  EXPECT_EQ(Session().HotKeyTable[kScanUp], up);
}

TEST_F(SplitScreenChatTest, EndNeverPassesTheLastColumnAndNoLineGrows) {
  // A full line (made in insert mode): End stops on the last column, and what is typed there
  // takes that column's place.
  const std::string home = "\x1b[H", end = "\x1b[K";
  // Inserting z before 78 letters fills all 79 columns. The exclamation mark therefore replaces
  // the last q, leaving 77 of them, and nothing wraps to row 14.
  EXPECT_EQ(Run(SplitScreenChat, {Caller(std::string(78, 'q') + home + kCallerIns + "z" + end + "!"), LookThenEsc()}), 0);
  EXPECT_EQ(Seen()[13], "z" + std::string(77, 'q') + "!");
  EXPECT_EQ(Seen()[14], "");
}

TEST_F(SplitScreenChatTest, ANameFromTheDropFileIsShownAsWritten) {
  // The backquote sequence has to come out letter by letter instead of acting on the screen, and
  // the control byte 0x0B is shown as a blank.
  Session().ExitInfoRecord.SetUserName("`g1,1:Eve\x0BX");
  EXPECT_EQ(Run(SplitScreenChat, {LookThenEsc()}), 0);
  EXPECT_EQ(Seen()[12], "`g1,1:Eve X");
  EXPECT_TRUE(LoopbackDtr());
}

}  // namespace
