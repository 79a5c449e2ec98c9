/*
 * Checks the two rotating lines under the menu. ShowMarquee draws both, rotates the stored texts,
 * waits, and goes on until a key is there, which it leaves unread. TitleLine and PromptLine keep
 * their rotation between calls, so a second call continues where the first stopped. Keys are
 * therefore scripted through the frame hook before each call.
 */
#include "info/marquee.h"

#include <gtest/gtest.h>

#include "support/info_fixture.h"
#include "testing/clean_state_test.h"
#include "testing/scripted_keys.h"

namespace {

using MarqueeTest = InfoTest;

// 9 + 66 makes 75 characters; the prompt below is 12 + 16 + 12 = 40.
const std::string kTitle = "Zuv Rulez" + std::string(66, ' ');
const std::string kPrompt = "            Choose an Option            ";

// Lets ShowMarquee run n steps: a key arrives during the n-th step's wait.
void KeyAfterSteps(int n) {
  // The count lives inside the hook, so every call of KeyAfterSteps starts again from zero.
  InfoTest::on_frame = [n, seen = 0]() mutable {
    if (++seen == n) PushLocalKeys("k");
  };
}

TEST_F(MarqueeTest, StartTextsAre75And40Characters) {
  EXPECT_EQ(TitleLine.str(), kTitle);
  EXPECT_EQ(PromptLine.str(), kPrompt);
}

TEST_F(MarqueeTest, AKeyAlreadyWaitingStillGetsOneStepAndIsLeftUnread) {
  PushLocalKeys("k");
  TextAttr = 0x4E;
  ShowMarquee();
  ASSERT_EQ(frames.size(), 1u);
  // The waiting key ends the pause at once, yet FramesOf(55) still finds the frame: it goes by the
  // wait asked for, not by the time that passed.
  EXPECT_EQ(frames[0].duration_ms, 0);
  EXPECT_EQ(FramesOf(55).size(), 1u);
  EXPECT_EQ(frames[0].Text(1, 24, 75), kTitle);
  EXPECT_EQ(frames[0].Text(20, 25, 40), kPrompt);
  for (int x = 1; x <= 75; ++x) EXPECT_EQ(frames[0].Attr(x, 24), 0x07) << x;
  for (int x = 20; x <= 59; ++x) EXPECT_EQ(frames[0].Attr(x, 25), 0x08) << x;
  EXPECT_EQ(frames[0].Char(76, 24), ' ');
  EXPECT_EQ(frames[0].Attr(19, 25), 0x07);  // untouched around the lines
  // The frame shows the unrotated text while the stored one is already a step on: drawing comes
  // before rotating.
  EXPECT_EQ(TitleLine.str(), " Zuv Rulez" + std::string(65, ' '));
  EXPECT_EQ(PromptLine.str(), " " + kPrompt.substr(0, 39));
  EXPECT_TRUE(LocalKeyPressed());
}

TEST_F(MarqueeTest, EachLineIsBackAtItsStartAfterAsManyStepsAsItIsLong) {
  KeyAfterSteps(40);
  ShowMarquee();
  EXPECT_EQ(FramesOf(55).size(), 40u);
  EXPECT_EQ(PromptLine.str(), kPrompt);
  EXPECT_NE(TitleLine.str(), kTitle);
  // The first run's key is still unread and would end the second run after a single step.
  ResetKeyboard();
  KeyAfterSteps(35);
  ShowMarquee();
  EXPECT_EQ(TitleLine.str(), kTitle);
  // 35 steps to the right on 40 characters equal 5 steps to the left.
  EXPECT_EQ(PromptLine.str(), kPrompt.substr(5) + kPrompt.substr(0, 5));  // 75 steps: 35 of 40
}

TEST_F(MarqueeTest, StepsAre55MsApartAndShowTheTextRotatingRight) {
  KeyAfterSteps(3);
  ShowMarquee();
  const std::vector<Frame> steps = FramesOf(55);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[1].at_ms - steps[0].at_ms, 55);
  EXPECT_EQ(steps[1].Text(1, 24, 11), " Zuv Rulez ");
  EXPECT_EQ(steps[2].Text(1, 24, 12), "  Zuv Rulez ");
  EXPECT_EQ(steps[2].Text(20, 25, 40), "  " + kPrompt.substr(0, 38));
}

using RotateRightTest = CleanStateTest;

TEST_F(RotateRightTest, MovesTheLastCharacterToTheFront) {
  BoundedText<255> text = "abc";
  RotateRight(text);
  EXPECT_EQ(text.str(), "cab");
  // With one character the last is also the first, so nothing may change.
  BoundedText<255> one = "a";
  RotateRight(one);
  EXPECT_EQ(one.str(), "a");
}

}  // namespace
