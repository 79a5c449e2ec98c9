/*
 * Feeds AVATAR commands to the filter and checks both results, what the local screen shows and
 * what is sent to the caller. Filter() drives the filter alone and collects the bytes it hands
 * back as ordinary text; WriteOut() runs the output path around it, which is needed where text
 * must be drawn or a pattern expanded. The filter holds an incomplete command between calls, so a
 * test has to finish one before it feeds text. Positions in commands count from 1 with the row
 * first, while the cell functions count from 0 with the column first.
 */
#include "doorkit/terminal/avatar_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/terminal_fixture.h"

namespace {

using namespace terminal_test;

class AvatarFilterTest : public SessionTest {
 protected:
  // Feeds bytes to the filter alone; returns what it hands back for the rest of the path.
  static std::string Filter(std::string_view bytes) {
    std::string passed;
    for (char c : bytes) passed += FilterAvatar(static_cast<std::uint8_t>(c));
    return passed;
  }
  static void ExpectCursor(int x, int y) {
    EXPECT_EQ(LocalWhereX(), x);
    EXPECT_EQ(LocalWhereY(), y);
  }
};

TEST_F(AvatarFilterTest, OrdinaryBytesPassUnchanged) {
  EXPECT_EQ(Filter("Hello\r\n\x1B[1m\x07"), "Hello\r\n\x1B[1m\x07");
  EXPECT_EQ(SentToCaller(), "");
}

TEST_F(AvatarFilterTest, EveryCommandReachesTheCallerAsItCame) {
  const std::string commands[] = {
      Bytes({0x19, '-', 0x03}),
      Bytes({0x16, 0x01, 0x1E}),
      Bytes({0x16, 0x02}),
      Bytes({0x16, 0x03}),
      Bytes({0x16, 0x04}),
      Bytes({0x16, 0x05}),
      Bytes({0x16, 0x06}),
      Bytes({0x16, 0x07}),
      Bytes({0x16, 0x08, 0x05, 0x0A}),
      Bytes({0x16, 0x09}),
      Bytes({0x16, 0x0A, 0x01, 0x02, 0x02, 0x05, 0x10}),
      Bytes({0x16, 0x0B, 0x01, 0x02, 0x02, 0x05, 0x10}),
      Bytes({0x16, 0x0C, 0x1F, 0x02, 0x03}),
      Bytes({0x16, 0x0D, 0x1F, '#', 0x02, 0x03}),
      Bytes({0x16, 0x0E}),
  };
  // A command goes out in one piece once its last byte is in. For 16 08 05 0A the first three
  // bytes give nothing on either side; 0A then releases all four to the caller, and none comes
  // back as text.
  for (const std::string& command : commands) {
    ForgetSent();
    // Held back until complete, whatever the caller's emulation.
    EXPECT_EQ(Filter(command.substr(0, command.size() - 1)), "");
    EXPECT_EQ(SentToCaller(), "");
    EXPECT_EQ(Filter(command.substr(command.size() - 1)), "");
    EXPECT_EQ(SentToCaller(), command) << testing::PrintToString(command);
  }
}

// Clearing also resets the colour to 3 on both sides, so the caller is sent 16 01 03 before the
// form feed and the blank cells match. It ends insert mode as well.
TEST_F(AvatarFilterTest, ClearScreenIsPrecededByTheCyanColourForTheCaller) {
  LocalWrite("text");
  AvatarInsertMode = true;
  EXPECT_EQ(Filter("\x0C"), "");
  EXPECT_EQ(SentToCaller(), "\x16\x01\x03\x0C");
  EXPECT_EQ(TextAttr, 3);
  EXPECT_EQ(Session().RemoteAttr, 3);
  EXPECT_EQ(RowText(1), std::string(80, ' '));
  EXPECT_EQ(CellAttr(0, 0), 3);
  ExpectCursor(1, 1);
  EXPECT_FALSE(AvatarInsertMode);
}

TEST_F(AvatarFilterTest, AFormFeedInsideAnsiTextStillBecomesTheAvatarForm) {
  // The literal is split because B is a hex digit and would otherwise become part of the \x0C
  // escape.
  WriteOut("\x1B[1mA\x0C" "B");  // through the stand-in output path
  EXPECT_EQ(SentToCaller(), "\x1B[1mA\x16\x01\x03\x0C" "B");
}

TEST_F(AvatarFilterTest, RepeatCharDrawsLocallyAndSendsTheCommand) {
  LocalGotoXY(3, 2);
  Filter("\x19-\x0A");
  // The last byte is the count: ten dashes from column 3 fill columns 3 to 12, while the caller
  // gets three bytes instead of ten.
  EXPECT_EQ(RowText(2).substr(0, 14), "  ----------  ");
  EXPECT_EQ(SentToCaller(), "\x19-\x0A");
}

TEST_F(AvatarFilterTest, AttributeAndBlink) {
  // Bit 7 is masked off, so 0x9F becomes 0x1F; the blink command below then sets it again and
  // gives 0x9F.
  Filter("\x16\x01\x9F");  // blink only through ^V ^B
  EXPECT_EQ(TextAttr, 0x1F);
  EXPECT_EQ(Session().RemoteAttr, 0x1F);
  Filter("\x16\x02");
  EXPECT_EQ(TextAttr, 0x9F);
  EXPECT_EQ(Session().RemoteAttr, 0x9F);
}

TEST_F(AvatarFilterTest, CursorCommandsMoveInsideTheWindowOnly) {
  LocalGotoXY(1, 1);
  Filter("\x16\x03\x16\x05");  // up and left from the corner: ignored
  ExpectCursor(1, 1);
  Filter("\x16\x04\x16\x06\x16\x06");
  ExpectCursor(3, 2);
  // The row comes first: 0x0C is row 12 and 0x28 column 40. In the next move row 26 makes the
  // filter refuse the whole command, so column 5 is not applied either.
  Filter("\x16\x08\x0C\x28");
  ExpectCursor(40, 12);
  Filter("\x16\x08\x1A\x05");  // row 26 does not exist
  ExpectCursor(40, 12);
}

TEST_F(AvatarFilterTest, ClearToEndOfLine) {
  LocalWrite("abcdef");
  LocalGotoXY(3, 1);
  Filter("\x16\x07");
  EXPECT_EQ(RowText(1).substr(0, 6), "ab    ");
}

TEST_F(AvatarFilterTest, InsertModeLastsUntilTheNextCommand) {
  Filter("\x16\x09");
  EXPECT_TRUE(AvatarInsertMode);
  Filter("\x16\x06");
  EXPECT_FALSE(AvatarInsertMode);
}

TEST_F(AvatarFilterTest, InsertModePushesTextRight) {
  LocalWrite("world");
  LocalGotoXY(1, 1);
  // WriteOut is needed here, since the filter alone would hand the letters back without drawing
  // them. The six new characters move "world" from column 1 to column 7.
  WriteOut("\x16\x09hello ");
  EXPECT_EQ(RowText(1).substr(0, 12), "hello world ");
}

// Rows 1 to 6 hold "1.........", "2.........", …
void FillRows() {
  for (int r = 0; r < 6; ++r) {
    LocalGotoXY(1, r + 1);
    LocalWrite(std::string(1, static_cast<char>('1' + r)) + std::string(9, '.'));
  }
}

TEST_F(AvatarFilterTest, ScrollAreaUpAndDownMovesOnlyTheRectangle) {
  FillRows();
  LocalGotoXY(7, 6);
  // The parameters are count, top, left, bottom and right. Row 4 is emptied in columns 1 to 3, and
  // its dots from column 4 on stay.
  Filter(Bytes({0x16, 0x0A, 0x01, 0x02, 0x01, 0x04, 0x03}));  // rows 2-4, columns 1-3, up 1
  EXPECT_EQ(RowText(1).substr(0, 10), "1.........");
  EXPECT_EQ(RowText(2).substr(0, 10), "3.........");
  EXPECT_EQ(RowText(3).substr(0, 10), "4.........");
  EXPECT_EQ(RowText(4).substr(0, 10), "   .......");
  EXPECT_EQ(RowText(5).substr(0, 10), "5.........");
  ExpectCursor(7, 6);  // window and cursor come back
  // Counted from 0, so this is row 25, the full window.
  EXPECT_EQ(LocalScreen().window_bottom, 24);

  // Column 1 of rows 1 to 3 now holds 1, 3 and 4. Moving down by 2 brings the 1 to row 3, blanks
  // rows 1 and 2 and drops the 3 and the 4. Row 4 was already blank from the first scroll.
  Filter(Bytes({0x16, 0x0B, 0x02, 0x01, 0x01, 0x03, 0x01}));  // rows 1-3, column 1, down 2
  EXPECT_EQ(RowText(1).substr(0, 2), " .");
  EXPECT_EQ(RowText(2).substr(0, 2), " .");
  EXPECT_EQ(RowText(3).substr(0, 2), "1.");
  EXPECT_EQ(RowText(4).substr(0, 2), "  ");  // outside the area
}

TEST_F(AvatarFilterTest, ScrollAreaWithoutACountClearsItAndZeroCoordinatesCountAsOne) {
  FillRows();
  // Count 0 clears the area. Top and left 0 are taken as 1, so rows 1 and 2 lose columns 1 and 2.
  Filter(Bytes({0x16, 0x0A, 0x00, 0x00, 0x00, 0x02, 0x02}));
  EXPECT_EQ(RowText(1).substr(0, 3), "  .");
  EXPECT_EQ(RowText(2).substr(0, 3), "  .");
  EXPECT_EQ(RowText(3).substr(0, 3), "3..");
}

TEST_F(AvatarFilterTest, ScrollAreaWithCrossedEdgesDoesNothing) {
  FillRows();
  // Top 5 lies below bottom 2, so nothing moves locally, yet the caller still gets the command
  // unchanged.
  Filter(Bytes({0x16, 0x0A, 0x00, 0x05, 0x01, 0x02, 0x50}));  // bottom above top
  EXPECT_EQ(RowText(2).substr(0, 3), "2..");
  EXPECT_EQ(SentToCaller(), Bytes({0x16, 0x0A, 0x00, 0x05, 0x01, 0x02, 0x50}));
}

TEST_F(AvatarFilterTest, ScrollAreaKeepsOutOfTheStatusLine) {
  SetStatusLine(true);
  PutCell(0, 23, 'S', 0x70);
  // Count 0 would blank the whole area, so the marker in row 24 survives only if the area is cut
  // above the status line.
  Filter(Bytes({0x16, 0x0A, 0x00, 0x01, 0x01, 0x19, 0x50}));  // rows 1-25 asked for
  EXPECT_EQ(CellChar(0, 23), 'S');
}

TEST_F(AvatarFilterTest, FillAreaFromTheCursorIsCutAtTheEdges) {
  SetStatusLine(true);
  LocalGotoXY(78, 22);
  // After the colour and the character come rows and columns. Of the 5 by 5 cells asked for,
  // columns 78 to 80 of rows 22 and 23 remain. The colour keeps its blink bit and stays in force
  // afterwards; the cursor does not move.
  Filter(Bytes({0x16, 0x0D, 0x9E, '#', 0x05, 0x05}));
  EXPECT_EQ(RowText(22).substr(76, 4), " ###");
  EXPECT_EQ(RowText(23).substr(77, 3), "###");
  EXPECT_EQ(CellChar(77, 23), ' ');  // row 24 belongs to the status line
  EXPECT_EQ(CellAttr(79, 22), 0x9E);
  EXPECT_EQ(TextAttr, 0x9E);
  EXPECT_EQ(Session().RemoteAttr, 0x9E);
  ExpectCursor(78, 22);
}

TEST_F(AvatarFilterTest, ClearAreaUsesBlanksWithoutBlink) {
  LocalWrite("abcdef");
  LocalGotoXY(2, 1);
  // One row of three columns from column 2 blanks b, c and d. The blink bit is dropped, so 0x9E
  // becomes 0x1E for the cells and for the text that follows.
  Filter(Bytes({0x16, 0x0C, 0x9E, 0x01, 0x03}));
  EXPECT_EQ(RowText(1).substr(0, 6), "a   ef");
  EXPECT_EQ(CellAttr(1, 0), 0x1E);
  EXPECT_EQ(TextAttr, 0x1E);
  Filter(Bytes({0x16, 0x0C, 0x07, 0x00, 0x03}));  // no rows: nothing
  EXPECT_EQ(RowText(1).substr(0, 6), "a   ef");
}

// The row closes up as far as column 80: z moves from column 80 to 79, and the freed last cell is
// a blank in Session().RemoteAttr, which is why that is set first.
TEST_F(AvatarFilterTest, DeleteCharPullsTheRowLeft) {
  Session().RemoteAttr = 0x1F;
  LocalWrite("abcd");
  PutCell(79, 0, 'z', 7);
  LocalGotoXY(2, 1);
  Filter("\x16\x0E");
  EXPECT_EQ(RowText(1).substr(0, 4), "acd ");
  EXPECT_EQ(CellChar(78, 0), 'z');
  EXPECT_EQ(CellChar(79, 0), ' ');
  EXPECT_EQ(CellAttr(79, 0), 0x1F);
}

TEST_F(AvatarFilterTest, RepeatPatternGoesThroughTheWholeOutputPathInstead) {
  // Length 2, the pattern "ab", then count 3. The caller gets the expanded text, not the command.
  WriteOut(Bytes({0x16, 0x19, 0x02, 'a', 'b', 0x03}));
  EXPECT_EQ(RowText(1).substr(0, 7), "ababab ");
  EXPECT_EQ(SentToCaller(), "ababab");
}

TEST_F(AvatarFilterTest, ARepeatedPatternMayHoldCommandsOfItsOwn) {
  // The four pattern bytes are x and a repeat command for two dots. Both passes go through the
  // filter again, so the inner command is drawn as dots locally and sent to the caller as a
  // command.
  WriteOut(Bytes({0x16, 0x19, 0x04, 'x', 0x19, '.', 0x02, 0x02}));
  EXPECT_EQ(RowText(1).substr(0, 7), "x..x.. ");
  EXPECT_EQ(SentToCaller(), Bytes({'x', 0x19, '.', 0x02, 'x', 0x19, '.', 0x02}));
}

TEST_F(AvatarFilterTest, UnknownCommandsAreText) {
  // The second byte shows that no command follows, so both bytes come back together and the filter
  // waits for nothing more.
  EXPECT_EQ(Filter("\x16Q"), "\x16Q");
  EXPECT_EQ(Filter(Bytes({0x16, 0x00})), Bytes({0x16, 0x00}));
  EXPECT_EQ(Filter(Bytes({0x16, 0x0F})), Bytes({0x16, 0x0F}));
  EXPECT_EQ(SentToCaller(), "");
  EXPECT_EQ(Filter("ok"), "ok");
}

TEST_F(AvatarFilterTest, APatternTooLongForTheCommandBufferIsText) {
  EXPECT_EQ(Filter(Bytes({0x16, 0x19, 0xFC})), Bytes({0x16, 0x19, 0xFC}));
  EXPECT_EQ(Filter("abc"), "abc");  // the filter is free again
  // With the two command bytes, the length and the count, 251 pattern bytes make a command of 255.
  // A length of 252 is refused as soon as the length byte arrives.
  EXPECT_EQ(Filter(Bytes({0x16, 0x19, 0xFB})), "");  // 251 bytes still fit
  EXPECT_EQ(Filter(std::string(251, 'p')), "");
  EXPECT_EQ(Filter(Bytes({0x01})), "");
  // With count 1 the pattern is written once to the device; Filter() itself got nothing back.
  EXPECT_EQ(DeviceText(), std::string(251, 'p'));
}

}  // namespace
