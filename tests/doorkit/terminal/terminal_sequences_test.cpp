#include "doorkit/terminal/terminal_sequences.h"
#include "testing/clean_state_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct ColourCase {
  std::uint8_t old_attr;
  std::uint8_t new_attr;
  const char* sent;
};

using AnsiColourSequenceTest = CleanStateTest;

TEST_F(AnsiColourSequenceTest, SendsOnlyTheDifferenceOrAResetAndTheNonDefaults) {
  const ColourCase cases[] = {
      {0x0F, 0x07, "\x1B[0m"},         // bold off needs the reset; grey on black is its state
      {0x07, 0x1E, "\x1B[1;33;44m"},   // bold, yellow foreground, blue background
      {0x1E, 0x0E, "\x1B[40m"},        // only the background changed
      {0x8F, 0x0F, "\x1B[0;1m"},       // blink off: reset, then bold again
      {0x07, 0x8C, "\x1B[1;5;31m"},    // bold, blink, red
      {0x0F, 0x70, "\x1B[0;30;47m"},   // reset, then both colours differ from the reset
      {0x07, 0x0F, "\x1B[1m"},
      {0x07, 0x87, "\x1B[5m"},
      {0x8E, 0x0E, "\x1B[0;1;33m"},    // the reset also drops the foreground colour
      {0x1F, 0x97, "\x1B[0;5;44m"},    // bold off with blink on: both after the reset
      {0x07, 0x07, ""},
  };
  for (const ColourCase& c : cases)
    EXPECT_EQ(AnsiColourSequence(c.old_attr, c.new_attr), c.sent)
        << std::hex << int(c.old_attr) << " -> " << int(c.new_attr);
}

using AvatarColourSequenceTest = CleanStateTest;

TEST_F(AvatarColourSequenceTest, BlinkTravelsAsItsOwnCommand) {
  EXPECT_EQ(AvatarColourSequence(0x1F), "\x16\x01\x1F");
  EXPECT_EQ(AvatarColourSequence(0x9F), "\x16\x01\x1F\x16\x02");
}

struct MoveCase {
  int fx, fy, x, y;
  const char* sent;
};

using AnsiMoveSequenceTest = CleanStateTest;

TEST_F(AnsiMoveSequenceTest, TheShortestCandidateWinsAndTiesGoToTheAbsoluteForm) {
  const MoveCase cases[] = {
      {10, 5, 10, 6, "\x1B[1B"},    // a relative move carries its count, also for 1
      {10, 5, 1, 1, "\x1B[H"},
      {10, 5, 1, 12, "\x1B[12H"},
      {10, 5, 40, 1, "\x1B[;40H"},
      {30, 5, 2, 5, "\x1B[28D"},    // five bytes, shorter than ESC[5;2H
      {10, 5, 10, 2, "\x1B[3A"},
      {10, 5, 15, 5, "\x1B[5C"},
      {10, 5, 20, 7, "\x1B[7;20H"},
      {1, 5, 1, 6, "\x1B[6H"},      // as short as ESC[1B, and listed first
      {10, 12, 10, 1, "\x1B[11A"},  // shorter than ESC[;10H
      {80, 25, 1, 25, "\x1B[25H"},
  };
  for (const MoveCase& c : cases)
    EXPECT_EQ(AnsiMoveSequence(c.fx, c.fy, c.x, c.y), c.sent)
        << c.fx << "," << c.fy << " -> " << c.x << "," << c.y;
}

using AvatarMoveSequenceTest = CleanStateTest;

TEST_F(AvatarMoveSequenceTest, OneStepMovesOrAnAbsoluteOne) {
  const MoveCase cases[] = {
      {10, 5, 10, 6, "\x16\x04"},
      {10, 5, 10, 4, "\x16\x03"},
      {10, 5, 11, 5, "\x16\x06"},
      {10, 5, 9, 5, "\x16\x05"},
      {1, 1, 40, 12, "\x16\x08\x0C\x28"},  // row first, then column
      {10, 5, 11, 6, "\x16\x08\x06\x0B"},  // diagonal steps are not one step
  };
  for (const MoveCase& c : cases)
    EXPECT_EQ(AvatarMoveSequence(c.fx, c.fy, c.x, c.y), c.sent)
        << c.fx << "," << c.fy << " -> " << c.x << "," << c.y;
}

}  // namespace
