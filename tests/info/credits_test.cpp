/*
 * Plays the credits line and checks the recorded 30 ms frames of its sweep, then the screen it
 * leaves. A white head runs along the text with light grey beside it and dark grey behind, turns
 * round at the end, and the text finally stands all white.
 */
#include "info/credits.h"

#include <gtest/gtest.h>

#include "support/info_fixture.h"

namespace {

using CreditsTest = InfoTest;

const std::string kCredits = "Coded By Dorvel... Docs By Ferrow ";

TEST_F(CreditsTest, TheHeadSweepsAcrossAndBackLeavingDarkGrey) {
  SetTextMode();
  // A yellow on blue that must not show up in the frames.
  TextAttr = 0x1E;
  ShowCredits();
  ASSERT_EQ(kCredits.size(), 34u);
  const std::vector<Frame> steps = FramesOf(30);
  // Each step lights columns i and i + 1, so 34 characters take 33 steps.
  ASSERT_EQ(steps.size(), 66u);  // 33 forward, 33 back, about 2 seconds
  for (int i = 1; i <= 33; ++i) {
    const Frame& f = steps[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(f.Attr(i + 1, 1), 0x0F) << i;
    EXPECT_EQ(f.Attr(i, 1), 0x07) << i;
    if (i > 1) {
      EXPECT_EQ(f.Attr(i - 1, 1), 0x08) << i;
    }
    for (int x = 1; x < i - 1; ++x) EXPECT_EQ(f.Attr(x, 1), 0x08) << i << "," << x;
    // Ahead of the head nothing is written yet.
    EXPECT_EQ(f.Text(i + 2, 1, 36 - i), std::string(static_cast<std::size_t>(36 - i), ' ')) << i;
    EXPECT_EQ(f.Text(1, 1, i + 1), kCredits.substr(0, static_cast<std::size_t>(i + 1)));
  }
  for (int j = 0; j < 33; ++j) {
    // The way back starts at i = 33, where the way out ended, and reaches i = 1 in frame 65.
    const int i = 33 - j;
    const Frame& f = steps[static_cast<std::size_t>(33 + j)];
    EXPECT_EQ(f.Attr(i + 1, 1), 0x0F) << i;
    EXPECT_EQ(f.Attr(i, 1), 0x07) << i;
    if (i > 1) {
      EXPECT_EQ(f.Attr(i - 1, 1), 0x08) << i;
    }
  }
  EXPECT_EQ(steps[32].Attr(34, 1), 0x0F);  // the head at the end of the text
  EXPECT_EQ(steps[65].Attr(1, 1), 0x07);
  EXPECT_EQ(steps[65].Attr(2, 1), 0x0F);
  // The last frame's own 30 ms are added to its start.
  EXPECT_EQ(steps.back().at_ms + 30 - steps.front().at_ms, 66 * 30);
}

TEST_F(CreditsTest, TheTextEndsAllWhiteOnRowOne) {
  SetTextMode();
  ShowCredits();
  EXPECT_EQ(std::string(RowText(1).substr(0, 34)), kCredits);
  for (int x = 0; x < 34; ++x) EXPECT_EQ(CellAttr(x, 0), 0x0F) << x;
  // CellAttr counts from 0, so this is column 35.
  EXPECT_EQ(CellAttr(34, 0), 0x07);  // nothing beyond the text
  EXPECT_EQ(RowText(2), std::string(80, ' '));
}

}  // namespace
