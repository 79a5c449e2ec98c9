/*
 * Checks the local text screen by drawing on it and reading cells, attributes and cursor back,
 * then the code page conversion and the bounded strings. Two ways of counting meet here:
 * LocalWindow, LocalGotoXY, LocalWhereX and LocalWhereY count from 1, the cursor relative to the
 * window, while PutCell, CellChar and CellAttr take absolute column and row from 0. RowText counts
 * rows from 1. TextAttr is the shared attribute that writes and clears draw with, so tests set it
 * before drawing.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/bounded_text.h"
#include "platform/cp437.h"
#include "testing/clean_state_test.h"

namespace {

class ScreenTest : public CleanStateTest {
 protected:
  };

// The a and b fill columns 79 and 80 of the window's last row. The c needs a new row, so rows 1 to
// 23 scroll up, "ab" lands on row 22 and c starts row 23, leaving the cursor in column 2.
TEST_F(ScreenTest, WritesWrapAtTheWindowEdgeAndScrollInsideIt) {
  LocalWindow(1, 1, 80, 23);
  LocalGotoXY(79, 23);
  TextAttr = 0x1E;
  LocalWrite("abc");
  EXPECT_EQ(RowText(22).substr(78, 2), "ab");  // row 23 scrolled up by one
  EXPECT_EQ(CellChar(0, 22), 'c');
  EXPECT_EQ(CellAttr(0, 22), 0x1E);
  EXPECT_EQ(LocalWhereX(), 2);
  EXPECT_EQ(LocalWhereY(), 23);
  EXPECT_EQ(CellChar(0, 24), ' ');  // rows outside the window untouched
}

TEST_F(ScreenTest, GlyphRunsDrawAsByteByByteWritesDo) {
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {"whole screen, scrolling", 1, 1, 80, 25},
      {"narrow window, wrapping and scrolling", 10, 5, 30, 8},
      {"one cell", 40, 12, 40, 12},
  };
  std::string text;
  // The bytes run from 0x20 to 0xE7, so no control byte is among them and both ways of writing
  // must draw the same. 2500 exceeds the screen's 2000 cells, so even the full window scrolls.
  for (int i = 0; i < 2500; ++i) text += static_cast<char>(0x20 + i % 200);
  for (const Case& c : cases) {
    ResetLocalScreen();
    LocalWindow(c.x1, c.y1, c.x2, c.y2);
    // Starting in column 2 shifts the text against the rows. In the one-cell window this move is
    // out of range and ignored.
    LocalGotoXY(2, 1);
    TextAttr = 0x1E;
    for (char ch : text) LocalWriteChar(static_cast<std::uint8_t>(ch));
    // Held by value, because the screen is reset and drawn again before the comparison.
    const LocalScreenState by_byte = LocalScreen();
    ResetLocalScreen();
    LocalWindow(c.x1, c.y1, c.x2, c.y2);
    LocalGotoXY(2, 1);
    TextAttr = 0x1E;
    LocalWriteGlyphs(text);
    EXPECT_TRUE(LocalScreen().video == by_byte.video) << c.what;
    EXPECT_EQ(LocalScreen().cursor_col, by_byte.cursor_col) << c.what;
    EXPECT_EQ(LocalScreen().cursor_row, by_byte.cursor_row) << c.what;
    // Runs of every length up to 37, so that each width of a step and each tail meets
    // the window's edge somewhere.
    ResetLocalScreen();
    LocalWindow(c.x1, c.y1, c.x2, c.y2);
    LocalGotoXY(2, 1);
    TextAttr = 0x1E;
    std::string_view rest = text;
    // Lengths go 1, 2, ... 37 and back to 1, since 37 % 37 + 1 is 1.
    for (std::size_t length = 1; !rest.empty(); length = length % 37 + 1) {
      const std::string_view run = rest.substr(0, length);
      LocalWriteGlyphs(run);
      // Removes what was really written: substr shortens the last run, here from 28 to the 13
      // bytes left, and removing more than remains is undefined.
      rest.remove_prefix(run.size());
    }
    EXPECT_TRUE(LocalScreen().video == by_byte.video) << c.what << ", in runs";
    EXPECT_EQ(LocalScreen().cursor_col, by_byte.cursor_col) << c.what << ", in runs";
    EXPECT_EQ(LocalScreen().cursor_row, by_byte.cursor_row) << c.what << ", in runs";
  }
}

// Every length of a row's part, in the whole width and in a narrow window: only the cells
// from the cursor to the window's right edge become blanks.
TEST_F(ScreenTest, ClearToTheEndOfTheLineFromEveryColumn) {
  const int windows[][2] = {{1, 80}, {10, 30}};
  for (const auto& window : windows)
    for (int x = 1; x <= window[1] - window[0] + 1; ++x) {
      ResetLocalScreen();
      // Fills the whole screen, also outside the window, so that a cell cleared by mistake shows
      // in both character and attribute.
      for (int row = 0; row < kScreenRows; ++row)
        for (int col = 0; col < kScreenColumns; ++col) PutCell(col, row, 'x', 0x11);
      LocalWindow(window[0], 1, window[1], 25);
      LocalGotoXY(x, 2);
      TextAttr = 0x4E;
      LocalClrEol();
      for (int col = 0; col < kScreenColumns; ++col) {
        // Turns window columns into absolute ones from 0: in the window 10 to 30 with x = 3,
        // columns 11 to 29 are cleared.
        const bool cleared = col >= window[0] - 1 + x - 1 && col <= window[1] - 1;
        EXPECT_EQ(CellChar(col, 1), cleared ? ' ' : 'x') << "from " << x << ", column " << col;
        EXPECT_EQ(CellAttr(col, 1), cleared ? 0x4E : 0x11) << "from " << x << ", column " << col;
      }
      EXPECT_EQ(CellChar(0, 2), 'x');  // the next row untouched
    }
}

TEST_F(ScreenTest, ControlBytesMoveTheCursor) {
  LocalGotoXY(10, 5);
  // The backspace moves back without erasing, and y then overwrites x. CR returns to column 1 of
  // the same row, where z is drawn.
  LocalWrite("x\x08y\rz\n");
  EXPECT_EQ(CellChar(9, 4), 'y');
  EXPECT_EQ(CellChar(0, 4), 'z');
  EXPECT_EQ(LocalWhereX(), 2);  // LF moves down only
  EXPECT_EQ(LocalWhereY(), 6);
}

// Each of the three moves breaks one limit: column 81, row 24, column 0. The whole move is
// dropped, not clamped, so the valid coordinate has no effect either.
TEST_F(ScreenTest, MovesOutsideTheWindowAreIgnored) {
  LocalWindow(1, 1, 80, 23);
  LocalGotoXY(5, 5);
  LocalGotoXY(81, 1);
  LocalGotoXY(1, 24);
  LocalGotoXY(0, 3);
  EXPECT_EQ(LocalWhereX(), 5);
  EXPECT_EQ(LocalWhereY(), 5);
}

TEST_F(ScreenTest, ColourOperations) {
  // The attribute holds blink in bit 7, background in bits 4 to 6 and foreground in bits 0 to 3.
  // Colour 20 is 16 + 4, so 0x17 becomes 0x94. Background 12 keeps its low three bits, 4, and
  // leaves blink alone: 0x8F becomes 0xCF.
  struct Case {
    std::uint8_t before;
    void (*op)();
    std::uint8_t after;
  } cases[] = {
      {0x17, [] { LocalTextColor(14); }, 0x1E},
      {0x97, [] { LocalTextColor(4); }, 0x14},    // blink cleared by a colour up to 15
      {0x17, [] { LocalTextColor(20); }, 0x94},   // above 15: blink
      {0x8F, [] { LocalTextBackground(12); }, 0xCF},
      {0x1F, [] { LocalLowVideo(); }, 0x17},
      {0x17, [] { LocalHighVideo(); }, 0x1F},
  };
  for (const auto& c : cases) {
    TextAttr = c.before;
    c.op();
    // The cast prints the attribute as a number; a std::uint8_t would be streamed as a character.
    EXPECT_EQ(TextAttr, c.after) << int(c.before);
  }
}

TEST_F(ScreenTest, InsertAndDeleteLineStayInsideTheWindow) {
  LocalWindow(1, 2, 80, 4);
  for (int r = 0; r < 5; ++r) PutCell(0, r, static_cast<std::uint8_t>('a' + r), 7);
  LocalGotoXY(1, 1);  // absolute row 2
  // Rows 2 to 4 hold b, c, d; the new blank row pushes d out of the window, while a and e outside
  // it stay.
  LocalInsLine();
  EXPECT_EQ(std::string({char(CellChar(0, 0)), char(CellChar(0, 1)), char(CellChar(0, 2)),
                         char(CellChar(0, 3)), char(CellChar(0, 4))}),
            "a bce");
  // The first call removes the blank row just inserted and the second removes b; blanks come in at
  // row 4, and e on row 5 does not move up.
  LocalDelLine();
  LocalDelLine();
  EXPECT_EQ(std::string({char(CellChar(0, 1)), char(CellChar(0, 2)), char(CellChar(0, 3)),
                         char(CellChar(0, 4))}),
            "c  e");
}

using Cp437Test = CleanStateTest;

TEST_F(Cp437Test, LiteralsBecomeCodePageBytes) {
  // constexpr makes the compiler do the conversion, so a literal it cannot convert there fails the
  // build. The byte 0x1B passes through unchanged.
  constexpr auto text = CP437("■ ─ε\x1B");
  EXPECT_EQ(text.view(), std::string_view("\xFE \xC4\xEE\x1B"));
  // In this direction control bytes become their glyphs: 0x01 and 0x7F are drawn as a face and a
  // house.
  EXPECT_EQ(cp437::ToUtf8("\x01\x7F\xDB"), "☺⌂█");
}

}  // namespace

namespace {
using BoundedTextTest = CleanStateTest;

TEST_F(BoundedTextTest, KeepsTheFirstCharactersAndComparesWithLiterals) {
  BoundedText<5> text("abcdefg");
  EXPECT_TRUE(text == "abcde");
  text += "xy";
  EXPECT_EQ(text.size(), 5u);
  // 250 + 10 characters are cut to 255, so the digits 0 to 4 fit and index 254 holds '4'.
  Text joined = Text(std::string(250, 'a')) + "0123456789";
  EXPECT_EQ(joined.size(), 255u);
  EXPECT_EQ(joined[254], '4');
}
}  // namespace
