/*
 * Runs the logo screen to its end with keys scripted by step, then examines the recorded 50 ms
 * frames, one for each scroller step. ShowLogoScreen returns only after a closing key, so
 * KeysAtSteps must be set up before the call. The expected scroller row is computed independently
 * by rotating the start texts.
 */
#include "info/logo_screen.h"

#include <gtest/gtest.h>

#include "info/content_texts.h"
#include "platform/cp437.h"
#include "support/screens_fixture.h"
#include "testing/scripted_keys.h"

namespace {

class LogoScreenTest : public ScreensTest {
 protected:
  // Pushes keys at given scroller steps (the n-th wait is step n's pause).
  void KeysAtSteps(std::vector<std::pair<int, std::string>> keys) {
    // The counter is shared with the hook, which outlives this call and may be copied.
    auto steps = std::make_shared<int>(0);
    on_frame = [steps, keys] {
      ++*steps;
      for (const auto& [step, key] : keys)
        if (step == *steps) PushLocalKeys(key);
    };
  }

  static std::string Row22(const Frame& f) { return f.Text(1, 22, 80); }
};

// Each step moves the first character to the end, so "abc" after one step is "bca".
std::string RotatedLeft(const std::string& text, int steps) {
  std::string s = text;
  for (int i = 0; i < steps; ++i) s = s.substr(1) + s.front();
  return s;
}

// Both texts are 77 characters, 65 + 12 here and 57 + 20 below, once CP437 has made the epsilon a
// single byte. Three blanks fill the row to 80.
const std::string kGreeting = std::string(65, ' ') + CP437("Zuv RULεZ...").str();
const std::string kHowToQuit = std::string(57, ' ') + "To QUIT: [ENTER/ESC]";

TEST_F(LogoScreenTest, FrameAndLogoStandAroundTheScroller) {
  KeysAtSteps({{1, "\x1B"}});
  ShowLogoScreen();
  const std::vector<Frame> steps = FramesOf(50);
  ASSERT_EQ(steps.size(), 1u);
  const Frame& f = steps[0];
  EXPECT_EQ(f.Text(1, 2, 46), CP437("                                KεWL L0G0     ").str());
  EXPECT_EQ(f.Attr(33, 2), 0x03);
  for (int y : {1, 3, 21, 23}) EXPECT_EQ(f.Text(1, y, 80), std::string(80, '\xC4'));
  for (int i = 0; i < 17; ++i) {
    std::string line(kLogoLines[static_cast<std::size_t>(i)]);
    line.resize(80, ' ');
    EXPECT_EQ(f.Text(1, 4 + i, 80), line) << "row " << 4 + i;
    EXPECT_EQ(f.Attr(5, 4 + i), 0x07);
  }
}

TEST_F(LogoScreenTest, TheTwoTextsRunInTurnsOfEightySteps) {
  KeysAtSteps({{200, "\x1B"}});
  ShowLogoScreen();
  const std::vector<Frame> steps = FramesOf(50);
  ASSERT_EQ(steps.size(), 200u);
  for (int k = 1; k <= 200; ++k) {
    const Frame& f = steps[static_cast<std::size_t>(k - 1)];
    // Step 80 is the last of the first turn (80 rotations); step 81 gives 1 again and switches to
    // the other text. At step 161 the greeting must be at 1 rotation, where one carried over from
    // step 80 would be at 81, the same as 4.
    const int in_turn = (k - 1) % 80 + 1;
    const bool greeting = (k - 1) / 80 % 2 == 0;  // a fresh text every turn
    const std::string expected = RotatedLeft(greeting ? kGreeting : kHowToQuit, in_turn) + "   ";
    ASSERT_EQ(Row22(f), expected) << "step " << k;
    EXPECT_EQ(f.Attr(40, 22), greeting ? 0x03 : 0x02) << "step " << k;
  }
}

TEST_F(LogoScreenTest, KeysAreReadAfterEachStepAndOnlyEscOrEnterLeave) {
  for (const char* closing : {"\x1B", "\r"}) {
    frames.clear();
    ResetLocalScreen();
    // The explicit length keeps the leading NUL, which would otherwise end the string at once.
    KeysAtSteps({{5, "x"}, {30, std::string("\0H", 2)}, {31, "q"}, {100, closing}});
    ShowLogoScreen();
    const std::vector<Frame> steps = FramesOf(50);
    // The arrow's scan code waits one step more: one key is read per step.
    EXPECT_EQ(steps.size(), 100u);
    EXPECT_FALSE(LocalKeyPressed());
    // The sixth step follows the "x" of step 5 and is still one rotation further: other keys don't
    // disturb the scroller.
    EXPECT_EQ(Row22(steps[5]), RotatedLeft(kGreeting, 6) + "   ");
    // Closed: blank, cursor hidden.
    EXPECT_EQ(RowText(22), std::string(80, ' '));
    EXPECT_NE(LocalScreen().cursor_shape & kHiddenCursorShape, 0);
  }
}

}  // namespace
