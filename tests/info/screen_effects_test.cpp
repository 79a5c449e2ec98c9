/*
 * Checks cursor shapes, the retrace wait, the DAC register access, the fade and the closing of the
 * screen. Time comes from a test clock and port accesses can be logged, so the fade is judged by
 * what it sent to the ports and when. StepsOf turns that log into one record per fade step.
 * CloseScreen is then checked as a whole, by its duration and the state it leaves behind.
 */
#include "info/screen_effects.h"

#include <gtest/gtest.h>

#include "support/info_fixture.h"
#include "testing/test_clock.h"
#include "testing/port_recording.h"

namespace {

using ScreenEffectsTest = InfoTest;

bool InRetrace() { return (PortIn(kPortInputStatus) & kStatusVerticalRetrace) != 0; }

TEST_F(ScreenEffectsTest, CursorShapesFollowTheAdapterInTheEquipmentWord) {
  struct Case {
    std::uint16_t equipment;
    std::uint16_t normal;
  };
  // Bits 4 and 5 of the equipment word decide: both set (0x30) means monochrome and cursor 0x0C0D.
  // 0x4C6F and 0x4C7F differ only in bit 4, which shows that the other bits don't matter.
  for (const Case& c : {Case{0x0021, 0x0607}, Case{0x0031, 0x0C0D}, Case{0x0011, 0x0607},
                        Case{0x4C6F, 0x0607}, Case{0x4C7F, 0x0C0D}}) {
    ResetScreenEffects();
    SetEquipmentWord(c.equipment);
    DetectCursorShapes();
    EXPECT_EQ(BiosCursorType(), c.normal) << std::hex << c.equipment;
    EXPECT_EQ(LocalScreen().cursor_shape & kHiddenCursorShape, 0);
    SetCursorShape(CursorShape::Hidden);
    EXPECT_EQ(BiosCursorType(), 0x0100);
    EXPECT_NE(LocalScreen().cursor_shape & kHiddenCursorShape, 0);
    SetCursorShape(CursorShape::Normal);
    EXPECT_EQ(BiosCursorType(), c.normal);
  }
}

TEST_F(ScreenEffectsTest, RetraceWaitOutlastsARetraceUnderWay) {
  while (!InRetrace()) AdvanceTestClock(1);
  // The loop above stops inside a retrace, so a wait that merely tested the bit would return at
  // once. The next start is about 14.3 ms away, hence the bounds of 12 and 15.
  const std::int64_t start = SteadyMs();
  WaitRetraceStart();
  EXPECT_TRUE(InRetrace());
  EXPECT_GE(SteadyMs() - start, 12);  // the next one, a frame later
  EXPECT_LE(SteadyMs() - start, 15);

  AdvanceTestClock(5);  // outside a retrace now
  ASSERT_FALSE(InRetrace());
  const std::int64_t mid = SteadyMs();
  WaitRetraceStart();
  EXPECT_TRUE(InRetrace());
  EXPECT_LE(SteadyMs() - mid, 10);
  // One millisecond earlier the bit was still off, so the wait did not return late.
  AdvanceTestClock(-1);
  EXPECT_FALSE(InRetrace());  // returned right as it began
}

TEST_F(ScreenEffectsTest, RegisterOperationsGoThroughTheDacPorts) {
  RecordPortAccesses(true);
  // The index is sent once and the three components follow through the data port. The equal times
  // in the expected log show that the clock does not move meanwhile.
  WriteDacRegister(77, {1, 2, 3});
  EXPECT_EQ(ReadDacRegister(77), (DacColour{1, 2, 3}));
  const std::vector<PortAccess> expected = {
      {0x3C8, 77, true, 1'000'000}, {0x3C9, 1, true, 1'000'000},  {0x3C9, 2, true, 1'000'000},
      {0x3C9, 3, true, 1'000'000},  {0x3C7, 77, true, 1'000'000}, {0x3C9, 1, false, 1'000'000},
      {0x3C9, 2, false, 1'000'000}, {0x3C9, 3, false, 1'000'000},
  };
  EXPECT_EQ(PortAccessLog(), expected);
}

// One fade step as the port log shows it: when it began and what it wrote per register.
struct FadeStep {
  std::int64_t at_ms = 0;
  bool began_in_new_retrace = false;  // status read 0 and then 1 since the previous step
  std::array<DacColour, 256> written{};
  std::array<bool, 256> touched{};
};

// Rebuilds the fade from the port log by following the DAC's own behaviour: an index write selects
// a register, three data writes fill it, and the index then moves on. Data written before the
// first step is ignored.
std::vector<FadeStep> StepsOf(const std::vector<PortAccess>& log) {
  std::vector<FadeStep> steps;
  bool saw_off = false, saw_on_after_off = false;
  int write_index = -1, component = 0;
  std::array<std::uint8_t, 3> rgb{};
  for (const PortAccess& a : log) {
    if (a.port == kPortInputStatus) {
      if ((a.value & kStatusVerticalRetrace) == 0) saw_off = true;
      else if (saw_off) saw_on_after_off = true;
    } else if (a.port == kPortDacReadIndex && a.value == 1) {
      // Every step starts with register 1.
      steps.push_back({a.at_ms, saw_on_after_off, {}, {}});
      // Each step must show its own off and on. A wait that only saw the previous retrace still
      // running leaves the flag false.
      saw_off = saw_on_after_off = false;
    } else if (a.port == kPortDacWriteIndex) {
      write_index = a.value;
      // A new index starts again at red, even if the previous triple was incomplete.
      component = 0;
    } else if (a.port == kPortDacData && a.write && !steps.empty()) {
      rgb[static_cast<std::size_t>(component++)] = a.value;
      if (component == 3) {
        steps.back().written[static_cast<std::size_t>(write_index)] = {rgb[0], rgb[1], rgb[2]};
        steps.back().touched[static_cast<std::size_t>(write_index)] = true;
        component = 0;
        // Lets a run of data writes without a new index fall into the following registers, as on
        // the adapter.
        ++write_index;
      }
    }
  }
  return steps;
}

TEST_F(ScreenEffectsTest, FadeTakes64RetracesAndLeavesRegisterZeroAlone) {
  // Not black and written before the recording starts, so a fade that included register 0 would be
  // noticed.
  WriteDacRegister(0, {10, 20, 30});
  RecordPortAccesses(true);
  FadeToBlack();
  const std::vector<FadeStep> steps = StepsOf(PortAccessLog());
  ASSERT_EQ(steps.size(), 64u);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    EXPECT_TRUE(steps[k].began_in_new_retrace) << "step " << k + 1;
    EXPECT_FALSE(steps[k].touched[0]);
    for (int i = 1; i < 256; ++i) EXPECT_TRUE(steps[k].touched[static_cast<std::size_t>(i)]);
  }
  // One step per retrace: 63 frames of 1/70 s from the first step to the last.
  EXPECT_NEAR(static_cast<double>(steps.back().at_ms - steps.front().at_ms), 63 * 1000.0 / 70, 2);
  EXPECT_EQ(DacRegisters()[0], (DacColour{10, 20, 30}));
  for (int i = 1; i < 256; ++i) EXPECT_EQ(DacRegisters()[static_cast<std::size_t>(i)], (DacColour{0, 0, 0}));
}

