/*
 * Drives the emulated VGA through its ports and the BIOS video calls, and checks the colour
 * registers, the retrace bit, the mode set and the cursor shape. Registers, BIOS state and screen
 * are shared by the whole process, so they are reset before each test. Retrace follows the clock,
 * which stands still until a test or a retrace sleep moves it.
 */
#include "platform/vga.h"

#include <gtest/gtest.h>

#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/screen.h"
#include "testing/clean_state_test.h"
#include "testing/test_clock.h"

namespace {

class VgaTest : public CleanStateTest {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    UseTestClock(2026, 12, 22, 1, 0, 0);
    ResetVga();
    ResetBiosVideo();
    ResetLocalScreen();
  }
  };

TEST_F(VgaTest, DataWritesTakeThreeComponentsAndMoveToTheNextRegister) {
  PortOut(kPortDacWriteIndex, 5);
  // Three components complete register 5 and the index steps to 6 by itself; 4 and 5 are held back
  // until a third arrives.
  for (std::uint8_t v : {1, 2, 3, 4, 5}) PortOut(kPortDacData, v);
  EXPECT_EQ(DacRegisters()[5], (DacColour{1, 2, 3}));
  // Two components of register 6 are not a colour yet.
  EXPECT_EQ(DacRegisters()[6], (DacColour{42, 42, 0}));
  PortOut(kPortDacData, 0xFF);  // only six bits reach the DAC
  EXPECT_EQ(DacRegisters()[6], (DacColour{4, 5, 63}));
  EXPECT_EQ(PortIn(kPortDacWriteIndex), 7);
}

TEST_F(VgaTest, AWriteIndexRestartsAnUnfinishedRegister) {
  PortOut(kPortDacWriteIndex, 9);
  PortOut(kPortDacData, 10);
  // Writing the index drops the pending 10. If it were kept, register 9 would become 10, 30, 31.
  PortOut(kPortDacWriteIndex, 9);
  for (std::uint8_t v : {30, 31, 32}) PortOut(kPortDacData, v);
  EXPECT_EQ(DacRegisters()[9], (DacColour{30, 31, 32}));
}

TEST_F(VgaTest, DataReadsTakeThreeComponentsAndWrapAfterRegister255) {
  DacRegisters()[255] = {7, 8, 9};
  PortOut(kPortDacReadIndex, 20);
  EXPECT_EQ(PortIn(kPortDacData), 42);  // register 20: brown, the text colour 6
  EXPECT_EQ(PortIn(kPortDacData), 21);
  EXPECT_EQ(PortIn(kPortDacData), 0);
  EXPECT_EQ(PortIn(kPortDacData), 42);  // register 21 follows
  PortOut(kPortDacReadIndex, 255);
  for (int v : {7, 8, 9}) EXPECT_EQ(PortIn(kPortDacData), v);
  // The index wraps from 255 to 0, whose colour is black.
  EXPECT_EQ(PortIn(kPortDacData), 0);  // register 0
}

TEST_F(VgaTest, TextColoursReachTheDacThroughTheEgaPalette) {
  struct Case {
    int colour;
    std::uint8_t reg;
    DacColour rgb;
  };
  // The register number's bits 0-2 add 42 to blue, green and red, bits 3-5 add 21. Colour 6 uses
  // register 20 (bits 2 and 4): red 42, green 21.
  for (const Case& c : {Case{0, 0, {0, 0, 0}}, Case{3, 3, {0, 42, 42}}, Case{6, 20, {42, 21, 0}},
                        Case{7, 7, {42, 42, 42}}, Case{8, 56, {21, 21, 21}}, Case{12, 60, {63, 21, 21}},
                        Case{15, 63, {63, 63, 63}}}) {
    EXPECT_EQ(DacIndexOfTextColour(c.colour), c.reg) << c.colour;
    EXPECT_EQ(TextColourRgb(c.colour), c.rgb) << c.colour;
  }
  // The lookup reads the registers as they are now, so a reprogrammed register 20 changes colour 6
  // at once.
  PortOut(kPortDacWriteIndex, 20);
  for (std::uint8_t v : {1, 2, 3}) PortOut(kPortDacData, v);
  EXPECT_EQ(TextColourRgb(6), (DacColour{1, 2, 3}));
}

TEST_F(VgaTest, VerticalRetraceBegins70TimesASecond) {
  int starts = 0;
  bool was = (PortIn(kPortInputStatus) & kStatusVerticalRetrace) != 0;
  for (int ms = 0; ms < 1000; ++ms) {
    AdvanceTestClock(1);
    const bool now = (PortIn(kPortInputStatus) & kStatusVerticalRetrace) != 0;
    // Only the change from off to on counts, so a retrace seen at several milliseconds in a row is
    // one start.
    starts += now && !was;
    was = now;
  }
  EXPECT_EQ(starts, kRetracesPerSecond);
}

TEST_F(VgaTest, SleepingUntilTheStatusChangesMovesTheTestClockToTheChange) {
  const auto in_retrace = [] { return (PortIn(kPortInputStatus) & kStatusVerticalRetrace) != 0; };
  while (in_retrace()) AdvanceTestClock(1);
  const std::int64_t before = SteadyMs();
  SleepUntilRetraceChange();
  EXPECT_TRUE(in_retrace());
  // A frame lasts 1000 / 70 = 14.3 ms, which is 15 in whole milliseconds.
  EXPECT_LE(SteadyMs() - before, 15);  // within one frame of 1/70 s
  AdvanceTestClock(-1);
  EXPECT_FALSE(in_retrace());  // and not a millisecond later than the change
  // Back into the retrace, so that the second sleep has to find its end.
  AdvanceTestClock(1);
  SleepUntilRetraceChange();
  EXPECT_FALSE(in_retrace());
}

TEST_F(VgaTest, ModeSetClearsTheScreenAndRestoresPaletteAndCursor) {
  const auto defaults = DacRegisters();
  DacRegisters()[63] = {1, 1, 1};
  // Register 200 lies beyond the 64 an EGA palette entry can select, so the mode set must restore
  // more than the text colours.
  DacRegisters()[200] = {5, 5, 5};
  PutCell(10, 10, 'x', 0x4E);
  LocalGotoXY(20, 20);
  BiosSetCursorType(0x0100);
  BiosSetVideoMode(3);
  EXPECT_EQ(DacRegisters(), defaults);
  EXPECT_EQ(CellChar(10, 10), ' ');
  EXPECT_EQ(CellAttr(10, 10), 0x07);
  EXPECT_EQ(LocalScreen().cursor_col, 0);
  EXPECT_EQ(LocalScreen().cursor_row, 0);
  EXPECT_EQ(BiosCursorType(), 0x0607);
  EXPECT_EQ(LocalScreen().cursor_shape, 0x0607);
}

TEST_F(VgaTest, ACursorStartingBelowItsEndShowsNoCursor) {
  struct Case {
    std::uint16_t cx;
    bool shown;
  };
  // The high byte is the first scan line, the low byte the last. 0100h starts at 1 and ends at 0;
  // 2607h has the cursor-off bit 20h set over an ordinary 6 to 7.
  for (const Case& c : {Case{0x0607, true}, Case{0x0C0D, true}, Case{0x0100, false},
                        Case{0x2607, false}, Case{0x0707, true}}) {
    BiosSetCursorType(c.cx);
    // The BIOS reports the value as it was set, even when it hides the cursor.
    EXPECT_EQ(BiosCursorType(), c.cx);
    EXPECT_EQ((LocalScreen().cursor_shape & kHiddenCursorShape) == 0, c.shown) << std::hex << c.cx;
  }
}

}  // namespace
