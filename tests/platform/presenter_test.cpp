/*
 * Checks the bytes that turn the local text screen into terminal output, comparing whole escape
 * sequences so that a needless move or colour change fails as surely as a missing one. A test
 * writes cells, palette registers, the cursor or beeps, then presents the screen against a shadow
 * of what the terminal already shows. Presenting also updates the shadow, so the order of presents
 * matters and a repeat with nothing changed must give an empty string. Two routes are held against
 * each other: one compares a copied frame, the other reads the screen in place, and each needs a
 * shadow of its own.
 */
#include "platform/presenter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/screen.h"
#include "platform/speaker.h"
#include "platform/vga.h"
#include "testing/clean_state_test.h"

namespace {

// The members are true colour, columns and rows. Cells beyond the given columns and rows are not
// sent.
constexpr PresenterTerminal k16Colours{false, 80, 25};
constexpr PresenterTerminal kTrueColour{true, 80, 25};

// A screen already on the terminal: tests see only what a change sends.
class PresenterTest : public CleanStateTest {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    // Tests overwrite the DAC registers directly, and the expected colours hold only for the
    // default palette, so it is loaded again before and after each test.
    LoadDefaultDacPalette();
    // A beep still pending from elsewhere would appear as \a in the first presented bytes.
    ResetSpeaker();
  }
  void TearDown() override { LoadDefaultDacPalette(); CleanStateTest::TearDown(); }

  std::string Present(const PresenterTerminal& terminal = k16Colours) {
    return PresentDifferences(shadow_, TakeScreenFrame(), terminal);
  }
  void DrawAll(const PresenterTerminal& terminal = k16Colours) { Present(terminal); }

  // Assigning {} makes the next present treat the terminal as unknown and send the screen afresh.
  PresenterShadow shadow_;
};

TEST_F(PresenterTest, OnlyChangedCellsAreSent) {
  DrawAll();
  EXPECT_EQ(Present(), "");
  // PutCell counts from 0 and the escapes from 1, so (3, 2) becomes CUP 3;4. After A the cursor is
  // in column 4, and 20 - 4 gives the CUF of 16. A column of 1 is left out, hence "5H" for the
  // start of row 4.
  PutCell(3, 2, 'A', 0x07);
  PutCell(20, 2, 'B', 0x07);
  PutCell(79, 3, 'C', 0x07);
  PutCell(0, 4, 'D', 0x07);
  // CUP to the first change, CUF over the gap; after the last column the place is not
  // known, so CUP again; then the cursor back home.
  EXPECT_EQ(Present(), "\x1B[3;4H\x1B[0;37;40mA\x1B[16CB\x1B[4;80HC\x1B[5HD\x1B[H");
  EXPECT_EQ(Present(), "");
}

// The console reads video memory where it is instead of taking a frame's copy of it: the
// bytes must be the same, frame after frame, in 16 colours and in 24-bit colour.
TEST_F(PresenterTest, TheScreenReadWhereItIsGivesTheBytesOfItsFrame) {
  for (const PresenterTerminal& terminal : {k16Colours, kTrueColour, PresenterTerminal{false, 60, 20}}) {
    // Both shadows start empty for each terminal, while the screen and palette carry on from the
    // previous one. The 60 by 20 terminal also gets writes that fall outside what it shows.
    PresenterShadow by_frame, in_place;
    std::mt19937 random(7);
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int frame = 0; frame < 30; ++frame) {
      SCOPED_TRACE(frame);
      for (int i = below(60); i > 0; --i)
        PutCell(below(kScreenColumns), below(kScreenRows), static_cast<std::uint8_t>(below(256)),
                static_cast<std::uint8_t>(below(3) == 0 ? below(256) : 0x1E));
      // About one frame in four changes a text colour without touching video memory. DAC
      // components have six bits, hence 0 to 63.
      if (below(4) == 0)
        DacRegisters()[DacIndexOfTextColour(below(16))] = {static_cast<std::uint8_t>(below(64)),
                                                           static_cast<std::uint8_t>(below(64)),
                                                           static_cast<std::uint8_t>(below(64))};
      LocalScreen().cursor_col = below(kScreenColumns);
      LocalScreen().cursor_row = below(kScreenRows);
      const std::string expected = PresentDifferences(by_frame, TakeScreenFrame(), terminal);
      std::string got;
      AppendScreenDifferences(got, in_place, terminal);
      ASSERT_EQ(got, expected);
    }
  }
}