TEST_F(ScreenEffectsTest, AComponentOf63ReachesZeroAtThe63rdStep) {
  RecordPortAccesses(true);
  FadeToBlack();
  const std::vector<FadeStep> steps = StepsOf(PortAccessLog());
  ASSERT_EQ(steps.size(), 64u);
  // Register 63 (white) and register 20 (brown: 42, 21, 0) step by step.
  for (int k = 1; k <= 64; ++k) {
    // Every component drops by 1 a step and stops at 0 instead of wrapping: 42 is 1 after step 41
    // and 0 from step 42, while 21 is already 0 at step 21.
    const auto sub = [k](int c) { return static_cast<std::uint8_t>(c > k ? c - k : 0); };
    EXPECT_EQ(steps[static_cast<std::size_t>(k - 1)].written[63], (DacColour{sub(63), sub(63), sub(63)})) << k;
    EXPECT_EQ(steps[static_cast<std::size_t>(k - 1)].written[20], (DacColour{sub(42), sub(21), 0})) << k;
  }
  EXPECT_EQ(steps[62].written[63], (DacColour{0, 0, 0}));
  EXPECT_EQ(steps[63].written, steps[62].written);  // the 64th step changes nothing
}

TEST_F(ScreenEffectsTest, CloseScreenLeavesModeThreeDefaultPaletteAndNoCursor) {
  const auto defaults = DacRegisters();
  DetectCursorShapes();
  // Gives the screen text, colour and, with the next line, a moved cursor, so that the checks
  // below can't pass on an untouched screen.
  for (int x = 1; x <= 80; ++x) PutCell(x - 1, 4, 'Z', 0x1E);
  LocalGotoXY(40, 12);
  const std::int64_t start = SteadyMs();
  CloseScreen();
  EXPECT_GE(SteadyMs() - start, 63 * 1000 / 70);
  EXPECT_EQ(DacRegisters(), defaults);
  // Video memory holds pairs of character and attribute, hence the step of 2.
  for (std::size_t i = 0; i < kVideoBytes; i += 2) {
    ASSERT_EQ(VideoMemory()[i], ' ') << i;
    ASSERT_EQ(VideoMemory()[i + 1], 0x07) << i;
  }
  EXPECT_EQ(LocalScreen().video_mode, 3);
  EXPECT_EQ(LocalScreen().cursor_col, 0);
  EXPECT_EQ(LocalScreen().cursor_row, 0);
  // A mode set gives the cursor a visible shape of its own, so the hidden one must still be in
  // force after it.
  EXPECT_EQ(BiosCursorType(), 0x0100);
  EXPECT_NE(LocalScreen().cursor_shape & kHiddenCursorShape, 0);
}

TEST_F(ScreenEffectsTest, TheFadeDarkensTheScreenButNotItsContents) {
  PutCell(0, 0, 'A', 0x0F);
  FadeToBlack();
  EXPECT_EQ(CellChar(0, 0), 'A');
  EXPECT_EQ(CellAttr(0, 0), 0x0F);
  // The attribute is still 0x0F, but the colour it leads to through the palette is now black.
  EXPECT_EQ(TextColourRgb(15), (DacColour{0, 0, 0}));
}

TEST_F(ScreenEffectsTest, CloseScreenOnABlackScreenStillTakesItsRetraces) {
  FadeToBlack();
  const std::int64_t start = SteadyMs();
  CloseScreen();
  // With all components from register 1 up already at 0 the fade has nothing to lower, but it is
  // not cut short: 63 frames are 900 ms, and the upper bound comes to 929 ms.
  EXPECT_GE(SteadyMs() - start, 63 * 1000 / 70);
  EXPECT_LE(SteadyMs() - start, 65 * 1000 / 70 + 1);
  // Light grey is back, so the default palette was restored even though the fade began from black.
  EXPECT_EQ(TextColourRgb(7), (DacColour{42, 42, 42}));
  EXPECT_EQ(BiosCursorType(), 0x0100);
}

}  // namespace
