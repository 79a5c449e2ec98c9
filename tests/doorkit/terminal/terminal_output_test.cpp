/*
 * Runs the door's output operations (colours, cursor moves, clearing, repeating) against a fake
 * caller and a local screen. A case sets the emulation and a known starting colour or cursor,
 * drops the bytes recorded so far with ForgetSent, calls one operation and compares what went out
 * with what the local side now holds. TextAttr is the local colour and Session().RemoteAttr the
 * colour the caller's terminal is taken to show; colour changes are sent as the difference between
 * them, so both need a known start. The last test runs the same operations before a session
 * exists, where the local screen alone may change.
 */
#include "doorkit/terminal/terminal_output.h"

#include <gtest/gtest.h>

#include <string>

#include "doorkit/door.h"
#include "support/terminal_fixture.h"

namespace {

using namespace terminal_test;

class TerminalOutputTest : public SessionTest {};

// ---- Colours -----------------------------------------------------------------------------

struct ColourOpCase {
  const char* name;
  // Loaded into both TextAttr and RemoteAttr, so the two sides agree before the operation runs.
  std::uint8_t before;
  // A lambda without captures converts to this pointer, which keeps the table plain data.
  void (*op)();
  Emulation emulation;
  // The exact bytes expected. As a C string it ends at the first zero byte, so a sequence holding
  // a 0 could not be listed here.
  const char* sent;
  std::uint8_t after;
};

// Attributes hold the foreground in the low four bits, the background in bits 4 to 6 and blink in
// bit 7. Colour 23 is 16 + 7, grey with blink, hence 0x87. Low video takes 0x1F to 0x17: bold goes
// only with a reset, which also drops the blue background, so 44 is sent again.
TEST_F(TerminalOutputTest, ColourOperationsSendTheChangeInTheCallersEmulation) {
  const ColourOpCase cases[] = {
      {"white after grey", 0x07, [] { DoorTextColor(15); }, Emulation::kAnsi, "\x1B[1m", 0x0F},
      {"grey after bold white", 0x0F, [] { DoorTextColor(7); }, Emulation::kAnsi, "\x1B[0m", 0x07},
      {"23 blinks", 0x07, [] { DoorTextColor(23); }, Emulation::kAnsi, "\x1B[5m", 0x87},
      {"background", 0x07, [] { DoorTextBackground(1); }, Emulation::kAnsi, "\x1B[44m", 0x17},
      {"high video", 0x07, [] { DoorHighVideo(); }, Emulation::kAnsi, "\x1B[1m", 0x0F},
      {"low video", 0x1F, [] { DoorLowVideo(); }, Emulation::kAnsi, "\x1B[0;44m", 0x17},
      {"same colour", 0x0E, [] { DoorTextColor(14); }, Emulation::kAnsi, "", 0x0E},
      {"avatar white", 0x07, [] { DoorTextColor(15); }, Emulation::kAvatar, "\x16\x01\x0F", 0x0F},
      {"avatar blink", 0x07, [] { DoorTextColor(23); }, Emulation::kAvatar,
       "\x16\x01\x07\x16\x02", 0x87},
      {"plain", 0x07, [] { DoorTextColor(14); }, Emulation::kPlain, "", 0x0E},
  };
  for (const ColourOpCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetEmulation(c.emulation);
    TextAttr = c.before;
    // Without this the remote colour left by the previous case would be the base of the
    // difference, and "same colour" would send bytes.
    Session().RemoteAttr = c.before;
    // Set for each case so that the check at the end can see an Avatar colour command switch it
    // off.
    AvatarInsertMode = true;
    ForgetSent();
    c.op();
    EXPECT_EQ(SentToCaller(), c.sent);
    EXPECT_EQ(TextAttr, c.after);
    if (c.emulation == Emulation::kPlain) {
      EXPECT_EQ(Session().RemoteAttr, c.before);  // a plain terminal shows no colour to track
    } else {
      EXPECT_EQ(Session().RemoteAttr, c.after);
    }
    if (c.emulation == Emulation::kAvatar) {
      EXPECT_FALSE(AvatarInsertMode);
    }
  }
}

// The port stays open in these two, to show that the operation itself sends nothing.
TEST_F(TerminalOutputTest, ALocalSessionTracksTheColourButSendsNothing) {
  // The session flag alone must stop the bytes, while RemoteAttr still follows the new colour.
  Session().LocalSession = true;
  DoorTextColor(14);
  EXPECT_EQ(SentToCaller(), "");
  EXPECT_EQ(Session().RemoteAttr, 0x0E);
}

// TextAttr is assigned directly here, so nothing reaches the caller until SyncRemoteAttr. Going
// from 0xFF to 0x07 drops bold and blink, which takes the reset; the reset state is already grey
// on black, so no colour code follows it.
TEST_F(TerminalOutputTest, SyncAfterADirectChangeGoesThroughAFullReset) {
  TextAttr = 0xFF;
  SyncRemoteAttr();
  ForgetSent();
  TextAttr = 0x07;
  SyncRemoteAttr();
  EXPECT_EQ(SentToCaller(), "\x1B[0m");
}

// ---- Cursor ------------------------------------------------------------------------------

TEST_F(TerminalOutputTest, AMoveToTheCurrentPositionSendsNothingInEveryEmulation) {
  // No ForgetSent is needed between rounds, since each round must send nothing. DeviceText is
  // checked too because plain moves are written out as text.
  for (Emulation e : {Emulation::kPlain, Emulation::kAnsi, Emulation::kAvatar}) {
    SetEmulation(e);
    LocalGotoXY(10, 5);
    DoorGotoXY(10, 5);
    EXPECT_EQ(SentToCaller(), "");
    EXPECT_EQ(DeviceText(), "");
  }
}

struct GotoCase {
  // Whether the status line is shown, which decides if the last rows can be reached: row 24 ends
  // as 23 with it, and row 25 is allowed without it.
  bool status_line;
  // Start column and row, then the column and row asked for, all counted from 1.
  int fx, fy, x, y;
  const char* sent;
  int at_x, at_y;
};

// The bytes count the clamped distance, not the one asked for: column 90 becomes 80, and from
// column 5 that is 75 to the right.
TEST_F(TerminalOutputTest, AnsiMovesAreClampedToTheDoorsRows) {
  const GotoCase cases[] = {
      {false, 10, 5, 10, 6, "\x1B[1B", 10, 6},
      {false, 30, 5, 2, 5, "\x1B[28D", 2, 5},
      {true, 5, 5, 5, 24, "\x1B[18B", 5, 23},   // row 24 belongs to the status line
      {false, 5, 5, 5, 25, "\x1B[20B", 5, 25},  // reachable when the line is hidden
      {false, 5, 5, 90, 5, "\x1B[75C", 80, 5},
      {false, 5, 5, 0, 0, "\x1B[H", 1, 1},      // 0 is taken as 1
  };
  for (const GotoCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    SetStatusLine(c.status_line);
    // The local cursor is the start from which the relative moves are counted, so it has to be
    // placed before the operation.
    LocalGotoXY(c.fx, c.fy);
    ForgetSent();
    DoorGotoXY(c.x, c.y);
    EXPECT_EQ(SentToCaller(), c.sent);
    EXPECT_EQ(LocalWhereX(), c.at_x);
    EXPECT_EQ(LocalWhereY(), c.at_y);
  }
}

TEST_F(TerminalOutputTest, AnsiInALocalSessionMovesOnlyTheLocalCursor) {
  Session().LocalSession = true;
  DoorGotoXY(40, 12);
  EXPECT_EQ(SentToCaller(), "");
  EXPECT_EQ(LocalWhereX(), 40);
  EXPECT_EQ(LocalWhereY(), 12);
}

// From column 10 to 11 is one step and has its own two-byte command. From 11,5 to 40,12 takes the
// absolute form, with the row (0x0C = 12) before the column (0x28 = 40).
TEST_F(TerminalOutputTest, AvatarMovesEndInsertMode) {
  SetEmulation(Emulation::kAvatar);
  LocalGotoXY(10, 5);
  AvatarInsertMode = true;
  DoorGotoXY(11, 5);
  EXPECT_EQ(SentToCaller(), "\x16\x06");
  EXPECT_FALSE(AvatarInsertMode);
  ForgetSent();
  DoorGotoXY(40, 12);
  EXPECT_EQ(SentToCaller(), "\x16\x08\x0C\x28");
  EXPECT_EQ(LocalWhereX(), 40);
  EXPECT_EQ(LocalWhereY(), 12);
}

// A plain terminal has no cursor commands, so the move is made of ordinary output. From 5,3 to 8,5
// two line ends lead to column 1 of row 5, and seven blanks then lead to column 8.
TEST_F(TerminalOutputTest, PlainMovesWalkWithLineEndsBlanksAndBackspaces) {
  SetEmulation(Emulation::kPlain);
  LocalGotoXY(5, 3);
  DoorGotoXY(8, 5);
  EXPECT_EQ(DeviceText(), "\r\n\r\n       ");
  EXPECT_EQ(SentToCaller(), "\r\n\r\n       ");
  EXPECT_EQ(LocalWhereX(), 8);
  EXPECT_EQ(LocalWhereY(), 5);

  // Only the local text is dropped here, so the second move is checked through DeviceText and the
  // cursor, not through SentToCaller.
  DeviceText().clear();
  DoorGotoXY(4, 2);  // a row above cannot be reached: only the column follows
  EXPECT_EQ(DeviceText(), "\b\b\b\b");
  EXPECT_EQ(LocalWhereX(), 4);
  EXPECT_EQ(LocalWhereY(), 5);
}

// On the window's last row a line end scrolls and the row number stays at 10, so a walk that
// waited for row 12 would never finish. The size check is an upper bound, twice the window's
// width, not an exact text.
TEST_F(TerminalOutputTest, PlainMovesStopWhereTheWindowEnds) {
  SetEmulation(Emulation::kPlain);
  LocalWindow(1, 1, 20, 10);
  LocalGotoXY(1, 10);
  DoorGotoXY(30, 12);  // beyond the window: the walk ends instead of scrolling forever
  EXPECT_EQ(LocalWhereY(), 10);
  EXPECT_LE(DeviceText().size(), 40u);
}

// ---- Clearing ----------------------------------------------------------------------------

struct ClearCase {
  const char* name;
  Emulation emulation;
  // Matters to plain callers only: the ANSI and Avatar cases leave it off and are cleared all the
  // same.
  bool clear_setting;
  const char* sent;
};

// The colon is taken away again by backspace, blank, backspace before the clear. A plain caller
// with the setting gets the same bytes as an Avatar one, and here RemoteAttr follows even in plain
// emulation.
TEST_F(TerminalOutputTest, ClearScreenShowsAColonAndClearsBothScreensInCyan) {
  const ClearCase cases[] = {
      {"ansi", Emulation::kAnsi, false, ":\b \b\x1B[0;36m\x1B[2J\x1B[H"},
      {"avatar", Emulation::kAvatar, false, ":\b \b\x16\x01\x03\x0C"},
      {"plain who asked", Emulation::kPlain, true, ":\b \b\x16\x01\x03\x0C"},
  };
  for (const ClearCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetEmulation(c.emulation);
    Session().ExitInfoRecord.SetU8(kUserAttrOffset, c.clear_setting ? 0x02 : 0x00);
    // Puts a letter in the cell checked below, so that a blank there proves the clear.
    LocalWrite("text");
    ForgetSent();
    AvatarInsertMode = true;
    DoorClrScr();
    EXPECT_EQ(SentToCaller(), c.sent);
    EXPECT_EQ(TextAttr, 3);
    EXPECT_EQ(Session().RemoteAttr, 3);
    // Cells are counted from 0 and the cursor from 1, so both checks mean the top left corner.
    EXPECT_EQ(CellChar(0, 0), ' ');
    EXPECT_EQ(CellAttr(0, 0), 3);
    EXPECT_EQ(LocalWhereX(), 1);
    EXPECT_EQ(LocalWhereY(), 1);
    if (c.emulation != Emulation::kAnsi) {
      EXPECT_FALSE(AvatarInsertMode);
    }
  }
}

// Neither side is cleared, so the local screen goes on showing what the caller sees, and the
// colour stays at 7 instead of turning cyan.
TEST_F(TerminalOutputTest, ClearScreenForAPlainCallerWithoutTheSettingClearsNothing) {
  SetEmulation(Emulation::kPlain);
  Session().ExitInfoRecord.SetU8(kUserAttrOffset, 0xFD);  // every bit but the setting
  LocalWrite("text");
  DoorClrScr();
  EXPECT_EQ(SentToCaller(), "");
  EXPECT_EQ(RowText(1).substr(0, 4), "text");
  EXPECT_EQ(TextAttr, 7);
}

// The cursor stands on column 3, so "ab" survives. For a plain terminal nothing is sent and the
// local row stays whole as well.
TEST_F(TerminalOutputTest, ClearToEndOfLinePerEmulation) {
  const struct {
    Emulation emulation;
    const char* sent;
    bool cleared;
  } cases[] = {
      {Emulation::kAnsi, "\x1B[K", true},
      {Emulation::kAvatar, "\x16\x07", true},
      {Emulation::kPlain, "", false},
  };
  for (const auto& c : cases) {
    SetEmulation(c.emulation);
    LocalGotoXY(1, 1);
    LocalWrite("abcdef");
    LocalGotoXY(3, 1);
    ForgetSent();
    DoorClrEol();
    EXPECT_EQ(SentToCaller(), c.sent);
    EXPECT_EQ(RowText(1).substr(0, 6), c.cleared ? "ab    " : "abcdef");
  }
}

TEST_F(TerminalOutputTest, ClearToEndOfLineInALocalSessionClearsLocally) {
  Session().LocalSession = true;
  SetFossilPort(kNoFossilPort);
  LocalWrite("abcdef");
  LocalGotoXY(3, 1);
  DoorClrEol();
  EXPECT_EQ(SentToCaller(), "");
  EXPECT_EQ(LoopbackCalls().size(), 0u);  // port 255: the driver is never asked
  EXPECT_EQ(RowText(1).substr(0, 6), "ab    ");
}

// ---- Repeating ---------------------------------------------------------------------------

TEST_F(TerminalOutputTest, RepeatCharUsesTheAvatarCommandFromThreeOn) {
  // The command takes three bytes whatever the count: 0x19, the character and the number, here
  // 0x28 for 40. Two characters are shorter written out.
  SetEmulation(Emulation::kAvatar);
  DoorRepeatChar('-', 2);
  EXPECT_EQ(DeviceText(), "--");
  DeviceText().clear();
  ForgetSent();
  DoorRepeatChar('-', 40);
  EXPECT_EQ(DeviceText(), "\x19-\x28");
  EXPECT_EQ(SentToCaller(), "\x19-\x28");
  EXPECT_EQ(RowText(1).substr(0, 43), std::string(42, '-') + " ");  // 2 + 40 locally
}

TEST_F(TerminalOutputTest, RepeatCharForAnsiWritesTheCharacters) {
  DoorRepeatChar('=', 5);
  EXPECT_EQ(DeviceText(), "=====");
  EXPECT_EQ(SentToCaller(), "=====");
}

// ---- Before the session runs -------------------------------------------------------------

class BeforeSessionTest : public LocalOnlyTest {};

// The colour calls take the attribute to 0x0E, then 0x1E, which high video leaves as it is and low
// video turns into 0x16. RemoteAttr must stay at 7, unlike in a local session, where it follows.
TEST_F(BeforeSessionTest, EveryOperationActsOnTheLocalScreenOnly) {
  for (Emulation e : {Emulation::kAnsi, Emulation::kAvatar}) {
    SetEmulation(e);
    ResetLocalScreen();
    DoorTextColor(14);
    DoorTextBackground(1);
    DoorHighVideo();
    DoorLowVideo();
    EXPECT_EQ(TextAttr, 0x16);
    DoorGotoXY(10, 24);  // no status line rule yet
    EXPECT_EQ(LocalWhereX(), 10);
    EXPECT_EQ(LocalWhereY(), 24);
    DoorRepeatChar('-', 5);
    EXPECT_EQ(RowText(24).substr(9, 6), "----- ");
    // The five dashes fill columns 10 to 14; clearing from column 12 leaves two.
    DoorGotoXY(12, 24);
    DoorClrEol();
    EXPECT_EQ(RowText(24).substr(9, 6), "--    ");
    DoorClrScr();
    EXPECT_EQ(CellAttr(0, 0), 0x16);  // a local clear keeps the colour
    EXPECT_EQ(SentToCaller(), "");
    EXPECT_EQ(Session().RemoteAttr, 7);
  }
}

}  // namespace