// The screen read where it is compares only the rows written since its last present: every
// way of writing the screen must say which rows it wrote, or the terminal keeps the old ones.
TEST_F(PresenterTest, EveryWayOfWritingTheScreenIsPresented) {
  struct Case {
    const char* what;
    void (*write)();
  };
  // The cases run in order on one screen and each starts from what the last one left. The window
  // set by the second case stays until the line feed case sets the full screen again.
  const Case cases[] = {
      {"glyphs within a row", [] { LocalGotoXY(10, 3); LocalWriteGlyphs("abc"); }},
      {"glyphs past the window's edge", [] {
         // This window is ten columns wide, so from column 8 only three of the thirteen glyphs fit
         // on the row.
         LocalWindow(61, 5, 70, 9);
         LocalGotoXY(8, 2);
         LocalWriteGlyphs("wrapping over");
       }},
      {"a character", [] { LocalGotoXY(40, 20); LocalWriteChar('x'); }},
      {"a cell", [] { PutCell(79, 24, 'z', 0x4E); }},
      {"to the end of the line", [] { LocalGotoXY(5, 4); LocalClrEol(); }},
      {"a line inserted in the window", [] { LocalGotoXY(1, 2); LocalInsLine(); }},
      {"a line deleted in the window", [] { LocalGotoXY(1, 1); LocalDelLine(); }},
      {"the window scrolled", [] { LocalScrollWindowUp(); }},
      {"the window cleared", [] { LocalClrScr(); }},
      {"the whole screen scrolled by a line feed", [] {
         LocalWindow(1, 1, kScreenColumns, kScreenRows);
         LocalGotoXY(1, kScreenRows);
         LocalWrite("bottom\r\n");
       }},
      {"video memory written directly", [] { VideoMemory()[2 * (7 * kScreenColumns + 3)] = 'V'; }},
      {"the screen's state written directly", [] { LocalScreen().video[2 * (12 * kScreenColumns + 70) + 1] = 0x1F; }},
      {"the screen reset", [] { ResetLocalScreen(); }},
  };
  PresenterShadow by_frame, in_place;
  TextAttr = 0x1E;
  for (int row = 1; row <= kScreenRows; ++row) {
    LocalGotoXY(1, row);
    // Each row gets its own letter, from B in row 1 to Z in row 25, so a row that moved but was
    // not reported shows up as a difference.
    LocalWriteGlyphs(std::string(kScreenColumns - 1, static_cast<char>('A' + row)));
  }
  std::string first_frame;
  AppendScreenDifferences(first_frame, in_place, k16Colours);
  EXPECT_EQ(first_frame, PresentDifferences(by_frame, TakeScreenFrame(), k16Colours));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Adding 0x11 steps both foreground and background, 0x1E to 0x2F to 0x40, so cells written
    // with TextAttr differ even where the glyph stays the same.
    TextAttr = static_cast<std::uint8_t>(TextAttr + 0x11);
    c.write();
    const std::string expected = PresentDifferences(by_frame, TakeScreenFrame(), k16Colours);
    std::string got;
    AppendScreenDifferences(got, in_place, k16Colours);
    // Two empty strings would also be equal, so the case must first be shown to have changed
    // something.
    EXPECT_NE(expected, "");
    ASSERT_EQ(got, expected);
  }
  // A frame given as a copy in between may be any frame: the next present of the screen
  // where it is compares every row again.
  ScreenFrame other = TakeScreenFrame();
  // The # exists only in the copy and no row of the screen is written, so comparing just the
  // written rows would leave it on the terminal. Row 3, column 5 is CUP 4;6, where the blank goes
  // back.
  other.video[2 * (3 * kScreenColumns + 5)] = '#';
  PresentDifferences(in_place, other, k16Colours);
  std::string got;
  AppendScreenDifferences(got, in_place, k16Colours);
  EXPECT_EQ(got, "\x1B[4;6H\x1B[0;37;40m \x1B[H");
}

// Sending the unchanged blank between k and y costs one byte, a CUF three. The cursor then stands
// one column short of its place, and a CUF of 1 needs no number.
TEST_F(PresenterTest, ShortGapsAreSentAgainWhenCheaperThanAMove) {
  DrawAll();
  PutCell(0, 0, 'k', 0x07);
  PutCell(2, 0, 'y', 0x07);
  LocalGotoXY(5, 1);
  EXPECT_EQ(Present(), "\x1B[0;37;40mk y\x1B[C");
}

