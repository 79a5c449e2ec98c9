#include "info/halvorn.h"

#include <gtest/gtest.h>

#include "support/info_fixture.h"
#include "platform/runtime.h"
#include "testing/scripted_keys.h"

using namespace std::literals;

namespace {

class HalvornFlowTest : public InfoTest {
 protected:
  void SetUp() override {
    InfoTest::SetUp();
  }
  void TearDown() override {
    InfoTest::TearDown();
  }
};

int g_screens_opened = 0;
void CountScreen() {
  ++g_screens_opened;
  CloseScreen();
}

TEST_F(HalvornFlowTest, FromIntroToCreditsAndExitCodeZero) {
  SetEquipmentWord(kEquipmentMono80);
  PushLocalKeys("x\0\x48\r"sv);  // leave the intro, Up to Quit, Enter
  char name[] = "halvorn";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(RunProgram(1, argv, HalvornMain), 0);
  EXPECT_EQ(std::string(RowText(1).substr(0, 34)), "Coded By Dorvel... Docs By Ferrow ");
  EXPECT_EQ(CellAttr(0, 0), 0x0F);
  EXPECT_EQ(LocalScreen().video_mode, 3);
  EXPECT_EQ(BiosCursorType(), 0x0607);  // what the last mode set gave it
  EXPECT_FALSE(LocalKeyPressed());
}

TEST_F(HalvornFlowTest, AnArrowLeavingTheIntroMovesTheSelectionAtOnce) {
  g_screens_opened = 0;
  MenuScreens[1] = CountScreen;  // entry 2
  PushLocalKeys("\0\x50\r"sv);   // the intro takes the NUL, the menu the scan code
  PushLocalKeys("\0\x48\r"sv);
  HalvornMain();
  EXPECT_EQ(g_screens_opened, 1);
  // The first menu frame shows entry 1, the next already entry 2.
  const std::vector<Frame> steps = FramesOf(55);
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps[0].Attr(58, 9), 0x78);
  EXPECT_EQ(steps[1].Attr(58, 10), 0x78);
}

TEST_F(HalvornFlowTest, QuitShowsTheEnterFlashAndTheFadeBeforeTheCredits) {
  PushLocalKeys("x\0\x48\r"sv);
  HalvornMain();
  const std::vector<Frame> enter = FramesOf(50);
  const std::vector<Frame> credits = FramesOf(30);
  ASSERT_FALSE(enter.empty());
  ASSERT_FALSE(credits.empty());
  EXPECT_GE(credits.front().at_ms - enter.back().at_ms, 63 * 1000 / 70);
  EXPECT_EQ(credits.front().Text(68, 17, 7), std::string(7, ' '));  // the menu is gone
}

}  // namespace
