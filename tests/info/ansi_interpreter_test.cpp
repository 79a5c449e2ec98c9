/*
 * Feeds ANSI sequences, control bytes and plain text to the interpreter, then reads cells, colours
 * and cursor back from the local screen. Whole texts go in through Feed, single bytes through
 * AnsiEmitChar. An unfinished sequence waits in Ansi.pending between calls and colours carry over
 * too, so a loop cleans up where a leftover could reach its next case. Cells are counted from 1,
 * the column before the row.
 */
#include "info/ansi_interpreter.h"

#include <gtest/gtest.h>

#include "support/screens_fixture.h"

namespace {

using AnsiTest = ScreensTest;
using Pos = std::pair<int, int>;

void Feed(std::string_view text) { AnsiWriteText(text); }

TEST_F(AnsiTest, EraseCommandsClearWholeRowsOnBlack) {
  struct Case {
    const char* sequence;
    int first_cleared, last_cleared;
    Pos cursor_after;
  };
  // The range 26 to 0 matches no row, so ESC[3J must clear nothing. The cursor stands at column
  // 30, yet row 10 has to go blank from column 1 for ESC[J and ESC[1J alike.
  for (const Case& c : {Case{"\x1B[2J", 1, 25, {1, 1}}, Case{"\x1B[J", 10, 25, {30, 10}},
                        Case{"\x1B[0J", 10, 25, {30, 10}}, Case{"\x1B[1J", 1, 10, {30, 10}},
                        Case{"\x1B[3J", 26, 0, {30, 10}}}) {
    FillScreen('x', 0x1E);
    LocalGotoXY(30, 10);
    Feed(c.sequence);
    for (int y = 1; y <= 25; ++y) {
      const bool cleared = y >= c.first_cleared && y <= c.last_cleared;
      for (int x : {1, 30, 80}) {
        EXPECT_EQ(CharAt(x, y), cleared ? ' ' : 'x') << c.sequence + 1 << " at " << x << "," << y;
        if (cleared) {
          // Only the background bits are compared. The fill 0x1E has a blue background, so a cell
          // blanked in the old colours would fail.
          EXPECT_EQ(AttrAt(x, y) & 0x70, 0) << c.sequence + 1;
        }
      }
    }
    EXPECT_EQ(Cursor(), c.cursor_after) << c.sequence + 1;
  }
}

TEST_F(AnsiTest, ClearToEndOfRowKeepsTheCursor) {
  FillScreen('x', 0x1E);
  LocalGotoXY(40, 3);
  Feed("\x1B[K");
  // The cursor's own cell, column 40, is the first one erased; 38 and 39 stay.
  EXPECT_EQ(TextAt(38, 3, 3), "xx ");
  EXPECT_EQ(CharAt(80, 3), ' ');
  EXPECT_EQ(AttrAt(80, 3) & 0x70, 0);
  EXPECT_EQ(CharAt(1, 4), 'x');
  EXPECT_EQ(Cursor(), Pos(40, 3));
}

TEST_F(AnsiTest, BoldStaysOnAcrossLaterColoursUntilReset) {
  LocalGotoXY(1, 1);
  // ANSI numbers red 1 and blue 4, the screen attribute the other way round, and bold adds 8: 31
  // gives 4 + 8 = 0x0C, 34 gives 1 + 8 = 0x09.
  Feed("\x1B[1;31mA\x1B[34mB\x1B[0mC\x1B[1;32mD\x1B[mE\x1B[44;33mF");
  EXPECT_EQ(TextAt(1, 1, 6), "ABCDEF");
  EXPECT_EQ(AttrAt(1, 1), 0x0C);  // bright red
  EXPECT_EQ(AttrAt(2, 1), 0x09);  // bright blue: bold is still on
  EXPECT_EQ(AttrAt(3, 1), 0x07);
  EXPECT_EQ(AttrAt(4, 1), 0x0A);
  EXPECT_EQ(AttrAt(5, 1), 0x07);  // ESC[m resets as ESC[0m does
  EXPECT_EQ(AttrAt(6, 1), 0x16);  // yellow on blue
}

TEST_F(AnsiTest, ReverseAndBlinkFoldIntoTheColours) {
  LocalGotoXY(1, 1);
  // The 0 drops the reverse before 5 sets the blink bit 0x80 and 36 picks cyan, 3.
  Feed("\x1B[7mR\x1B[0;5;36mB");
  EXPECT_EQ(AttrAt(1, 1), 0x70);  // light grey swapped to the background
  EXPECT_EQ(AttrAt(2, 1), 0x83);  // blinking cyan
  // Text colours set by one text stay for the next.
  Feed("C");
  EXPECT_EQ(AttrAt(3, 1), 0x83);
}

TEST_F(AnsiTest, CursorMovesStopAtTheEdgesAndPositionsOutsideAreIgnored) {
  struct Case {
    Pos from;
    const char* sequence;
    Pos to;
  };
  // H and f take the row first, the reverse of Pos, so 10;5 lands on {5, 10}. A parameter that is
  // 0 or left out counts as 1. The split literal "\x1B" "A" keeps the A from being read as another
  // hex digit.
  for (const Case& c : {
           Case{{40, 12}, "\x1B[10;5H", {5, 10}},  Case{{40, 12}, "\x1B[H", {1, 1}},
           Case{{40, 12}, "\x1B[;H", {1, 1}},      Case{{40, 12}, "\x1B[30;90H", {40, 12}},
           Case{{40, 12}, "\x1B[25;80f", {80, 25}}, Case{{40, 12}, "\x1B[;7H", {7, 1}},
           Case{{40, 12}, "\x1B[0;0H", {1, 1}},    Case{{40, 12}, "\x1B[26;1H", {40, 12}},
           Case{{40, 3}, "\x1B[5A", {40, 1}},      Case{{40, 3}, "\x1B" "A", {42, 3}},
           Case{{40, 3}, "\x1B[A", {40, 2}},       Case{{40, 23}, "\x1B[9B", {40, 25}},
           Case{{78, 3}, "\x1B[5C", {80, 3}},      Case{{3, 3}, "\x1B[D", {2, 3}},
           Case{{3, 3}, "\x1B[99D", {1, 3}},
       }) {
    LocalGotoXY(c.from.first, c.from.second);
    Feed(c.sequence);
    EXPECT_EQ(Cursor(), c.to) << c.sequence + 1;
    Ansi.pending.clear();
  }
}

TEST_F(AnsiTest, AThreeDigitParameterIsShownAsText) {
  LocalGotoXY(10, 5);
  Feed("\x1B[123A");
  EXPECT_EQ(TextAt(10, 5, 6), "\x1B[123A");
  EXPECT_EQ(Cursor(), Pos(16, 5));
  EXPECT_TRUE(Ansi.pending.empty());

  // Parameters before the long one stay applied; the rest is written out.
  LocalGotoXY(1, 7);
  Feed("\x1B[1;123mx");
  EXPECT_EQ(TextAt(1, 7, 7), "\x1B[123mx");
  EXPECT_EQ(AttrAt(1, 7), 0x0F);  // bold brightened the text written out
}

TEST_F(AnsiTest, ASequenceBeyondFiftyCharactersIsWrittenOutAtOnce) {
  LocalGotoXY(1, 1);
  Feed("\x1B[");
  // The two opening characters and 48 digits make 50, which are still held back; the semicolon is
  // the 51st and releases them all.
  Feed(std::string(48, '1'));
  EXPECT_EQ(CharAt(1, 1), ' ');  // 50 characters: still open
  EXPECT_EQ(Ansi.pending.size(), 50u);
  Feed(";");
  EXPECT_TRUE(Ansi.pending.empty());
  EXPECT_EQ(TextAt(1, 1, 51), "\x1B[" + std::string(48, '1') + ";");
  Feed("m");  // no longer part of a sequence
  EXPECT_EQ(CharAt(52, 1), 'm');
}

TEST_F(AnsiTest, WhatCannotContinueASequenceEndsItAsText) {
  struct Case {
    const char* input;
    const char* shown;
  };
  for (const Case& c : {Case{"\x1B\x1B", "\x1B\x1B"}, Case{"\x1Bx", "\x1Bx"}, Case{"\x1B[1\x1B", "\x1B[1\x1B"},
                        Case{"\x1B[1[", "\x1B[1["}, Case{"\x1B[12z", "\x1B[12z"}, Case{"\x1B[5M", "\x1B[5M"}}) {
    ResetLocalScreen();
    AnsiReset();
    Feed(c.input);
    // One cell more than the text is read, so a stray extra character would fail.
    EXPECT_EQ(TextAt(1, 1, static_cast<int>(std::string_view(c.shown).size()) + 1), std::string(c.shown) + " ")
        << c.shown + 1;
    EXPECT_TRUE(Ansi.pending.empty()) << c.shown + 1;
  }
}

TEST_F(AnsiTest, ASequenceMaySpanTwoTexts) {
  LocalGotoXY(1, 1);
  // The cut falls inside a number: the 1 and the 0 must join to row 10.
  Feed("\x1B[1");
  Feed("0;20H*");
  EXPECT_EQ(CharAt(20, 10), '*');
}

TEST_F(AnsiTest, ASavedPositionIsRestoredOnce) {
  LocalGotoXY(12, 6);
  Feed("\x1B[s\x1B[20;70H\x1B[u");
  EXPECT_EQ(Cursor(), Pos(12, 6));
  // The first ESC[u used up the saved position, so this one finds none and leaves the cursor
  // alone.
  Feed("\x1B[3;3H\x1B[u");
  EXPECT_EQ(Cursor(), Pos(3, 3));
}

TEST_F(AnsiTest, TabsStopAtMultiplesOfEightAndWrapAfterColumnSeventyTwo) {
  struct Case {
    int from;
    Pos to;
  };
  // The stop lies strictly beyond the cursor: 3 goes to 8, but 8 goes on to 16. From column 72 on
  // the tab goes to column 1 of the next row instead.
  for (const Case& c : {Case{75, {1, 6}}, Case{3, {8, 5}}, Case{8, {16, 5}}, Case{1, {8, 5}},
                        Case{72, {1, 6}}, Case{71, {72, 5}}, Case{80, {1, 6}}}) {
    LocalGotoXY(c.from, 5);
    AnsiEmitChar('\t');
    EXPECT_EQ(Cursor(), c.to) << "from column " << c.from;
  }
  // At the bottom the new line scrolls the screen.
  LocalGotoXY(1, 25);
  LocalWrite("top");
  LocalGotoXY(76, 25);
  AnsiEmitChar('\t');
  EXPECT_EQ(Cursor(), Pos(1, 25));
  EXPECT_EQ(TextAt(1, 24, 3), "top");
}

TEST_F(AnsiTest, BackspaceBlanksTheCellBeforeAndAtColumnOneTheEndOfTheRowAbove) {
  FillScreen('x', 0x07);
  LocalGotoXY(1, 5);
  AnsiEmitChar(0x08);
  EXPECT_EQ(CharAt(80, 4), ' ');
  EXPECT_EQ(CharAt(1, 5), 'x');
  EXPECT_EQ(Cursor(), Pos(80, 4));
  AnsiEmitChar(0x08);
  EXPECT_EQ(CharAt(79, 4), ' ');
  EXPECT_EQ(CharAt(80, 4), ' ');
  EXPECT_EQ(Cursor(), Pos(79, 4));
  LocalGotoXY(1, 1);
  AnsiEmitChar(0x08);
  EXPECT_EQ(CharAt(1, 1), 'x');
  EXPECT_EQ(Cursor(), Pos(1, 1));
}

TEST_F(AnsiTest, ControlCharactersActAsOnATerminal) {
  FillScreen('x', 0x07);
  LocalGotoXY(30, 10);
  AnsiEmitChar('\r');
  EXPECT_EQ(Cursor(), Pos(1, 10));
  LocalGotoXY(30, 10);
  AnsiEmitChar('\n');
  EXPECT_EQ(Cursor(), Pos(30, 11));
  AnsiEmitChar(0x0B);
  EXPECT_EQ(Cursor(), Pos(1, 1));
  LocalGotoXY(30, 25);
  Feed("\x1B[44m\n");  // the new row comes in black whatever the colours
  // This x came up from row 25 with the scroll; it also shows that 0x0B above moved the cursor
  // home without clearing.
  EXPECT_EQ(CharAt(1, 24), 'x');
  EXPECT_EQ(CharAt(1, 25), ' ');
  EXPECT_EQ(AttrAt(1, 25) & 0x70, 0);
  LocalGotoXY(30, 10);
  AnsiEmitChar(0x0C);
  EXPECT_EQ(Cursor(), Pos(1, 1));
  EXPECT_EQ(CharAt(30, 10), ' ');
  EXPECT_EQ(AttrAt(30, 10) & 0x70, 0);
}

TEST_F(AnsiTest, BellSoundsATwoThousandHertzToneAndWritesNothing) {
  LocalGotoXY(5, 5);
  const std::int64_t start = SteadyMs();
  AnsiEmitChar(0x07);
  EXPECT_EQ(SteadyMs() - start, 75);
  const std::vector<SpeakerEvent> expected = {{SpeakerEvent::kSound, 2000}, {SpeakerEvent::kNoSound, 0}};
  EXPECT_EQ(SpeakerLog(), expected);
  EXPECT_EQ(Cursor(), Pos(5, 5));
  EXPECT_EQ(CharAt(5, 5), ' ');
}

TEST_F(AnsiTest, AtTheEndOfTheScreenTextScrollsUp) {
  LocalGotoXY(80, 25);
  Feed("ab");
  // The a filled the last cell of row 25, and the scroll that followed carried it to row 24.
  EXPECT_EQ(CharAt(80, 24), 'a');
  EXPECT_EQ(CharAt(1, 25), 'b');
  EXPECT_EQ(Cursor(), Pos(2, 25));
}

}  // namespace