TEST_F(PresenterTest, GlyphsAreTheUtf8OfThePcCharacters) {
  struct Case {
    std::uint8_t ch;
    std::string utf8;
  };
  const Case cases[] = {
      {0x00, " "},
      {0x01, "\xE2\x98\xBA"},  // ☺
      {0x1F, "\xE2\x96\xBC"},  // ▼
      {0x7F, "\xE2\x8C\x82"},  // ⌂
      {0xDB, "\xE2\x96\x88"},  // █
      {0x82, "\xC3\xA9"},      // é
  };
  DrawAll();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    PutCell(5, 0, c.ch, 0x07);
    EXPECT_EQ(Present(), "\x1B[5C\x1B[0;37;40m" + c.utf8 + "\x1B[H");
    // Putting x back and presenting it gives the next case the same starting cell, so its output
    // holds its own glyph alone.
    PutCell(5, 0, 'x', 0x07);
    Present();
  }
}

TEST_F(PresenterTest, AttributesBecomeSgrColours) {
  struct Case {
    std::uint8_t attr;
    std::string sgr_16;
    std::string sgr_24;
  };
  // The low four bits are the foreground, bits 4 to 6 the background. The PC has blue in bit 0 and
  // red in bit 2, SGR the reverse: 0x63 is foreground 3, sent as 36, on background 6, sent as 43.
  // Foregrounds 8 to 15 become 90 to 97.
  const Case cases[] = {
      {0x07, "0;37;40", "0;38;2;170;170;170;48;2;0;0;0"},
      {0x01, "0;34;40", "0;38;2;0;0;170;48;2;0;0;0"},     // PC 1 is blue
      {0x06, "0;33;40", "0;38;2;170;85;0;48;2;0;0;0"},    // PC 6 is brown, through DAC 20
      {0x14, "0;31;44", "0;38;2;170;0;0;48;2;0;0;170"},
      {0x08, "0;90;40", "0;38;2;85;85;85;48;2;0;0;0"},
      {0x4F, "0;97;41", "0;38;2;255;255;255;48;2;170;0;0"},
      {0x9E, "0;93;44;5", "0;38;2;255;255;85;48;2;0;0;170;5"},  // bit 7 blinks
      {0x63, "0;36;43", "0;38;2;0;170;170;48;2;170;85;0"},
  };
  for (const PresenterTerminal& terminal : {k16Colours, kTrueColour}) {
    shadow_ = {};
    ResetLocalScreen();
    DrawAll(terminal);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << int{c.attr} << (terminal.true_colour ? " 24-bit" : " 16"));
      PutCell(5, 0, 'x', c.attr);
      EXPECT_EQ(Present(terminal),
                "\x1B[5C\x1B[" + (terminal.true_colour ? c.sgr_24 : c.sgr_16) + "mx\x1B[H");
    }
  }
}

// The first rendition of a present is complete and starts with 0; later ones name only what
// differs. From 0x84 to 0x14 the background becomes 44 and 25 ends the blinking, e needs nothing,
// and f restores 37;40.
TEST_F(PresenterTest, OnlyTheChangedPartOfTheRenditionIsSent) {
  DrawAll();
  PutCell(0, 0, 'a', 0x07);
  PutCell(1, 0, 'b', 0x04);
  PutCell(2, 0, 'c', 0x84);
  PutCell(3, 0, 'd', 0x14);
  PutCell(4, 0, 'e', 0x14);
  PutCell(5, 0, 'f', 0x07);
  LocalGotoXY(7, 1);
  EXPECT_EQ(Present(), "\x1B[0;37;40ma\x1B[31mb\x1B[5mc\x1B[44;25md" "e\x1B[37;40mf");
}

TEST_F(PresenterTest, DacChangeRedrawsTheCellsInThatColour) {
  PutCell(0, 0, 'a', 0x01);  // colour 1 in front
  PutCell(1, 0, 'b', 0x17);  // colour 1 behind
  PutCell(2, 0, 'c', 0x07);
  LocalGotoXY(1, 10);
  DrawAll(kTrueColour);
  // No cell byte changes here, so the resolved colours must be compared too. The 63 is scaled to
  // 255, and c, which does not use colour 1, is not sent.
  DacRegisters()[DacIndexOfTextColour(1)] = {63, 0, 0};
  EXPECT_EQ(Present(kTrueColour),
            "\x1B[H\x1B[0;38;2;255;0;0;48;2;0;0;0ma\x1B[38;2;170;170;170;48;2;255;0;0mb\x1B[10H");
  // Colour 6 shows through DAC register 20, not 6.
  DacRegisters()[6] = {63, 63, 63};
  EXPECT_EQ(Present(kTrueColour), "");
}

