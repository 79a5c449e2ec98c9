#include "platform/wait.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <vector>

#include "platform/clock.h"
#include "testing/clean_state_test.h"
#include "testing/test_clock.h"

namespace {

// The presenter's watches: a descriptor that is always ready (a pipe's writing end), offered
// while the present hook has run fewer than three times.
int g_presents = 0;
int g_ready_fd = -1;

void CountPresent() { ++g_presents; }
int ReadyWhileBusy(pollfd* fds, int room) {
  if (room < 1 || g_presents >= 3) return 0;
  fds[0] = {g_ready_fd, POLLOUT, 0};
  return 1;
}

class WaitTest : public CleanStateTest {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(pipe_), 0); }
  void TearDown() override {
    SetPresentHook(nullptr);
    SetPresentWatchHook(nullptr);
    close(pipe_[0]);
    close(pipe_[1]);
    g_presents = 0;
    g_ready_fd = -1;
    CleanStateTest::TearDown();
  }
  int pipe_[2] = {-1, -1};
};

TEST_F(WaitTest, APresenterWatchRunsThePresenterAgainWithoutEndingTheWait) {
  ASSERT_FALSE(TestClockActive());
  g_ready_fd = pipe_[1];
  SetPresentHook(CountPresent);
  SetPresentWatchHook(ReadyWhileBusy);
  const auto start = std::chrono::steady_clock::now();
  SleepMs(120);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
  EXPECT_EQ(g_presents, 3);  // once before the wait, twice for the ready terminal; then quiet
}

// A wait tells which watched descriptors had nothing to read when it ended: a reader may take
// that as its look, so it must never say so of one that had input, or after a sleep that
// did not watch it.
TEST_F(WaitTest, TheLastWaitTellsWhichWatchedDescriptorsWereQuiet) {
  ASSERT_FALSE(TestClockActive());
  int other[2];
  ASSERT_EQ(pipe(other), 0);
  WatchDescriptor(pipe_[0]);
  WatchDescriptor(other[0]);
  // Quiet is said only in the millisecond the wait ended: a loaded machine may let the
  // coarse clock move before the question, so a few waits are allowed to find one.
  const auto quiet_after_a_wait = [](int timeout_ms, int fd) {
    for (int tries = 0; tries < 20; ++tries) {
      WaitForInput(timeout_ms);
      if (QuietAtLastWait(fd)) return true;
    }
    return false;
  };
  EXPECT_TRUE(quiet_after_a_wait(1, pipe_[0]));
  EXPECT_FALSE(QuietAtLastWait(pipe_[1]));  // not watched
  ASSERT_EQ(write(other[1], "k", 1), 1);
  EXPECT_TRUE(quiet_after_a_wait(1000, pipe_[0]));
  EXPECT_FALSE(QuietAtLastWait(other[0]));  // it had input: the wait ended for it
  char byte = 0;
  ASSERT_EQ(read(other[0], &byte, 1), 1);
  SleepMs(1);
  EXPECT_FALSE(QuietAtLastWait(pipe_[0]));  // a sleep looks at no input
  UnwatchDescriptor(pipe_[0]);
  UnwatchDescriptor(other[0]);
  close(other[0]);
  close(other[1]);
}

// Input on any watched descriptor ends a wait, the last of many as the first; a change
// watch's readiness goes to its hook without ending it.
TEST_F(WaitTest, InputOnAnyOfManyWatchedDescriptorsEndsAWait) {
  ASSERT_FALSE(TestClockActive());
  std::vector<std::array<int, 2>> pipes(20);
  for (auto& p : pipes) {
    ASSERT_EQ(pipe(p.data()), 0);
    WatchDescriptor(p[0]);
  }
  static int heard = 0;
  heard = 0;
  SetChangeWatch(pipe_[0], [](bool ready) { heard += ready ? 1 : 0; });
  ASSERT_EQ(write(pipe_[1], "c", 1), 1);  // stays unread: ready at every poll
  ASSERT_EQ(write(pipes.back()[1], "k", 1), 1);
  const auto start = std::chrono::steady_clock::now();
  WaitForInput(5000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
  EXPECT_GE(heard, 1);
  SetChangeWatch(-1, nullptr);
  for (auto& p : pipes) {
    UnwatchDescriptor(p[0]);
    close(p[0]);
    close(p[1]);
  }
}

}  // namespace
