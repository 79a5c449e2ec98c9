#include "platform/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/key_decoder.h"
#include "platform/wait.h"
#include "testing/clean_state_test.h"
#include "testing/scripted_keys.h"
#include "testing/test_clock.h"

namespace {

// The terminal's input as a pipe, on the test clock.
class KeyboardTest : public CleanStateTest {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    ASSERT_EQ(pipe2(pipe_, O_CLOEXEC), 0);
    UseTestClock(2026, 12, 22, 10, 0, 0);
    ResetKeyboard();
    SetKeyboardInput(pipe_[0]);
  }
  void TearDown() override {
    close(pipe_[0]);
    // A test that closes the write end itself sets it to -1, which keeps the descriptor from being
    // closed twice.
    if (pipe_[1] >= 0) close(pipe_[1]);
    CleanStateTest::TearDown();
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(pipe_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Asks before each read, because LocalReadKey waits when no key is ready.
  std::string ReadAll() {
    std::string keys;
    while (LocalKeyPressed()) keys += static_cast<char>(LocalReadKey());
    return keys;
  }

  int pipe_[2] = {-1, -1};
};

TEST_F(KeyboardTest, OnTheRealClockAKeyThatEndsAWaitIsSeenAtOnce) {
  UseRealClock();
  EXPECT_FALSE(LocalKeyPressed());  // the terminal has just been asked
  Type("k");
  // The ten seconds are only an upper limit; the byte already in the pipe ends the wait.
  WaitForInput(10'000);  // ends at once for the key, within the same millisecond or not
  ASSERT_TRUE(LocalKeyPressed());
  EXPECT_EQ(LocalReadKey(), 'k');
}

// A wait that found the terminal quiet counts as the look after it; a key typed after that
// wait is still seen at the next look a millisecond on.
TEST_F(KeyboardTest, OnTheRealClockAKeyAfterAQuietWaitIsSeenAMillisecondLater) {
  UseRealClock();
  WaitForInput(1);  // ends with nothing typed
  Type("k");
  usleep(5000);  // the coarse clock's grain is a few milliseconds
  ASSERT_TRUE(LocalKeyPressed());
  EXPECT_EQ(LocalReadKey(), 'k');
}

TEST_F(KeyboardTest, SequenceSplitAcrossReadsBecomesOneKey) {
  Type("\x1B[");
  EXPECT_FALSE(LocalKeyPressed());
  Type("A");
  // The length is given because the key begins with a zero byte, where a plain literal would end.
  EXPECT_EQ(ReadAll(), std::string("\0\x48", 2));
}

TEST_F(KeyboardTest, LoneEscapeCountsAfterTheEscapeWait) {
  Type("\x1B");
  EXPECT_FALSE(LocalKeyPressed());
  // One millisecond short of the limit; the single step below completes the 50.
  AdvanceTestClock(49);
  EXPECT_FALSE(LocalKeyPressed());
  AdvanceTestClock(1);
  EXPECT_EQ(ReadAll(), "\x1B");
}

TEST_F(KeyboardTest, ReadingALoneEscapeWaitsExactlyTheEscapeWait) {
  Type("\x1B");
  const std::int64_t before_ms = SteadyMs();
  EXPECT_EQ(LocalReadKey(), 0x1B);
  // The read itself moves the test clock, so the time it waited can be measured exactly.
  EXPECT_EQ(SteadyMs() - before_ms, kEscapeWaitMs);
}

TEST_F(KeyboardTest, ShiftFlagsAreThoseTheLastKeyTold) {
  Type("\x1B[1;5C");
  EXPECT_EQ(ReadAll(), std::string("\0\x4D", 2));
  EXPECT_EQ(ShiftFlags(), kShiftCtrl);
  // A plain key tells of no modifiers, so it must clear the Ctrl left by the key before.
  Type("x");
  EXPECT_EQ(ReadAll(), "x");
  EXPECT_EQ(ShiftFlags(), 0);
}

TEST_F(KeyboardTest, EndOfInputTakesWhatIsPending) {
  Type("ab\x1B");
  EXPECT_EQ(ReadAll(), "ab");
  // With the write end closed nothing can follow the ESC, so it is given at once, without the
  // clock moving.
  close(pipe_[1]);
  pipe_[1] = -1;
  EXPECT_EQ(ReadAll(), "\x1B");
  EXPECT_FALSE(LocalKeyPressed());
}

TEST_F(KeyboardTest, PushedKeysComeFirst) {
  PushLocalKeys(std::string("\0\x3B", 2));
  Type("z");
  EXPECT_EQ(ReadAll(), std::string("\0\x3Bz", 3));
}

TEST_F(KeyboardTest, ALookTakesAFewBuffersFromATerminalThatNeverStops) {
  // Without this the loop below would block on a full pipe; now the write fails there and the loop
  // ends.
  ASSERT_EQ(fcntl(pipe_[1], F_SETFL, O_NONBLOCK), 0);
  const std::string paste(4096, 'p');
  while (write(pipe_[1], paste.data(), paste.size()) > 0) {
  }
  EXPECT_TRUE(LocalKeyPressed());  // returns although the terminal is still readable
  // A timeout of 0 asks without waiting. The answer 1 shows that the look left bytes in the pipe.
  pollfd p{pipe_[0], POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 1);
  DropLocalKeys();  // what was taken in is gone; the rest comes with the next look
  EXPECT_TRUE(LocalKeyPressed());
  EXPECT_EQ(LocalReadKey(), 'p');
}

}  // namespace