TEST_F(PresenterTest, DacChangeRedrawsWith16ColoursWhenTheNearestColourChanges) {
  PutCell(0, 0, 'a', 0x01);
  PutCell(1, 0, 'c', 0x07);
  DrawAll();
  // The default blue of 170 is 42 in DAC units. 38 is nearer to 42 than to 0, while 5 is nearer to
  // 0, so only the second change alters the SGR colour.
  DacRegisters()[DacIndexOfTextColour(1)] = {0, 0, 38};  // a step of a fade: still blue
  EXPECT_EQ(Present(), "");
  DacRegisters()[DacIndexOfTextColour(1)] = {0, 0, 5};  // nearly faded out: black
  EXPECT_EQ(Present(), "\x1B[0;30;40ma\x1B[H");
}

TEST_F(PresenterTest, CursorFollowsTheLocalCursorAndItsShape) {
  LocalGotoXY(10, 5);
  const std::string first = Present();
  EXPECT_TRUE(first.ends_with("\x1B[5;10H\x1B[?25h"));
  LocalScreen().cursor_shape = kHiddenCursorShape;
  // A move made while the cursor is hidden sends no CUP; the place is sent once the cursor is
  // shown again.
  LocalGotoXY(20, 7);
  EXPECT_EQ(Present(), "\x1B[?25l");
  EXPECT_EQ(Present(), "");
  LocalScreen().cursor_shape = kDefaultCursorShape;
  EXPECT_EQ(Present(), "\x1B[7;20H\x1B[?25h");
}

TEST_F(PresenterTest, PendingBeepsRingOnce) {
  DrawAll();
  LocalWrite("\a\a");
  EXPECT_EQ(Present(), "\a\a");
  EXPECT_EQ(Present(), "");
}

TEST_F(PresenterTest, OnlyTheTopLeftOfTheTerminalIsUsed) {
  PutCell(50, 2, 'Z', 0x07);
  PutCell(5, 12, 'Y', 0x07);
  const std::string small = Present({false, 40, 10});
  EXPECT_EQ(small.find('Z'), std::string::npos);
  EXPECT_EQ(small.find('Y'), std::string::npos);
  // With the old shadow, cells already sent would be missing from the larger terminal's output.
  shadow_ = {};
  const std::string large = Present({false, 132, 50});
  EXPECT_NE(large.find('Z'), std::string::npos);
  EXPECT_NE(large.find('Y'), std::string::npos);
  EXPECT_EQ(large.find("\x1B[26"), std::string::npos);  // nothing below row 25
}

// The closing move goes to the lower of the last drawn row and the cursor's row, counted from 1:
// text in row 3 with the cursor in row 10 gives 11H. The rendition is reset before the line feed,
// and the cursor is shown last.
TEST_F(PresenterTest, ClosingPutsThePromptBelowEverythingDrawn) {
  struct Case {
    int text_row, cursor_row;  // 0-based; text_row -1: none
    std::uint8_t attr;
    std::string move;
  };
  const Case cases[] = {
      {6, 2, 0x07, "\x1B[7H"},
      {3, 10, 0x07, "\x1B[11H"},
      {-1, 0, 0x07, "\x1B[1H"},
      {24, 0, 0x07, "\x1B[25H"},
      {8, 0, 0x10, "\x1B[9H"},  // a blue background counts as drawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text_row);
    ResetLocalScreen();
    shadow_ = {};
    // The 0x10 case writes a space, so its background alone has to make the row count.
    if (c.text_row >= 0) PutCell(0, c.text_row, c.attr == 0x07 ? 'x' : ' ', c.attr);
    LocalScreen().cursor_row = c.cursor_row;
    Present();
    EXPECT_EQ(PresenterClosingBytes(shadow_, k16Colours), "\x1B[0m" + c.move + "\r\n\x1B[?25h");
  }
}

using PresenterColourTerminal = CleanStateTest;

TEST_F(PresenterColourTerminal, TrueColourFromColorterm) {
  EXPECT_TRUE(TerminalHasTrueColour("truecolor"));
  EXPECT_TRUE(TerminalHasTrueColour("24bit"));
  // A null pointer is what getenv gives for an unset variable.
  EXPECT_FALSE(TerminalHasTrueColour(nullptr));
  EXPECT_FALSE(TerminalHasTrueColour(""));
  EXPECT_FALSE(TerminalHasTrueColour("256color"));
}

}  // namespace
