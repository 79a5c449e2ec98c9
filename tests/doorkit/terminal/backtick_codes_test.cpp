/*
 * Writes text with backtick codes and compares the bytes for the caller, the cursor and the colour
 * afterwards. A code is a backtick, a letter, its arguments and a colon; text that does not fit
 * this form is shown as written. Characters are held until the code ends or proves to be none,
 * even from one write to the next, so the held state must be reset between cases. The same code
 * gives ANSI or AVATAR bytes by the caller's emulation.
 */
#include "doorkit/terminal/backtick_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorkit/door.h"
#include "support/text_device_fixture.h"

namespace {

using namespace device_test;

class BacktickCodesTest : public DeviceTest {};

struct CodeCase {
  const char* name;
  Emulation emulation;
  std::vector<std::string> writes;  // one write statement each
  std::string sent;
  int col;   // cursor afterwards; 0: not checked
  int row;
  int attr;  // TextAttr afterwards; -1: not checked
};

// Every case starts at column 10 of row 5 in light grey.
TEST_F(BacktickCodesTest, CodesActAndEverythingElseShowsAsWritten) {
  // Numbers are cut to their low byte, then to the screen: 300 becomes 44, a move of 34 from
  // column 10, and 95 stops at column 80, a move of 70. In the overlong case the backtick, x and
  // 12345678 fill the ten bytes; the low byte of 12345678 is 78, a move of 68. With "`g+2,+1:" the
  // column comes first, giving column 12 and row 6, but ANSI is sent the row first.
  const CodeCase cases[] = {
      {"two backticks show one", Emulation::kAnsi, {"``"}, "`", 11, 5, 7},
      {"a backtick before a digit", Emulation::kAnsi, {"`1"}, "`1", 12, 5, 7},
      {"a backtick before E", Emulation::kAnsi, {"`e"}, "`e", 12, 5, 7},
      {"E is no code letter", Emulation::kAnsi, {"`E:"}, "`E:", 13, 5, 7},
      {"a backtick before a colon", Emulation::kAnsi, {"`:"}, "`:", 12, 5, 7},
      {"foreground", Emulation::kAnsi, {"`f14:Y"}, "\x1B[1;33mY", 11, 5, 0x0E},
      {"foreground, letter in upper case", Emulation::kAnsi, {"`F14:Y"}, "\x1B[1;33mY", 11, 5,
       0x0E},
      {"background", Emulation::kAnsi, {"`b1:"}, "\x1B[44m", 10, 5, 0x17},
      {"high then low video", Emulation::kAnsi, {"`h:`L:"}, "\x1B[1m\x1B[0m", 10, 5, 7},
      {"attribute through 255 resets fully", Emulation::kAnsi, {"`a255:`a7:"},
       "\x1B[1;5;47m\x1B[0m", 10, 5, 7},
      {"attribute for an AVATAR caller", Emulation::kAvatar, {"`a30:"}, "\x16\x01\x1E", 10, 5,
       0x1E},
      {"attribute for a plain caller changes nothing", Emulation::kPlain, {"`a30:"}, "", 10, 5,
       7},
      {"blanks around a number", Emulation::kAnsi, {"`f14 :"}, "`f14 :", 16, 5, 7},
      {"column", Emulation::kAnsi, {"`x20:"}, "\x1B[10C", 20, 5, 7},
      {"column relative", Emulation::kAnsi, {"`x-5:"}, "\x1B[5D", 5, 5, 7},
      {"column relative below 1", Emulation::kAnsi, {"`x-15:"}, "\x1B[5H", 1, 5, 7},
      {"column as its low byte", Emulation::kAnsi, {"`x300:"}, "\x1B[34C", 44, 5, 7},
      {"column beyond the screen", Emulation::kAnsi, {"`x95:"}, "\x1B[70C", 80, 5, 7},
      {"row", Emulation::kAnsi, {"`y3:"}, "\x1B[2A", 10, 3, 7},
      {"row relative", Emulation::kAnsi, {"`y+2:"}, "\x1B[2B", 10, 7, 7},
      {"both relative", Emulation::kAnsi, {"`g+2,+1:"}, "\x1B[6;12H", 12, 6, 7},
      {"both absolute, 0 counts as 1", Emulation::kAnsi, {"`g0,0:"}, "\x1B[H", 1, 1, 7},
      {"both for an AVATAR caller", Emulation::kAvatar, {"`G40,12:"}, "\x16\x08\x0C\x28", 40,
       12, 7},
      {"position without a comma shows as text", Emulation::kAnsi, {"`g5:"}, "`g5:", 14, 5, 7},
      {"repeat in ANSI", Emulation::kAnsi, {"`d196,10:"}, std::string(10, '\xC4'), 20, 5, 7},
      {"repeat in AVATAR", Emulation::kAvatar, {"`d196,10:"}, "\x19\xC4\x0A", 20, 5, 7},
      {"repeat without a comma shows as text", Emulation::kAnsi, {"`d196:"}, "`d196:", 16, 5,
       7},
      {"centring inside a line does nothing", Emulation::kAnsi, {"ab`c:cd"}, "abcd", 14, 5, 7},
      {"a letter among the arguments", Emulation::kAnsi, {"`f1a"}, "`f1a", 14, 5, 7},
      {"a backtick among the arguments", Emulation::kAnsi, {"`f1`x"}, "`f1`x", 15, 5, 7},
      {"a code split over two writes", Emulation::kAnsi, {"`f", "14:Z"}, "\x1B[1;33mZ", 11, 5,
       0x0E},
      {"an unfinished code stays open across writes", Emulation::kAnsi, {"`x1", "2"}, "", 10, 5,
       7},
      // Ten bytes are held: the ninth digit is dropped, the colon still ends the code.
      {"an overlong number", Emulation::kAnsi, {"`x123456789:"}, "\x1B[68C", 78, 5, 7},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The case with "`x1" and "2" ends inside a code; without the reset its held characters would
    // run into the next case.
    ResetBacktickCodes();
    SetEmulation(c.emulation);
    LocalGotoXY(10, 5);
    // Colour codes send just what changes, so the expected bytes hold only from this start. From 7
    // to 255 the foreground digit stays the same and 1;5;47 is enough; going back to 7 has to
    // switch off bright and blink, which takes a full reset.
    TextAttr = 7;
    Session().RemoteAttr = 7;
    // Called after the setup, so that the comparison sees bytes from the writes alone.
    ForgetSent();
    for (const std::string& w : c.writes) DoorWrite(w);
    EXPECT_EQ(SentToCaller(), c.sent);
    if (c.col != 0) {
      EXPECT_EQ(LocalWhereX(), c.col);
      EXPECT_EQ(LocalWhereY(), c.row);
    }
    if (c.attr >= 0) {
      EXPECT_EQ(TextAttr, c.attr);
    }
  }
}

TEST_F(BacktickCodesTest, TheLocalScreenShowsWhatTheCallerSees) {
  LocalGotoXY(1, 3);
  // The doubled backtick takes one column, so a, the backtick and b fill columns 1 to 3 in colour
  // 7 and c follows in 14. The move to column 10 leaves blanks, and "`1" is shown because a digit
  // starts no code.
  DoorWrite("a``b`f14:c`x10:d`1");
  EXPECT_EQ(ScreenRow(3), "a`bc     d`1");
  EXPECT_EQ(CellAttr(2, 2), 0x07);
  EXPECT_EQ(CellAttr(3, 2), 0x0E);
  EXPECT_EQ(CellAttr(9, 2), 0x0E);
}

TEST_F(BacktickCodesTest, ARepeatedBacktickInAvatarIsNotTakenForACode) {
  SetEmulation(Emulation::kAvatar);
  // Character 96 is the backtick itself, so it appears inside the repeat command sent to the
  // caller. Read again as the start of a code, it would hold back or change the bytes behind it.
  DoorWrite("`d96,3:x");
  EXPECT_EQ(SentToCaller(), "\x19`\x03x");
  EXPECT_EQ(ScreenRow(1), "```x");
}

}  // namespace
